// The result screens at the student's screen sizes (1024 x 768, 1366 x 768
// and 1920 x 1080), in English and in Hindi: the result dashboard with each
// of its sheets, maximised, restored and maximised again, never larger than
// the screen; the error breakdown, the comparison paragraph, the calculation
// guides, and the practice choice and drills. No text is cut
// (texts_fit_check.h says what is looked for).
#include "app/calculation_guide_html.h"
#include "app/calculation_guides.h"
#include "app/result_dashboard.h"
#include "app/result_dashboard_helpers.h"
#include "engine/text/typing_token_utils.h"
#include "evaluated_dashboard_input.h"
#include "foundation/exercise_catalog.h"
#include "learning/mistake_words.h"
#include "learning/practice_drill_dialog.h"
#include "learning/practice_mistakes_dialog.h"
#include "tests/support/modal_answerer.h"
#include "texts_fit_check.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using texts_fit::cutTexts;

namespace {

// The first exercise of a language as shipped, and a student's attempt at
// its first 60 words with one mistake of each common kind.
struct Attempt
{
    QString reference;
    QString typed;
};

Attempt attempt_at_first_exercise(const QString &language)
{
    ExerciseCatalog catalog;
    if (!catalog.load(QCoreApplication::applicationDirPath() + QStringLiteral("/exercises"), QString()))
        qFatal("no exercises beside the test");
    const ExerciseMeta first = catalog.entriesForLanguage(language).first();
    const QStringList words = typing_words_split(catalog.loadContent(first.id).value()).mid(0, 60);
    QStringList typed = words;
    typed[3] = typed[3].left(typed[3].size() - 1); // a letter left out
    typed.removeAt(8);                             // a word left out
    typed.insert(15, typed[14]);                   // a word typed twice
    typed[20] = typed[20].toUpper();               // capitals
    typed[24] = typed[24] + typed[25];             // a space left out
    typed.removeAt(25);
    typed.swapItemsAt(30, 31); // two words swapped
    return {words.join(QLatin1Char(' ')), typed.mid(0, 50).join(QLatin1Char(' '))};
}

ResultDashboardInput dashboard_input(const QString &language)
{
    const Attempt attempt = attempt_at_first_exercise(language);
    ResultDashboardInput input = evaluated_dashboard_input(attempt.reference, attempt.typed, language, 120);
    input.testDurationSeconds = 600;
    input.backspaces = 7;
    input.preferredResultMethodTab = QStringLiteral("SSC");
    return input;
}

} // namespace

class TestResultTextsFit : public QObject
{
    Q_OBJECT

    QStringList m_cut;
    QSize m_screen;

    void look(QWidget *window, const QString &where)
    {
        QTest::qWait(30);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        for (const QString &line : cutTexts(window))
            m_cut << where + QStringLiteral(": ") + line;
        for (const QString &line : texts_fit::largerThanScreen(window, m_screen))
            m_cut << where + QStringLiteral(": ") + line;
    }

    // A dialog at the size it takes on the student's screen: what it asks
    // for, at most the screen less 32 pixels (the headless screen is smaller).
    void asOnScreen(QWidget *dialog, const QSize &wanted)
    {
        dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog->resize(wanted.boundedTo(m_screen - QSize(32, 32)));
    }

    // Opens the dialog behind the button and looks at it.
    void lookBehind(QAbstractButton *button, const QSize &wanted, const QString &where)
    {
        bool seen = false;
        whenModalShows([&](QWidget *dialog) {
            seen = true;
            asOnScreen(dialog, wanted);
            look(dialog, where);
        });
        button->click();
        if (!seen)
            m_cut << where + QStringLiteral(": did not open");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/exercises")));
    }

    void resultScreens_data() { texts_fit::addLanguageAndScreenRows(); }

    void resultScreens()
    {
        QFETCH(QString, language);
        QFETCH(QSize, screen);
        m_cut.clear();
        m_screen = screen;
        const ResultDashboardInput input = dashboard_input(language);
        std::unique_ptr<QDialog> dashboard(create_result_dashboard(nullptr, input));
        dashboard->resize(screen); // shown maximised
        dashboard->show();
        QVERIFY(QTest::qWaitForWindowExposed(dashboard.get()));

        auto *tabs = dashboard->findChild<QTabWidget *>(QStringLiteral("ResultMethodTabs"));
        const QStringList names = result_method_tab_names();
        for (int method = 1; method <= tabs->count(); ++method) {
            tabs->setCurrentIndex(method - 1);
            const QString sheet = names.value(method - 1);
            look(dashboard.get(), QStringLiteral("dashboard, ") + sheet);
            lookBehind(tabs->currentWidget()->findChild<QPushButton *>(
                           QStringLiteral("Method3QualificationCriteriaBtn")),
                       calculation_guide_frame(method).size, QStringLiteral("calculation guide, ") + sheet);
        }
        // Restored, at its least size where the title bar's button puts it
        // on this screen, from the sheet with the longest figures (its
        // lines break anew) and on each tab; then maximised again.
        const QRect screenArea(QPoint(), screen);
        tabs->setCurrentIndex(2);
        dashboard->setGeometry(result_dashboard_restored_geometry(dashboard->minimumSize(), screenArea));
        if (!screenArea.contains(dashboard->geometry()))
            m_cut << QStringLiteral("dashboard, restored: leaves the screen");
        look(dashboard.get(), QStringLiteral("dashboard restored on its tab, ") + names.value(2));
        for (int method = 1; method <= tabs->count(); ++method) {
            tabs->setCurrentIndex(method - 1);
            look(dashboard.get(), QStringLiteral("dashboard restored, ") + names.value(method - 1));
        }
        dashboard->setGeometry(screenArea);
        look(dashboard.get(), QStringLiteral("dashboard maximised again"));

        lookBehind(dashboard->findChild<QPushButton *>(QStringLiteral("ErrorBreakdownBtn")), QSize(750, 650),
                   QStringLiteral("error breakdown"));
        lookBehind(dashboard->findChild<QPushButton *>(QStringLiteral("ComparisonParagraphBtn")),
                   QSize(750, 620), QStringLiteral("comparison paragraph"));

        // The practice choice, on both its pages, and the two drills.
        {
            PracticeMistakesDialog choice(dashboard.get());
            choice.show();
            look(&choice, QStringLiteral("practice choice"));
            choice.goDuration(LineByLine);
            look(&choice, QStringLiteral("practice choice, length"));
        }
        MistakeWords words = mistakeWordsFromRows(input.rows);
        words.language = language;
        QVERIFY(!words.words.isEmpty());
        for (const DrillMode mode : {LineByLine, WordByWord}) {
            PracticeDrillDialog drill(words, mode, 2, dashboard.get());
            drill.show();
            const QString where = mode == LineByLine ? QStringLiteral("line-by-line drill")
                                                     : QStringLiteral("word-by-word drill");
            look(&drill, where);
            // Part-way through a line.
            QTest::keyClicks(drill.drill(), words.words.first() + QLatin1Char(' '));
            look(&drill, where + QStringLiteral(", one word typed"));
        }

        texts_fit::verdict(m_cut);
    }

    // A guide whose text is taller than its size (the RSSB LDC guide in the
    // platform's fonts), and one taller than the screen, as the sheets open
    // them: the window is as tall as the text needs where the screen has
    // room, and the text scrolls where it has not; the last row is always
    // within reach.
    void guideOpensTallEnoughOrScrolls_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("extraLines");
        QTest::newRow("taller than its size") << 1 << 2;
        QTest::newRow("taller than the screen") << 3 << 0;
    }

    void guideOpensTallEnoughOrScrolls()
    {
        QFETCH(int, copies);
        QFETCH(int, extraLines);
        m_cut.clear();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        m_screen = area.size();
        Method2ResultView view;
        view.right_words = 48;
        view.total_typed_words = 50;
        view.marks = 3;
        view.accuracy_percent = 96;
        const QString html = method2_calculation_guide_html(view, true).repeated(copies) +
                             QStringLiteral("<p>One more line of the guide.</p>").repeated(extraLines);
        std::unique_ptr<QDialog> guide(create_calculation_guide_dialog(nullptr, 2, html));
        resize_and_center_calculation_guide(guide.get(), 2, nullptr);
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
        look(guide.get(), QStringLiteral("calculation guide"));
        texts_fit::verdict(m_cut);
        QVERIFY(guide->height() > calculation_guide_frame(2).size.height());
        auto *scroll = guide->findChild<QScrollArea *>(QStringLiteral("CalculationGuideScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, guide->height() >= area.height() - 32);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, copies > 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    texts_fit::useTheProgramsLook(&app);
    TestResultTextsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_result_texts_fit.moc"
