#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QWidget;

// What the result-to-ranking hand-off needs of the exam details page: the
// selected online exam and where a received ranking goes. page guards both:
// once it is destroyed nothing is asked or applied.
struct OnlineRankingTarget
{
    QPointer<QObject> page;
    std::function<QString()> selectedOnlineExam;
    std::function<void(const QVariantMap &)> applyOnlineRankingData;
};

// Submits a finished online live test (its ResultSessionMeta) and routes the
// daily ranking that follows to the page; a failure of the chain is shown
// in one "Online Live Tests — Sync Error" box. Keeps nothing between calls.
void executeOnlineRankingSync(bool enabled, const QHash<QString, QVariant> &resultHash, QWidget *parent,
                              const OnlineRankingTarget &page);

// The same for any page with selectedOnlineExam() and
// applyOnlineRankingData(const QVariantMap &), such as the exam details page.
template <class Page>
void executeOnlineRankingSync(bool enabled, const QHash<QString, QVariant> &resultHash, QWidget *parent,
                              Page *page)
{
    OnlineRankingTarget target;
    if (page) {
        QPointer<Page> guarded(page);
        target.page = page;
        target.selectedOnlineExam = [guarded] { return guarded ? guarded->selectedOnlineExam() : QString(); };
        target.applyOnlineRankingData = [guarded](const QVariantMap &map) {
            if (guarded)
                guarded->applyOnlineRankingData(map);
        };
    }
    executeOnlineRankingSync(enabled, resultHash, parent, target);
}
