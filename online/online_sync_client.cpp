/*
 * Registers the student with the service, stores the token and identity that come back, and moves
 * on to the step named by the stored continuation. An operation records its continuation, checks
 * that a service is set and an identity can be loaded, then posts the sync. The reply handler
 * leads to onStudentSyncSucceeded or finishStudentSyncFailure, and both switch on the continuation
 * to pick the next step or the right signal. tryRecoverFromUnauthorized re-enters the same path
 * after a 401. The ending helpers schedule the client's deletion, so their callers must return
 * without starting anything more.
 */
#include "online/online_sync_client.h"

#include "foundation/service_address.h"
#include "online/online_identity.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_store.h"
#include "online/online_service_http.h"
#include "online/online_sync_diagnostics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>
#include <QtDebug>

namespace {

const QString kIdentityError = QStringLiteral("unable to derive HWID, roll number, or student name");
const QString kStudentSyncContext = QStringLiteral("students/sync");

// What is kept of an answer stays far below the profile's read limit: a
// token is a few hundred characters, a name or roll number a few dozen.
// Longer ones are not taken.
constexpr int kMaxBearerTokenChars = 4096;
// Counted in characters after trimming: 256 are kept, 257 are not.
constexpr int kMaxIdentityTextChars = 256;

// The sanitised token, empty when none; *tooLong when the first one found
// was longer than may be kept.
QString extractBearerToken(const QJsonObject &root, bool *tooLong)
{
    // toObject() gives an empty object for a missing or wrongly typed value, so the nested lookups
    // need no checks of their own.
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    const QJsonObject student = data.value(QStringLiteral("student")).toObject();
    const QString token = QStringLiteral("token");
    const QString access = QStringLiteral("access_token");
    const QString plain = QStringLiteral("plain_text_token");
    // The order is the precedence: top level first, then data, then data.student. The pointers
    // refer to the locals above and to root, which all outlive the list.
    const QList<QPair<const QJsonObject *, QString>> aliases{
        {&root, token},  {&root, access}, {&root, plain},    {&data, token},
        {&data, access}, {&data, plain},  {&student, token}, {&student, access},
    };
    for (const auto &alias : aliases) {
        const QJsonValue value = alias.first->value(alias.second);
        if (!value.isString())
            continue;
        const QString clean = onlineSanitizeBearerToken(value.toString());
        // The length is measured after sanitising. A token over the limit ends the search, even if
        // a later alias holds one that would fit, so that the caller can name the real cause
        // instead of a missing token.
        if (clean.size() > kMaxBearerTokenChars) {
            *tooLong = true;
            return QString();
        }
        if (!clean.isEmpty())
            return clean;
    }
    return QString();
}

QString identityText(const QJsonObject &object, const QStringList &keys)
{
    // QJsonValue::toString() gives an empty string for a number, so only text values count. Text
    // over the limit is dropped whole, since a shortened name or roll number would be a wrong one.
    const QString text = firstPresentValue(object, keys).toString().trimmed();
    return text.size() > kMaxIdentityTextChars ? QString() : text;
}

} // namespace

// Keeps the identity a student sync reply returns, without touching the rest
// of the chain.
void persistStudentIdentityFromSyncResponse(const QJsonObject &response)
{
    const QJsonObject data = response.value(QStringLiteral("data")).toObject();
    QJsonObject student = data.value(QStringLiteral("student")).toObject();
    // The student object may sit under data or at the top level. Each field missing from it is
    // then looked up in data by itself, so name and roll number can come from different places.
    if (student.isEmpty())
        student = response.value(QStringLiteral("student")).toObject();
    const QStringList nameKeys{QStringLiteral("name"), QStringLiteral("student_name")};
    const QStringList rollKeys{QStringLiteral("roll_number"), QStringLiteral("roll_no")};
    QString name = identityText(student, nameKeys);
    if (name.isEmpty())
        name = identityText(data, nameKeys);
    QString roll = identityText(student, rollKeys);
    if (roll.isEmpty())
        roll = identityText(data, rollKeys);

    OnlineStudentProfile profile;
    // Only a number the rule accepts is copied into the profile file.
    QString dashboardMobile = onlineLoadDashboardProfileMobile();
    if (!onlineMobileNumberAccepted(dashboardMobile))
        dashboardMobile.clear();
    // A loaded profile keeps whatever the reply does not supply, because the assignments below run
    // only for non-empty values. If loading fails, the profile starts from this machine's device
    // id.
    if (!onlineProfileLoad(&profile)) {
        profile.hwid = onlineMachineHwidHex();
        profile.mobile = dashboardMobile;
    }
    if (!name.isEmpty()) {
        profile.name = name.toUpper();
        onlineSaveDashboardProfileName(profile.name);
    }
    if (!roll.isEmpty())
        profile.roll_number = onlineSanitizeRollNumber(roll);
    if (!dashboardMobile.isEmpty())
        profile.mobile = dashboardMobile;
    if (profile.hwid.isEmpty())
        profile.hwid = onlineMachineHwidHex();
    // Also covers a reply whose roll number is empty once sanitised: the number is then derived
    // from the device id.
    if (profile.roll_number.isEmpty() && !profile.hwid.isEmpty())
        profile.roll_number = onlineRollNumberDisplayFormat(profile.hwid);
    if (!profile.name.isEmpty() && !profile.roll_number.isEmpty())
        onlineProfilePersist(profile);
}

OnlineSyncClient::OnlineSyncClient(QObject *parent)
    : QObject(parent), networkManager(new QNetworkAccessManager(this))
{
}

// Needs the continuation set beforehand, since the failure is routed by it. After true the
// operation is over and the client is due for deletion, so the caller returns at once.
bool OnlineSyncClient::refuseWithoutService()
{
    if (keyloomServiceAddressIsSet(onlineEndpointUrl("")))
        return false;
    // Set before the failure is emitted, because receivers read lastFailureKind() from inside
    // their slot.
    failureKind = OnlineFailureKind::NoService;
    finishStudentSyncFailure(kStudentSyncContext, QStringLiteral("no online service is set"));
    return true;
}

void OnlineSyncClient::runPreflightStudentSync()
{
    unauthorizedRetryUsed = false;
    continuation = ContinuePreflight;
    if (refuseWithoutService())
        return;
    QString error;
    // Checked here although beginStudentSync checks again: at this point the error goes out as it
    // is, without the "students/sync failed:" prefix.
    if (!ensureStudentIdentityLoaded(&error)) {
        emit preflightStudentSyncFailed(error);
        deleteLater();
        return;
    }
    beginStudentSync();
}

void OnlineSyncClient::runBackgroundProfileSync()
{
    unauthorizedRetryUsed = false;
    continuation = ContinueBackgroundProfileSync;
    if (refuseWithoutService())
        return;
    QString error;
    if (!ensureStudentIdentityLoaded(&error)) {
        qWarning().noquote() << "[OnlineSyncClient] background profile sync skipped:" << error;
        emit backgroundProfileSyncFinished(false);
        deleteLater();
        return;
    }
    beginStudentSync();
}

void OnlineSyncClient::startResultSync(const QHash<QString, QVariant> &result, const QString &exam)
{
    unauthorizedRetryUsed = false;
    resultMeta = result;
    examName = exam.trimmed();
    // This check precedes setting the continuation, so it reports through finishWithWarning
    // directly instead of through the routed failure.
    if (examName.isEmpty()) {
        finishWithWarning(QStringLiteral("init"), QStringLiteral("exam name is required for online sync"));
        return;
    }
    // Made once per operation and not renewed by the 401 recovery, so a chain that registers again
    // keeps the same id for its result.
    clientResultId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    continuation = ContinueResultUpload;
    if (refuseWithoutService())
        return;
    QString error;
    if (!ensureStudentIdentityLoaded(&error)) {
        finishWithWarning(QStringLiteral("init"), error);
        return;
    }
    beginStudentSync();
}

// The members change only on success; after a failure they still hold the values of an earlier
// load.
bool OnlineSyncClient::ensureStudentIdentityLoaded(QString *error)
{
    OnlineStudentProfile profile;
    if (!onlineResolveStudentSyncIdentity(&profile)) {
        if (error != nullptr)
            *error = kIdentityError;
        return false;
    }
    hwid = profile.hwid;
    rollNumber = profile.roll_number;
    studentName = profile.name;
    mobile = profile.mobile;
    return true;
}

void OnlineSyncClient::beginStudentSync()
{
    QString error;
    // Loads the identity afresh for each sync, so a repeat after a 401 sends what the profile
    // holds at that time.
    if (!ensureStudentIdentityLoaded(&error)) {
        finishStudentSyncFailure(kStudentSyncContext, error);
        return;
    }
    QJsonObject body;
    body.insert(QStringLiteral("roll_number"), rollNumber);
    body.insert(QStringLiteral("hwid"), hwid);
    body.insert(QStringLiteral("name"), studentName);
    // The key is left out when there is no number, rather than sent as an empty string.
    if (!mobile.trimmed().isEmpty())
        body.insert(QStringLiteral("mobile"), mobile.trimmed());
    QNetworkReply *reply =
        capOnlineReply(networkManager->post(makeJsonPostRequest(onlineEndpointUrl("/students/sync")),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // With this as the context object, Qt drops the connection when the client is destroyed, so
    // the lambda cannot run on a dead client.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleStudentSyncReply(reply); });
}

void OnlineSyncClient::handleStudentSyncReply(QNetworkReply *reply)
{
    QString error;
    QJsonObject root;
    if (reply == nullptr) {
        error = QStringLiteral("null network reply");
    } else {
        // Scheduled first so that each return below is covered. It must not be a plain delete, as
        // the reply is still emitting finished(). The body is read once, since readAll() empties
        // the reply, and passed to both the check and the parser.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        // Only a 2xx answer registers: a redirect is not followed.
        if (isSuccessfulHttpResponse(reply, body, &error, &failureKind)) {
            root = parseJsonObjectFromBody(body, &error);
            if (!error.isEmpty())
                failureKind = OnlineFailureKind::UnusableAnswer;
        }
    }
    // An empty error string stands for success, which works because the check and the parser write
    // to it only when they fail. An empty 2xx body passes here and fails below for want of a
    // token.
    if (!error.isEmpty()) {
        finishStudentSyncFailure(kStudentSyncContext, error);
        return;
    }
    bool tooLong = false;
    const QString token = extractBearerToken(root, &tooLong);
    if (token.isEmpty()) {
        failureKind = OnlineFailureKind::UnusableAnswer;
        finishStudentSyncFailure(kStudentSyncContext,
                                 tooLong
                                     ? QStringLiteral("bearer token longer than %1 characters in response")
                                           .arg(kMaxBearerTokenChars)
                                     : QStringLiteral("missing bearer token in response"));
        return;
    }
    // Token and identity are handled before the chain goes on, so a receiver of the success signal
    // that reads the stored data finds this step finished.
    onlineProfileSaveAuthToken(token);
    persistStudentIdentityFromSyncResponse(root);
    onStudentSyncSucceeded(token);
}

void OnlineSyncClient::onStudentSyncSucceeded(const QString &token)
{
    const int next = continuation;
    // These two purposes leave the continuation in place: failExerciseRequest reads it later to
    // choose between the list's failure signal and the start check's. The others are reset below,
    // which is why the switch works on the copy.
    if (next == ContinueExerciseList || next == ContinueLiveStartVerification) {
        beginExerciseListFetch(token);
        return;
    }
    continuation = ContinueResultUpload;
    switch (next) {
    case ContinueResultUpload:
        beginResultUpload(token);
        break;
    case ContinueDailyRanking:
        beginDailyRankingFetch(token);
        break;
    case ContinuePreflight:
        emit preflightStudentSyncSucceeded();
        deleteLater();
        break;
    case ContinueBackgroundProfileSync:
        emit backgroundProfileSyncFinished(true);
        deleteLater();
        break;
    default:
        break;
    }
}

void OnlineSyncClient::finishStudentSyncFailure(const QString &context, const QString &error)
{
    const int failed = continuation;
    continuation = ContinueResultUpload;
    // Gives, for example, "students/sync failed: HTTP 500".
    const QString message = QStringLiteral("%1 failed: %2").arg(context, error);
    switch (failed) {
    case ContinueExerciseList:
        finishExerciseListFailed(message);
        break;
    case ContinueLiveStartVerification:
        finishStartVerificationFailed(message);
        break;
    case ContinueDailyRanking:
        finishRankingFailed(message);
        break;
    case ContinuePreflight:
        emit preflightStudentSyncFailed(message);
        deleteLater();
        break;
    case ContinueBackgroundProfileSync:
        qWarning().noquote() << "[OnlineSyncClient] background profile sync failed:" << context
                             << onlineFailureForLog(error);
        emit backgroundProfileSyncFinished(false);
        deleteLater();
        break;
    default:
        // Passes the raw parts instead of message, because finishWithWarning adds the "failed:"
        // prefix itself and would otherwise double it.
        finishWithWarning(context, error);
        break;
    }
}

// True means the 401 has been dealt with, either by a new sync or by a reported failure, and the
// caller must stop. False leaves the reply to the caller's ordinary failure handling. The reply is
// not deleted here in either case.
bool OnlineSyncClient::tryRecoverFromUnauthorized(QNetworkReply *reply, int next)
{
    if (reply == nullptr || unauthorizedRetryUsed)
        return false;
    if (httpStatusOf(reply) != 401 && reply->error() != QNetworkReply::AuthenticationRequiredError)
        return false;
    // Set before the new sync starts, so a second 401 in the same chain returns false above and
    // the chain ends instead of looping.
    unauthorizedRetryUsed = true;
    onlineProfileClearAuthToken();
    QString error;
    if (ensureStudentIdentityLoaded(&error)) {
        // Restores the interrupted step, since onStudentSyncSucceeded may have reset the
        // continuation; the new sync then leads back to that step with a fresh token.
        continuation = next;
        qWarning().noquote()
            << "[OnlineSyncClient] HTTP 401 Unauthorized — clearing saved token and re-syncing student";
        beginStudentSync();
        return true;
    }
    continuation = ContinueResultUpload;
    switch (next) {
    case ContinueResultUpload:
        finishWithWarning(QStringLiteral("auth"), error);
        break;
    case ContinueExerciseList:
        finishExerciseListFailed(error);
        break;
    case ContinueDailyRanking:
        finishRankingFailed(error);
        break;
    case ContinuePreflight:
        emit preflightStudentSyncFailed(error);
        deleteLater();
        break;
    case ContinueBackgroundProfileSync:
        emit backgroundProfileSyncFinished(false);
        deleteLater();
        break;
    case ContinueLiveStartVerification:
        finishStartVerificationFailed(error);
        break;
    default:
        finishWithWarning(QStringLiteral("auth"), error);
        break;
    }
    return true;
}

void OnlineSyncClient::finishWithWarning(const QString &context, const QString &error)
{
    const QString message = QStringLiteral("%1 failed: %2").arg(context, error);
    qWarning().noquote() << "[OnlineSyncClient]" << onlineFailureForLog(message);
    // Failures of a result sync use the same signal as those of the ranking fetch. Deletion is
    // deferred, so directly connected slots can still query the client; the signal carries the
    // full message, while the log gets the text from onlineFailureForLog.
    emit rankingSyncFailed(message);
    deleteLater();
}

void OnlineSyncClient::finishRankingFailed(const QString &message)
{
    qWarning().noquote() << "[OnlineSyncClient] rankings/daily failed:" << onlineFailureForLog(message);
    emit rankingSyncFailed(message);
    deleteLater();
}

void OnlineSyncClient::finishExerciseListFailed(const QString &message)
{
    const QString logged = onlineFailureForLog(message);
    qWarning().noquote() << "[OnlineExerciseForensic]"
                         << "exerciseListFetchFailed:" << logged;
    qWarning().noquote() << "[OnlineExerciseForensic]"
                         << "combobox_will_show: No exercises available";
    qWarning().noquote() << "[OnlineSyncClient] exercises fetch failed:" << logged;
    emit exerciseListFetchFailed(message);
    deleteLater();
}

void OnlineSyncClient::finishStartVerificationFailed(const QString &message)
{
    qWarning().noquote() << "[OnlineSyncClient] online live start verification failed:"
                         << onlineFailureForLog(message);
    emit onlineLiveStartVerificationFailed(message);
    deleteLater();
}

// Emits no signal, so any outcome meant for the caller has to be sent before this.
void OnlineSyncClient::finishSuccessfully()
{
    qInfo().noquote() << "[OnlineSyncClient] daily ranking sync completed for" << clientResultId;
    deleteLater();
}

void OnlineSyncClient::failExerciseRequest(const QString &message)
{
    // Any other continuation counts as a list fetch, so the value must not be reset before the
    // request has ended.
    if (continuation == ContinueLiveStartVerification)
        finishStartVerificationFailed(message);
    else
        finishExerciseListFailed(message);
}
