// Every page and dialog of the main window at the student's screen sizes
// (1024 x 768, 1366 x 768 and 1920 x 1080), in English and in Hindi, no
// window larger than the screen; and the exam details and typing pages in
// windows narrower than the screen, the typing page down to 700 px with the
// settings panel shown, in printout mode before and after a Full Screen
// round trip: no text is cut (texts_fit_check.h says what is looked for).
#include "app/add_exercise_dialog.h"
#include "app/main_window.h"
#include "app/online_result_exit_gate.h"
#include "home/dashboard_profile_edit_dialog.h"
#include "home/dashboard_widget.h"
#include "home/mandatory_update_dialog.h"
#include "home/soft_update_dialog.h"
#include "learning/strict_learning_panel.h"
#include "online/exam_details_widget.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_dialog.h"
#include "online/online_profile_facade.h"
#include "tests/home/update_test_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/sample_online_ranking.h"
#include "tests/support/started_main_window.h"
#include "tests/support/widget_lookup.h"
#include "texts_fit_check.h"

#include <QApplication>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using texts_fit::cutTexts;

namespace {

// The typing panes scroll with the student's typing, whatever their bars.
const QStringList kScrolledByProgram = {QStringLiteral("referenceTextPane"),
                                        QStringLiteral("typingInputPane")};

// Controls of the typing page that stay on show however narrow the window.
const QStringList kTypingPageControls = {
    QStringLiteral("referenceFontMinusButton"), QStringLiteral("referenceFontSizeLabel"),
    QStringLiteral("referenceFontPlusButton"),  QStringLiteral("resetButton"),
    QStringLiteral("pauseButton"),              QStringLiteral("submitButton")};

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_cut;
    QSize m_screen;
    QSize m_fullscreen; // the screen a narrower window goes full screen on

    bool m_narrow = false; // a window narrower than the screen may shorten the exercise title

    void look(QWidget *window, const QString &where)
    {
        // Layout requests posted by style changes settle; a slow pass (under
        // load or the sanitizers) may post more, so a few passes follow.
        QTest::qWait(50);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        for (const QString &line : cutTexts(window, kScrolledByProgram, m_narrow))
            m_cut << where + QStringLiteral(": ") + line;
        // Full screen leaves the side columns out, these among them.
        auto *w = qobject_cast<MainWindow *>(window);
        if (w && w->pageStack()->currentWidget() == w->typingPage() && !w->fullscreenModeActive())
            for (const QString &line : texts_fit::notWhollyShown(w->typingPage(), kTypingPageControls))
                m_cut << where + QStringLiteral(": ") + line;
    }

    // The online live-test page of a student with a ranking and exercises.
    void walkOnlinePage(MainWindow &w)
    {
        ExamDetailsWidget *details = w.examDetailsPage();
        // Its names are cut with an ellipsis where the column is narrow, and
        // an exercise title longer than its selector is shortened so (whole
        // in the list the selector opens).
        child<QTableWidget>(*details, QStringLiteral("examDetailsOnlineLeaderboardTable"))
            ->setProperty(texts_fit::kShortensItsItems, true);
        child<QComboBox>(*details, QStringLiteral("examDetailsOnlineExerciseCombo"))
            ->setProperty(texts_fit::kShortensItsItems, true);
        details->setExamMode(true);
        details->findChild<OnlineLiveTestControls *>()->applyOnlineExerciseList(sampleOnlineExercises());
        details->applyOnlineRankingData(sampleOnlineRanking());
        look(&w, QStringLiteral("online live test page"));
        details->applyOnlineRankingData(sampleOnlineRanking(false));
        look(&w, QStringLiteral("online live test page, no attempt yet"));
        details->setExamMode(false);
    }

    // A window the program shows maximised, at the size of the student's
    // screen (the headless screen is smaller).
    void screenSized(QWidget *window) { sized(window, m_screen); }
    static void sized(QWidget *window, const QSize &size)
    {
        window->setWindowState(Qt::WindowNoState);
        window->resize(size);
        QCoreApplication::processEvents();
    }

    // The exam details page, then Start: the typing page.
    static void enterTypingPage(MainWindow &w, const QString &language)
    {
        QVERIFY(QMetaObject::invokeMethod(&w, "on_dashboard_start_typing_test_requested",
                                          Q_ARG(QString, QStringLiteral("SSC")),
                                          Q_ARG(QString, QStringLiteral("SSC CGL"))));
        if (language == QLatin1String("hindi"))
            child<QPushButton>(*w.examDetailsPage(), QStringLiteral("examDetailsLanguageHindi"))->click();
        child<QPushButton>(*w.examDetailsPage(), QStringLiteral("examDetailsStartButton"))->click();
        QCOMPARE(w.pageStack()->currentWidget(), w.typingPage());
    }

    void walkLearningPanel(MainWindow &w, const QString &language)
    {
        DashboardWidget *home = w.dashboardPage();
        child<QStackedWidget>(*home, QStringLiteral("dashPageStack"))->setCurrentIndex(0);
        auto *panel = home->findChild<StrictLearningPanel *>();
        panel->showForLanguage(language == QLatin1String("hindi") ? StrictLearningPanel::Hindi
                                                                  : StrictLearningPanel::English);
        look(&w, QStringLiteral("learning, the lessons"));
        panel->findChild<QListWidget *>()->setCurrentRow(0);
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Start Selected Exercise"))
                b->click();
        for (QRadioButton *mode : panel->findChildren<QRadioButton *>()) {
            mode->click();
            look(&w, QStringLiteral("learning practice, ") + mode->text());
        }
        panel->returnToExerciseListIfNeeded();
    }

    // The three action buttons keep one width.
    void sameActionWidths(MainWindow &w, const QString &where)
    {
        QStringList widths;
        for (const char *name : {"resetButton", "pauseButton", "submitButton"})
            widths << QString::number(child<QPushButton>(w, QLatin1String(name))->width());
        if (widths.removeDuplicates() != 2)
            m_cut << where + QStringLiteral(": Reset, Pause and Submit are %1 px wide")
                                 .arg(widths.join(QLatin1String(", ")));
    }

    // The typing page as it opens, in printout mode before, in and after a
    // Full Screen round trip, and after printout mode, in and after another.
    void walkTypingPage(MainWindow &w, const QString &page)
    {
        look(&w, page);
        auto *printout = child<QPushButton>(w, QStringLiteral("printoutModeButton"));
        auto *fullscreen = child<QPushButton>(w, QStringLiteral("fullscreenToggleButton"));
        const auto roundTrip = [&](const QString &where) {
            fullscreen->click();
            QVERIFY(w.fullscreenModeActive());
            // Full screen is the screen's size, whatever the window's was.
            sized(&w, m_fullscreen);
            if (m_fullscreen == m_screen)
                look(&w, where + QStringLiteral(", fullscreen"));
            fullscreen->click();
            QVERIFY(!w.fullscreenModeActive());
            screenSized(&w);
            look(&w, where + QStringLiteral(", after fullscreen"));
            sameActionWidths(w, where + QStringLiteral(", after fullscreen"));
        };
        printout->click();
        look(&w, page + QStringLiteral(", printout mode"));
        roundTrip(page + QStringLiteral(", printout mode"));
        printout->click();
        look(&w, page + QStringLiteral(", after printout mode"));
        roundTrip(page);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qunsetenv("KEYLOOM_PORTABLE");
        QVERIFY(use_private_home(m_home.path()));
        // A student with a profile: My Progress asks for none.
        QVERIFY(
            OnlineProfileFacade::saveIdentity(QStringLiteral("Asha Kumari"), QStringLiteral("9876543210")));
    }

    void everyPageAndDialog_data() { texts_fit::addLanguageAndScreenRows(); }

    void everyPageAndDialog()
    {
        QFETCH(QString, language);
        QFETCH(QSize, screen);
        m_cut.clear();
        m_screen = screen;
        m_fullscreen = screen;
        // On a 1024 px screen the exercise list may shorten a long title
        // with an ellipsis; its list shows every title whole.
        m_narrow = screen.width() < 1366;
        const auto window = startedMainWindow(language, screen);
        MainWindow &w = *window;
        DashboardWidget *home = w.dashboardPage();

        // The home screen: the four ribbon pages, the learning panel in each
        // of its modes, the Efficiency tab and its dialog.
        auto *stack = child<QStackedWidget>(*home, QStringLiteral("dashPageStack"));
        const QStringList pages = {QStringLiteral("Learning"), QStringLiteral("Typing Tests"),
                                   QStringLiteral("My Progress"), QStringLiteral("About")};
        for (int i = 0; i < pages.size(); ++i) {
            stack->setCurrentIndex(i);
            look(&w, QStringLiteral("home, ") + pages[i]);
        }
        walkLearningPanel(w, language);
        auto *tabs = child<QTabWidget>(*home, QStringLiteral("dashMainTabs"));
        tabs->setCurrentIndex(1);
        look(&w, QStringLiteral("home, Efficiency"));
        whenModalShows([this](QWidget *dialog) { look(dialog, QStringLiteral("Coming Soon dialog")); });
        home->showWordEfficiencyComingSoonDialog();
        tabs->setCurrentIndex(0);

        // The exam details page, offline in the chosen language, and online.
        ExamDetailsWidget *details = w.examDetailsPage();
        QVERIFY(QMetaObject::invokeMethod(&w, "on_dashboard_start_typing_test_requested",
                                          Q_ARG(QString, QStringLiteral("SSC")),
                                          Q_ARG(QString, QStringLiteral("SSC CGL"))));
        QCOMPARE(w.pageStack()->currentWidget(), static_cast<QWidget *>(details));
        if (language == QLatin1String("hindi"))
            child<QPushButton>(*details, QStringLiteral("examDetailsLanguageHindi"))->click();
        look(&w, QStringLiteral("exam details"));
        walkOnlinePage(w);

        enterTypingPage(w, language);
        walkTypingPage(w, QStringLiteral("typing page"));

        // The dialogs.
        {
            AddExerciseDialog dialog(&w);
            dialog.show();
            look(&dialog, QStringLiteral("Add Exercise dialog"));
        }
        {
            DashboardProfileEditDialog dialog(home);
            dialog.show();
            look(&dialog, QStringLiteral("Update Profile dialog"));
        }
        {
            OnlineProfileDialog dialog(home);
            dialog.show();
            look(&dialog, QStringLiteral("online profile dialog"));
        }
        {
            mandatory_dialog_internal::MandatoryUpdateDialog dialog(&w, QStringLiteral("6.0"), QUrl());
            dialog.show();
            look(&dialog, QStringLiteral("mandatory update dialog"));
        }
        whenModalShows([this](QWidget *dialog) { look(dialog, QStringLiteral("Update Available dialog")); });
        showSoftUpdateDialog(&w, QStringLiteral("5.55"), QStringLiteral("5.60"));
        {
            QDialog dashboard(&w);
            screenSized(&dashboard);
            QWidget anchor(&dashboard);
            anchor.setGeometry(100, 100, 1100, 500);
            dashboard.show();
            auto *gate = new OnlineResultExitGate(&dashboard);
            gate->presentAbove(&dashboard, &anchor);
            look(&dashboard, QStringLiteral("online result exit gate"));
            gate->allowClose();
        }

        texts_fit::verdict(m_cut);
    }

    void narrowTypingPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"english", "hindi"}) {
            for (const int width : {700, 750, 780, 800, 850, 899, 900, 960, 1100, 1280})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 px").arg(QLatin1String(language)).arg(width)))
                    << QString::fromLatin1(language) << width;
        }
    }

    // The exam details page, offline and online, and the typing page in a
    // window narrower than the screen: every control still whole and none
    // over another. Below 900 px the settings panel gives way to Show
    // Settings, and the page stays whole with the panel shown again (the
    // font size controls and the test's buttons among it), in printout mode
    // and around fullscreen.
    void narrowTypingPage()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        m_cut.clear();
        m_screen = QSize(width, 768);
        m_fullscreen = QSize(qMax(1024, width), 768);
        m_narrow = true;
        const auto window = startedMainWindow(language);
        MainWindow &w = *window;
        QVERIFY(QMetaObject::invokeMethod(&w, "on_dashboard_start_typing_test_requested",
                                          Q_ARG(QString, QStringLiteral("SSC")),
                                          Q_ARG(QString, QStringLiteral("SSC CGL"))));
        screenSized(&w);
        if (width >= 900) {
            look(&w, QStringLiteral("exam details"));
            walkOnlinePage(w);
        }
        enterTypingPage(w, language);
        // Made narrower with the typing page on show, as a window manager may.
        screenSized(&w);
        auto *toggle = child<QPushButton>(w, QStringLiteral("settingsPanelToggle"));
        QCOMPARE(toggle->isVisible(), width < 900);
        if (width < 900) {
            look(&w, QStringLiteral("typing page, settings hidden"));
            toggle->click();
            QVERIFY(child<QWidget>(w, QStringLiteral("rightSidePanel"))->isVisible());
            walkTypingPage(w, QStringLiteral("typing page, settings shown"));
        } else {
            walkTypingPage(w, QStringLiteral("typing page"));
        }
        texts_fit::verdict(m_cut);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    texts_fit::useTheProgramsLook(&app);
    TestTextsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_texts_fit.moc"
