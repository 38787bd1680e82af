#pragma once

#include <QVariantMap>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class OnlineLeaderboard;
class OnlineLiveTestControls;
struct OnlineLeaderboardWidgets;

// The page between the home screen and the typing page: a header (back tab
// and title) over the offline exam details (rules in English and Hindi, the
// language, settings and start cards) and the online live-test page.
class ExamDetailsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ExamDetailsWidget(QWidget *parent = nullptr);

    void setExamMode(bool online);
    bool isOnlineExamMode() const { return online_exam_mode; }
    void setExamSettingsMode(bool examSettings);
    bool examSettingsMode() const { return examSettingsModeEnabled; }
    QString selectedLanguage() const;
    QString selectedOnlineExam() const;
    QVariantMap selectedOnlineExerciseData() const;
    void embedSettingsPanels(QGroupBox *backspace, QGroupBox *highlight, QGroupBox *scrollbar,
                             QGroupBox *wordLimit);
    void setOfflineExamTitle(const QString &title);
    QString offlineTitle() const { return offlineExamTitle; }
    void applyOnlineRankingData(const QVariantMap &rankingData);
    void refreshLocalOnlineIdentity();

signals:
    void backToDashboardRequested();
    void startTypingTestRequested();
    void examSettingsModeChanged(bool exam_mode_enabled);
    void languageSelectionChanged(QString language);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QWidget *buildOfflineMiddlePage();
    QWidget *buildOnlineMiddlePage();
    QWidget *buildOnlineLeftColumn(QWidget *page, OnlineLeaderboardWidgets *w);
    QWidget *buildOnlineMiddleColumn(QWidget *page, OnlineLeaderboardWidgets *w);
    QWidget *buildOnlineRightColumn(QWidget *page);
    // How the online page's three parts stand: the profile and ranking
    // cards, the table and the selectors side by side; the selectors above
    // the table; and the cards beside the selectors above the table.
    enum OnlinePageArrangement { OnlineSelectorsBeside, OnlineSelectorsAbove, OnlineCardsAbove };
    void arrangeOnlinePage(OnlinePageArrangement arrangement);
    // The roomiest arrangement whose least width the page has.
    void fitOnlinePageToWidth();
    void applyOfflineExamConfiguration();
    void onStartTypingTestClicked();
    void refreshOnlineProfileDisplay();
    void updateHeaderForExamMode();
    void updateSettingsSegmentVisuals();
    void onExamSegmentClicked();
    void onCustomSegmentClicked();
    void updateLanguageSegmentVisuals();
    void onEnglishSegmentClicked();
    void onHindiSegmentClicked();
    void updateLanguageDetailHighlights();
    void refreshEmbeddedCardsGeometry();

    // How the offline page's three cards stand: side by side; the language
    // card above the start card, beside the settings card; and that with
    // the settings' four boxes two by two.
    enum OfflineCardsArrangement {
        OfflineCardsInARow,
        OfflineCardsStacked,
        OfflineCardsStackedSettingsSquare
    };
    void arrangeOfflineCards(OfflineCardsArrangement arrangement);
    // The roomiest arrangement whose least width the page has.
    void fitOfflineCardsToWidth();

    QWidget *headerRow = nullptr;
    QWidget *headerBalanceSpacer = nullptr;
    QPushButton *backButton = nullptr;
    QLabel *titleLabel = nullptr;
    QString offlineExamTitle;
    QStackedWidget *middleStack = nullptr;
    QWidget *offlinePage = nullptr;
    QWidget *onlinePage = nullptr;
    bool online_exam_mode = false;
    // The online live-test page: profile, ranking, exam and exercise
    // selectors. The ranking widgets are lent to onlineLeaderboard, which
    // fills them; onlineControls runs the selectors and the start button.
    QLabel *onlineAvatarLabel = nullptr;
    QLabel *onlineProfileNameLabel = nullptr;
    QLabel *onlineProfileRollLabel = nullptr;
    QLabel *onlineProfileRankLabel = nullptr;
    QWidget *onlineLanguageWrapper = nullptr;
    QPushButton *onlineEnglishSegment = nullptr;
    QPushButton *onlineHindiSegment = nullptr;
    QLabel *onlineLanguageBadge = nullptr;
    QComboBox *cmb_online_exam = nullptr;
    QWidget *onlineExerciseWrapper = nullptr;
    QComboBox *cmb_online_exercise = nullptr;
    QPushButton *onlineStartButton = nullptr;
    OnlineLeaderboard *onlineLeaderboard = nullptr;
    OnlineLiveTestControls *onlineControls = nullptr;
    QHBoxLayout *onlineRow = nullptr; // profile and ranking, table, selectors
    QWidget *onlineLeftColumn = nullptr;
    QWidget *onlineRightColumn = nullptr;
    QVBoxLayout *onlineMiddleLayout = nullptr;
    QHBoxLayout *onlineTopBand = nullptr; // above the table: selectors, and the cards beside them
    QTableWidget *onlineLeaderboardTable = nullptr;
    QBoxLayout *onlineSelectorPairs[2] = {nullptr, nullptr};
    int onlineRightColumnWidth = 0;
    OnlinePageArrangement onlineArrangement = OnlineSelectorsBeside;
    QWidget *settingsSection = nullptr;
    QWidget *settingsRow = nullptr;
    QHBoxLayout *settingsRowLayout = nullptr;
    QHBoxLayout *settingsPairLayout = nullptr;  // Backspace and Highlight
    QBoxLayout *settingsColumnLayout = nullptr; // Scrollbar and Word Limit
    QGridLayout *offlineCardsGrid = nullptr;
    OfflineCardsArrangement offlineCardsArrangement = OfflineCardsInARow;
    QList<int> offlineCardsLeastWidths; // per arrangement, in its order
    QPushButton *examSettingsSegment = nullptr;
    QPushButton *customSettingsSegment = nullptr;
    QPushButton *englishSegment = nullptr;
    QPushButton *hindiSegment = nullptr;
    bool examSettingsModeEnabled = true;
    bool englishSelected = true;
    QFrame *englishRulesFrame = nullptr;
    QFrame *hindiRulesFrame = nullptr;
    QFrame *languageCard = nullptr;
    QFrame *settingsCard = nullptr;
    QFrame *startCard = nullptr;
    QWidget *languageCardWrapper = nullptr;
    QWidget *settingsCardWrapper = nullptr;
    QWidget *startCardWrapper = nullptr;
    QLabel *languageCardBadge = nullptr;
    QLabel *settingsCardBadge = nullptr;
    QLabel *startCardBadge = nullptr;
    QGroupBox *backspaceOptionsGroup = nullptr;
    QGroupBox *highlightOptionsGroup = nullptr;
    QGroupBox *scrollbarOptionsGroup = nullptr;
    QGroupBox *wordLimitGroup = nullptr;
    QPushButton *offlineStartButton = nullptr;
};
