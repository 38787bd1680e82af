#pragma once

#include "home/exam_card_order.h"

#include <QFrame>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class MyProgressPage;
class RibbonWidget;
class StrictLearningPanel;

// An exam card (also the learning cards and the Word Efficiency card): a
// picture, a clickable title, a subtitle and, for "new" and "locked", a badge.
class ExamCard : public QFrame
{
    Q_OBJECT
public:
    ExamCard(const QString &title, const QString &subtitle, const QString &badge, const QString &icon,
             bool pinned, QWidget *parent);

    QString title() const { return m_title; }
    bool locked() const { return m_locked; }
    bool pinned() const { return m_pinned; }
    QPushButton *titleButton() const { return m_titleButton; }

private:
    QString m_title;
    bool m_locked = false;
    bool m_pinned = false;
    QPushButton *m_titleButton = nullptr;
};

// The home screen: page 0 of the main window. Tabs "Typing" (ribbon over the
// Learning, Typing Tests, My Progress and About pages, with the sidebar) and
// "Efficiency". It talks to the window only through its signals.
class DashboardWidget : public QWidget
{
    Q_OBJECT

public:
    using ExamCardSpec = ::ExamCardSpec;

    explicit DashboardWidget(QWidget *parent = nullptr);

    // The folder that icons and the program folder's pin file are found in;
    // the main window sets it to the program folder before building the screen.
    static void setResourceBasePath(const QString &path);
    static QString resourceBasePath();
    static QString resourcePath(const QString &relative);

    static QVector<ExamCardSpec> defaultCardsSpec();
    QVector<ExamCardSpec> orderedCardsSpec() const;
    QStringList pinnedTitles() const { return m_pinnedTitles; }
    // The My Progress tab's page.
    MyProgressPage *progressPage() const { return m_progressPage; }

    void loadPinnedExams();
    void savePinnedExams() const;

    // Seams for the pieces that plug in later: the start-up update decision
    // and the profile sidebar's background sync.
    void startStartupUpdateCheck();
    void runBackgroundProfileSyncAsync();
    void refreshSidebarProfileDisplay();

    void showWordEfficiencyComingSoonDialog();

signals:
    void startTypingTestRequested(const QString &targetResultMethodTab, const QString &examTitle);
    void onlineLiveTestsRequested();
    void profileIdentityUpdated();
    void efficiencyTestRequested();

public slots:
    // The learning panel's focus-mode signal lands here.
    void onLearningFocusModeChanged(bool active);

private slots:
    void onExamPinToggled(const QString &examTitle, bool pinned);
    void onOnlineLiveTestsButtonClicked();
    void onEditNameClicked();
    void renderGrid();
    void openLearnHindi();
    void openLearnEnglish();
    void updateLearningCardSelection(bool englishActive);

private:
    void setupUi();
    QWidget *buildLearningPage(QWidget *parent);
    QWidget *buildTypingTestsPage(QWidget *parent);
    QWidget *buildProgressPage(QWidget *parent);
    QWidget *buildAboutPage(QWidget *parent);
    QWidget *buildEfficiencyTab();
    QFrame *buildSidebar();
    void onExamCardClicked(const QString &tab, const QString &title);
    void onPageChanged(int index);
    void onMainTabChanged(int index);

    QWidget *m_examGridHost = nullptr;
    QGridLayout *m_examGridLayout = nullptr;
    QTabWidget *m_mainTabs = nullptr;
    QLabel *m_sidebarNameLabel = nullptr;
    QLabel *m_sidebarRollLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_newVersionLabel = nullptr;
    QPushButton *m_updateNowLink = nullptr;
    QToolButton *m_editNameButton = nullptr;
    QVector<ExamCardSpec> m_cardSpecs;
    QHash<QString, bool> m_pinnedByTitle;
    QStringList m_pinnedTitles;
    // The strict learning panel stands here once the learning piece is part
    // of the program; until then the page holds a placeholder and every
    // handler that needs the panel does nothing.
    StrictLearningPanel *m_learningPanel = nullptr;
    MyProgressPage *m_progressPage = nullptr;
    ExamCard *m_learnEnglishCard = nullptr;
    ExamCard *m_learnHindiCard = nullptr;
    RibbonWidget *m_ribbon = nullptr;
    QWidget *m_learningHeaderRow = nullptr;
    QLabel *m_learningHeaderTitle = nullptr;
    QPushButton *m_learningBackButton = nullptr;
    QWidget *m_learningHeaderSpacer = nullptr;

    QStackedWidget *m_pageStack = nullptr;
    QWidget *m_learningCardRow = nullptr;
    QFrame *m_sidebar = nullptr;
    QHBoxLayout *m_typingContentRow = nullptr;
    QHBoxLayout *m_efficiencyRow = nullptr;
};
