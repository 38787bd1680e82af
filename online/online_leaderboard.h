#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>

class OnlineSyncClient;
class QComboBox;
class QFrame;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The widgets of the online live-test page that show a ranking. The page
// builds them (the table and the pinned row with the builders below) and
// lends them to OnlineLeaderboard; any of them may be null.
struct OnlineLeaderboardWidgets
{
    QLabel *nameLabel = nullptr;
    QLabel *rollLabel = nullptr;
    QLabel *rankLabel = nullptr;
    QLabel *goalLabel = nullptr;
    QLabel *emptyStateLabel = nullptr;
    QVBoxLayout *neighborRowsLayout = nullptr;
    QLabel *titleLabel = nullptr;
    QTableWidget *table = nullptr;
    QFrame *pinnedFrame = nullptr;
    // rank, name, roll number, gross speed, accuracy, net speed
    std::array<QLabel *, 6> pinnedCells{};
    QComboBox *examCombo = nullptr;
};

// The Top Rankers table: six columns, read-only, whole-row selection.
QTableWidget *buildOnlineLeaderboardTable(QWidget *parent);
// The width the table takes with every header whole.
int onlineLeaderboardLeastWidth(const QTableWidget *table);
// The pinned "(You)" row under the table; its six cells go to cells.
QFrame *buildOnlinePinnedRow(QWidget *parent, std::array<QLabel *, 6> *cells);
// One neighbour line; the student's own is highlighted.
QLabel *makeOnlineNeighborRankLabel(const QString &text, bool isYou, QWidget *parent);

// Fills the leaderboard widgets from an OnlineRankingData map, keeps the last
// shown ranking of an exam as a one-entry cache and runs the page's own
// daily-ranking request. Every text that comes from the service is shown as
// plain text: names are typed by other students.
class OnlineLeaderboard : public QObject
{
    Q_OBJECT

public:
    // page owns this object and the ranking clients; onlineMode tells whether
    // the page shows the online live test (rankings are dropped otherwise).
    OnlineLeaderboard(QWidget *page, const OnlineLeaderboardWidgets &widgets,
                      std::function<bool()> onlineMode);

    void applyOnlineRankingData(const QVariantMap &rankingData);
    void fetchOnlineRanking();
    bool onlineRankingCacheMatchesSelectedExam() const;
    void updateOnlineLeaderboardTitle(const QVariantMap &rankingData);
    void applyLocalProfileToPinnedRow();
    void sync_online_leaderboard_pinned_row_layout();
    // The same on the next turn of the event loop, once the table's columns
    // and the cells' texts have settled (a header tells of a resize before
    // the table reports the new width).
    void schedulePinnedRowLayout();
    // The exam changed: a pending ranking is forgotten and the cache cleared.
    void forgetRankingForExamChange();

    bool rankingRequestPending() const { return !onlineRankingClient.isNull(); }
    bool onlineRankingCacheValid() const { return cacheValid; }
    QVariantMap onlineRankingCache() const { return cache; }
    QString onlineRankingCacheExam() const { return cacheExam; }

private:
    QString selectedExam() const;
    void fillNeighbourLines(const QVariantMap &student, int rank, bool attempted,
                            const QVariantList &neighbours);
    void fillTable(bool attempted, const QVariantList &performers);
    void fillPinnedRow(const QVariantMap &student, int rank);

    QWidget *page;
    OnlineLeaderboardWidgets w;
    std::function<bool()> onlineMode;
    QPointer<OnlineSyncClient> onlineRankingClient;
    QVariantMap cache;
    QString cacheExam;
    bool cacheValid = false;
};
