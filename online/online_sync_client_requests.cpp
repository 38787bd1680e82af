// The requests that follow a student sync: exercise list and start check,
// daily ranking, result upload.
#include "online/online_exercise_list.h"
#include "online/online_identity.h"
#include "online/online_profile_store.h"
#include "online/online_ranking_payload.h"
#include "online/online_result_upload.h"
#include "online/online_service_http.h"
#include "online/online_sync_client.h"
#include "online/online_sync_diagnostics.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtDebug>

namespace {

// Both texts also stand word for word in the fixed list of onlineFailureForLog. If one is reworded
// here alone, that function no longer recognises it and logs only its length.
const QString kEmptyTokenError = QStringLiteral("bearer token is empty after sanitization");
const QString kExamSelectionRequired = QStringLiteral("exam selection is required");

// Trims the language and falls back to English when nothing is left: " Hindi " gives "Hindi", "
// " gives "English".
QString requestLanguage(const QString &language)
{
    const QString trimmed = language.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("English") : trimmed;
}

} // namespace

// Stores the request in members, then takes one of two routes: with a saved token it asks for the
// list at once, without one it runs the student sync first. beginStudentSync takes no arguments,
// so language, examName and continuation must be set before it.
void OnlineSyncClient::fetchAvailableExercises(const QString &languageArg, const QString &exam)
{
    unauthorizedRetryUsed = false;
    language = requestLanguage(languageArg);
    examName = exam.trimmed();
    // handleExerciseListReply reads this to choose which signal reports the result, so it has to
    // be set before a request goes out.
    continuation = ContinueExerciseList;
    qInfo().noquote() << "[OnlineExerciseForensic] fetchAvailableExercises called; resolved_language:"
                      << language << "resolved_exam_name:" << examName;
    if (examName.isEmpty()) {
        finishExerciseListFailed(kExamSelectionRequired);
        return;
    }
    if (refuseWithoutService())
        return;
    const QString token = onlineProfileLoadAuthToken();
    qInfo().noquote() << "[OnlineExerciseForensic] authorization_header:" << onlineTokenForLog(token);
    if (!token.isEmpty()) {
        beginExerciseListFetch(token);
        return;
    }
    qInfo().noquote() << "[OnlineExerciseForensic] bearer token absent; bootstrapping via students/sync";
    QString error;
    if (ensureStudentIdentityLoaded(&error))
        beginStudentSync();
    else
        finishExerciseListFailed(error);
}

// Checks a live start by sending the same GET as the exercise list; an answer with at least one
// exercise counts as success. The list itself is dropped and only the outcome is signalled.
void OnlineSyncClient::verifyOnlineLiveStart(const QString &languageArg, const QString &exam)
{
    unauthorizedRetryUsed = false;
    language = requestLanguage(languageArg);
    examName = exam.trimmed();
    continuation = ContinueLiveStartVerification;
    if (examName.isEmpty()) {
        // Signal first, then deleteLater: deletion waits for the event loop, so directly connected
        // slots still find a live client.
        emit onlineLiveStartVerificationFailed(kExamSelectionRequired);
        deleteLater();
        return;
    }
    if (refuseWithoutService())
        return;
    const QString token = onlineProfileLoadAuthToken();
    if (!token.isEmpty()) {
        beginExerciseListFetch(token);
        return;
    }
    QString error;
    if (ensureStudentIdentityLoaded(&error)) {
        beginStudentSync();
    } else {
        emit onlineLiveStartVerificationFailed(error);
        deleteLater();
    }
}

void OnlineSyncClient::beginExerciseListFetch(const QString &token)
{
    const QString clean = onlineSanitizeBearerToken(token);
    // A saved token may be non-empty and still have nothing left after sanitizing. Stopping here
    // keeps a request with an empty bearer value from being sent.
    if (clean.isEmpty()) {
        failExerciseRequest(kEmptyTokenError);
        return;
    }
    QUrl url = onlineEndpointUrl("/exercises");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("language"), language);
    query.addQueryItem(QStringLiteral("exam_name"), examName);
    // The exam name goes out under both keys, here and in the ranking query; change the two
    // together.
    query.addQueryItem(QStringLiteral("test_series_code"), examName);
    url.setQuery(query);
    qInfo().noquote() << "[OnlineExerciseForensic] http_method: GET request_url:"
                      << url.toString(QUrl::FullyEncoded)
                      << "authorization_header:" << onlineTokenForLog(clean);
    QNetworkReply *reply = capOnlineReply(networkManager->get(makeAuthorizedGetRequest(url, clean)));
    // Passing this as context drops the connection if the client is destroyed before the reply
    // finishes, so the lambda never runs on a dead object.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleExerciseListReply(reply); });
}

void OnlineSyncClient::handleExerciseListReply(QNetworkReply *reply)
{
    // Only schedules the deletion, so the reply stays usable for the rest of this handler.
    reply->deleteLater();
    // readAll empties the reply, which is why the body is handed on separately to the check and
    // the parser.
    const QByteArray body = reply->readAll();
    const int purpose = continuation;
    qInfo().noquote() << "[OnlineExerciseForensic] response_http_status:" << httpStatusOf(reply)
                      << "response_network_error_code:" << int(reply->error())
                      << "response_size_bytes:" << body.size();
    QString error;
    if (!isSuccessfulHttpResponse(reply, body, &error, &failureKind)) {
        // When recovery takes over, this handler neither signals nor deletes the client, which
        // must live on for the repeated attempt.
        if (tryRecoverFromUnauthorized(reply, purpose))
            return;
        failExerciseRequest(error);
        return;
    }
    const QJsonObject root = parseJsonObjectFromBody(body, &error);
    if (!error.isEmpty()) {
        failureKind = OnlineFailureKind::UnusableAnswer;
        failExerciseRequest(error);
        return;
    }
    const QVariantList items = parseExercisesResponse(root);
    qInfo().noquote() << "[OnlineExerciseForensic] json_array_size" << findExerciseArray(root).size()
                      << "parsed_exercise_count:" << items.size();
    // A well-formed answer that lists nothing is a failure for both purposes.
    if (items.isEmpty()) {
        failExerciseRequest(QStringLiteral("no exercises returned for selected language and exam"));
        return;
    }
    qInfo().noquote() << "[OnlineExerciseForensic] fetch_success parsed_exercise_count:" << items.size();
    if (purpose == ContinueLiveStartVerification) {
        continuation = ContinueResultUpload;
        emit onlineLiveStartVerificationSucceeded();
    } else {
        emit exercisesReceived(items);
    }
    // The client serves one request and then deletes itself, so it must live on the heap and
    // receivers must not keep a pointer to it.
    deleteLater();
}

// Follows the same two routes as the exercise list, but sets no language, as the ranking query
// sends none.
void OnlineSyncClient::fetchDailyRanking(const QString &exam)
{
    unauthorizedRetryUsed = false;
    examName = exam.trimmed();
    if (examName.isEmpty()) {
        finishRankingFailed(QStringLiteral("exam name is required for daily ranking fetch"));
        return;
    }
    continuation = ContinueDailyRanking;
    if (refuseWithoutService())
        return;
    const QString token = onlineProfileLoadAuthToken();
    if (!token.isEmpty()) {
        beginDailyRankingFetch(token);
        return;
    }
    QString error;
    if (ensureStudentIdentityLoaded(&error)) {
        beginStudentSync();
    } else {
        finishRankingFailed(error);
    }
}

// Reached from fetchDailyRanking with the saved token, and from handleResultUploadReply with the
// token that the upload has just used.
void OnlineSyncClient::beginDailyRankingFetch(const QString &token)
{
    const QString clean = onlineSanitizeBearerToken(token);
    if (clean.isEmpty()) {
        finishRankingFailed(kEmptyTokenError);
        return;
    }
    QUrl url = onlineEndpointUrl("/rankings/daily");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("exam_name"), examName);
    query.addQueryItem(QStringLiteral("test_series_code"), examName);
    url.setQuery(query);
    QNetworkReply *reply = capOnlineReply(networkManager->get(makeAuthorizedGetRequest(url, clean)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleDailyRankingReply(reply); });
}

void OnlineSyncClient::handleDailyRankingReply(QNetworkReply *reply)
{
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    QString error;
    if (!isSuccessfulHttpResponse(reply, body, &error, &failureKind)) {
        // The purpose is named outright instead of read from continuation: after an upload nothing
        // here has switched that member to the ranking.
        if (!tryRecoverFromUnauthorized(reply, ContinueDailyRanking))
            finishRankingFailed(error);
        return;
    }
    // The ranking holds other students' names: its size only.
    qDebug().noquote() << "[OnlineSyncClient] Ranking GET:" << reply->url().path() << "exam key:" << examName
                       << "response_size_bytes:" << body.size();
    const QJsonObject root = parseJsonObjectFromBody(body, &error);
    // Set before either failure exit, so that the kind is in place when finishRankingFailed runs.
    // An object without members, "{}", counts as unusable although it is valid JSON.
    if (!error.isEmpty() || root.isEmpty())
        failureKind = OnlineFailureKind::UnusableAnswer;
    if (!error.isEmpty()) {
        finishRankingFailed(error);
        return;
    }
    if (root.isEmpty()) {
        finishRankingFailed(QStringLiteral("rankings/daily returned an empty response"));
        return;
    }
    emit rankingDataReceived(parseRankingResponse(root));
    finishSuccessfully();
}

void OnlineSyncClient::beginResultUpload(const QString &token)
{
    const QString clean = onlineSanitizeBearerToken(token);
    if (clean.isEmpty()) {
        finishWithWarning(QStringLiteral("results/upload"), kEmptyTokenError);
        return;
    }
    // Built anew on each call: the UTC time is taken afresh, while the result id comes from the
    // member and does not depend on the attempt.
    const QJsonObject body =
        buildResultUploadBody(resultMeta, examName, clientResultId, QDateTime::currentDateTimeUtc());
    // Logs chosen fields, not the whole body. toInt yields 0 for a missing or fractional number,
    // so a duration of 12.5 would show as 0 here while the body keeps its value.
    qInfo().noquote() << "[OnlineSyncClient] Upload payload metrics:"
                      << "exam=" + examName
                      << "scoring_method=" + body.value(QStringLiteral("scoring_method")).toString()
                      << "duration_min=" + QString::number(body.value(QStringLiteral("duration_min")).toInt())
                      << "language=" + body.value(QStringLiteral("language")).toString();
    QNetworkRequest request = makeJsonPostRequest(onlineEndpointUrl("/results/upload"));
    // The JSON request is made without a token, so the header is added here; the GET requests get
    // theirs from makeAuthorizedGetRequest.
    request.setRawHeader("Authorization", "Bearer " + clean.toLatin1());
    QNetworkReply *reply =
        capOnlineReply(networkManager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // The sanitized token is captured by value because the local is gone when the reply arrives,
    // and the handler still needs it.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, clean] { handleResultUploadReply(reply, clean); });
}

void OnlineSyncClient::handleResultUploadReply(QNetworkReply *reply, const QString &token)
{
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    QString error;
    if (isSuccessfulHttpResponse(reply, body, &error, &failureKind)) {
        // The token is saved only once the service has accepted an upload with it; the ranking
        // fetch then goes on with the same token.
        onlineProfileSaveAuthToken(token);
        beginDailyRankingFetch(token);
        return;
    }
    if (tryRecoverFromUnauthorized(reply, ContinueResultUpload))
        return;
    // A failed upload ends as a warning that names the step, and no ranking is fetched.
    finishWithWarning(QStringLiteral("results/upload"), error);
}
