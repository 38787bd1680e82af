/*
 * Connects the upload of one finished test to the page that shows the ranking. Each call that
 * passes the first checks makes its own client, connects its success and failure signals, and only
 * then starts the upload, so no signal is missed. The callbacks hold QPointers, because page or
 * window may be gone when the answer arrives.
 */
#include "online/online_ranking_sync.h"

#include "online/online_sync_client.h"
#include "online/online_ui_alerts.h"

#include <QWidget>

#include <exception>

namespace {

const QString kSyncErrorTitle = QStringLiteral("Online Live Tests \u2014 Sync Error");

} // namespace

void executeOnlineRankingSync(bool enabled, const QHash<QString, QVariant> &resultHash, QWidget *parent,
                              const OnlineRankingTarget &page)
{
    if (!enabled)
        return;
    if (!parent) {
        onlineShowSyncError(nullptr, kSyncErrorTitle,
                            QStringLiteral("Internal error: no parent window for online sync."));
        return;
    }
    try {
        auto *client = new OnlineSyncClient(parent);
        QPointer<QWidget> guardedParent(parent);
        const QPointer<QObject> guardedPage = page.page;
        const auto apply = page.applyOnlineRankingData;
        // The client is the context object, so the connection ends with it. The lambda owns a copy
        // of the callback and does not refer to the caller's struct.
        QObject::connect(client, &OnlineSyncClient::rankingDataReceived, client,
                         [guardedPage, apply](const QVariantMap &map) {
                             if (guardedPage && apply)
                                 apply(map);
                         });
        QObject::connect(client, &OnlineSyncClient::rankingSyncFailed, client,
                         [guardedParent](const QString &message) {
                             onlineShowSyncError(guardedParent.data(), kSyncErrorTitle, message);
                         });
        const QString exam =
            guardedPage && page.selectedOnlineExam ? page.selectedOnlineExam().trimmed() : QString();
        // A destroyed page, a missing callback and a blank name all end here.
        if (exam.isEmpty()) {
            onlineShowSyncError(parent, kSyncErrorTitle, QStringLiteral("No online exam selected."));
            // Nothing was started, so the client is released at once.
            client->deleteLater();
            return;
        }
        client->startResultSync(resultHash, exam);
    } catch (const std::exception &error) {
        onlineShowSyncError(parent, kSyncErrorTitle, QString::fromUtf8(error.what()));
    } catch (...) {
        onlineShowSyncError(parent, kSyncErrorTitle,
                            QStringLiteral("Online ranking sync failed with an unknown error."));
    }
}
