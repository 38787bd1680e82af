#pragma once

#include "online/online_service_http.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

// Keeps the name and roll number that a student sync reply returns in
// profile.json (and the name as the dashboard name); writes nothing unless
// the profile then has both a name and a roll number.
void persistStudentIdentityFromSyncResponse(const QJsonObject &response);

// Carries one request chain to the online service: the student sync with
// its bearer token, the exercise list or start check, the result upload and
// the daily ranking. A caller makes one client per operation, parented to a
// widget, connects the signals it needs and calls exactly one public
// operation; the client reports exactly one outcome and deletes itself.
// An HTTP 401 clears the saved token and registers the student again, once
// per chain. With no service set (an address under ".invalid", where the
// build's default lies) every operation fails at once and sends nothing.
class OnlineSyncClient : public QObject
{
    Q_OBJECT

public:
    // What follows a successful student sync (stored as an int).
    enum StudentSyncContinuation {
        ContinueResultUpload = 0,
        ContinueExerciseList = 1,
        ContinueDailyRanking = 2,
        ContinuePreflight = 3,
        ContinueBackgroundProfileSync = 4,
        ContinueLiveStartVerification = 5,
    };

    explicit OnlineSyncClient(QObject *parent = nullptr);

    void runPreflightStudentSync();
    void runBackgroundProfileSync();
    // Registers the student, uploads the result of a finished online live
    // test (its ResultSessionMeta) and then fetches the daily ranking.
    void startResultSync(const QHash<QString, QVariant> &resultMeta, const QString &exam);
    void fetchDailyRanking(const QString &exam);
    void fetchAvailableExercises(const QString &language, const QString &exam);
    void verifyOnlineLiveStart(const QString &language, const QString &exam);

    // The first alias whose value converts to a number, else the fallback.
    static double metricValue(const QHash<QString, QVariant> &result, const QStringList &keys,
                              double fallback);

    // What the reported failure met (None before one, and for the program's
    // own failures); read by a receiver of a failure signal, while the
    // client still lives.
    OnlineFailureKind lastFailureKind() const { return failureKind; }

signals:
    void rankingDataReceived(const QVariantMap &rankingData);
    void rankingSyncFailed(const QString &errorMsg);
    void exercisesReceived(const QVariantList &exercises);
    void exerciseListFetchFailed(const QString &errorMsg);
    void preflightStudentSyncSucceeded();
    void preflightStudentSyncFailed(const QString &errorMsg);
    void backgroundProfileSyncFinished(bool success);
    void onlineLiveStartVerificationSucceeded();
    void onlineLiveStartVerificationFailed(const QString &errorMsg);

private:
    // True, after failing the operation at once through its own failure,
    // when the service's address names no service (nothing is sent).
    bool refuseWithoutService();
    bool ensureStudentIdentityLoaded(QString *error);
    void beginStudentSync();
    void handleStudentSyncReply(QNetworkReply *reply);
    void onStudentSyncSucceeded(const QString &token);
    void finishStudentSyncFailure(const QString &context, const QString &error);
    bool tryRecoverFromUnauthorized(QNetworkReply *reply, int continuation);

    void finishWithWarning(const QString &context, const QString &error);
    void finishRankingFailed(const QString &message);
    void finishExerciseListFailed(const QString &message);
    void finishStartVerificationFailed(const QString &message);
    void finishSuccessfully();
    // Fails the exercise-list request through its purpose.
    void failExerciseRequest(const QString &message);

    void beginExerciseListFetch(const QString &token);
    void handleExerciseListReply(QNetworkReply *reply);
    void beginDailyRankingFetch(const QString &token);
    void handleDailyRankingReply(QNetworkReply *reply);
    void beginResultUpload(const QString &token);
    void handleResultUploadReply(QNetworkReply *reply, const QString &token);

    QHash<QString, QVariant> resultMeta;
    QString clientResultId;
    QString rollNumber;
    QString hwid;
    QString studentName;
    QString mobile;
    QString examName;
    QString language;
    int continuation = ContinueResultUpload;
    bool unauthorizedRetryUsed = false;
    OnlineFailureKind failureKind = OnlineFailureKind::None;
    QNetworkAccessManager *networkManager = nullptr;
};
