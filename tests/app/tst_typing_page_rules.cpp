// The typing page holds like an exam hall, headless through the real window:
// leaving a test ends it without a result, every way of erasing obeys the
// backspace mode (and a key typed into an earlier word where erasing is
// refused is typed at the end, never lost), line breaks of an exercise are word gaps, only the latest
// attempt's evaluation counts, a paused test gives way to a new exercise and
// keeps its keys, the Alt Keys switch waits for the next test, Word+Error
// colours every finished line, and the time editor never loses the
// student's own duration.
#include "app/evaluation_worker.h"
#include "app/main_window.h"
#include "app/test_finish.h"
#include "app/typing_debug_log.h"
#include "app/typing_pane_text_edit.h"
#include "engine/hybrid_ssot_metrics.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/exercise_catalog.h"
#include "foundation/typing_ui_preferences.h"
#include "home/dashboard_widget.h"
#include "home/typing_session_store.h"
#include "online/exam_details_widget.h"
#include "tests/support/main_window_test_access.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/whole_word_lines.h"
#include "tests/support/widget_lookup.h"

#include <QtTest>

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <array>
#include <atomic>
#include <memory>

namespace {

int history_sessions_today()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto days = TypingSessionStore::loadDailyAggregates(today, today);
    return days.isEmpty() ? 0 : days.first().sessionCount;
}

// The "[Raw Input]" lines of today's debug log, in order.
QStringList debug_log_raw_inputs()
{
    QFile log(
        typing_debug_logs_dir_path() +
        QStringLiteral("/DebugLog_%1.txt").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList raw;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("[Raw Input]: ")))
            raw << line.mid(13);
    }
    return raw;
}

// Closes every modal dialog that opens (My Progress asks for a name) and
// counts the result dashboards among them.
struct DashboardCloser
{
    int shown = 0;
    ModalAnswerer answerer{{[this](QWidget *modal) {
                               if (modal->objectName() == QLatin1String("TypingTestResultDashboard"))
                                   ++shown;
                               closeModal(modal);
                           }},
                           ModalAnswerer::RepeatLast};
};

// Evaluations that wait, each until the test lets it go, and keep the rows
// the engine gave them.
struct SlowEvaluations
{
    std::array<QSemaphore, 4> gates;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    QMutex mutex;
    QVector<QVariantList> rows = QVector<QVariantList>(4);

    SlowEvaluations()
    {
        EvaluationWorker::setEvaluatorForTesting([this](const std::string &reference,
                                                        const std::string &typed, double minutes,
                                                        QVariantHash *out, QVariantList *outRows) {
            const int index = started++;
            // Bounded, so that a failing test cannot hang the window's end.
            gates[index].tryAcquire(1, 20000);
            const TypingEvaluationResult result =
                TypingEngineUI::evaluate(reference, typed, minutes, EvaluationLanguage::English);
            *out = result.metrics;
            *outRows = result.rows;
            QMutexLocker lock(&mutex);
            rows[index] = result.rows;
            ++done;
        });
    }
    ~SlowEvaluations()
    {
        for (QSemaphore &gate : gates)
            gate.release();
        EvaluationWorker::setEvaluatorForTesting({});
    }
    // Lets evaluation index finish and its result reach the window.
    void finish(int index)
    {
        const int before = done;
        gates[index].release();
        QTRY_VERIFY(done > before);
        QTest::qWait(30);
    }
};

} // namespace

class TestTypingPageRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Home screen card, then Start on the exam details page.
    void enterTypingPage(MainWindow &w)
    {
        w.on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QStringLiteral("SSC CGL"));
        if (w.language() == QLatin1String("hindi"))
            QTest::mouseClick(child<QPushButton>(*w.examDetailsPage(), "examDetailsLanguageHindi"),
                              Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*w.examDetailsPage(), "examDetailsStartButton"), Qt::LeftButton);
        QCOMPARE(w.pageStack()->currentWidget(), w.typingPage());
        QTRY_VERIFY(!w.referenceText().isEmpty());
    }

    TypingPaneTextEdit *typingPane(MainWindow &w) { return child<TypingPaneTextEdit>(w, "typingInputPane"); }

    void typeText(MainWindow &w, const QString &text) { typeIntoTypingPane(w, text); }

    // The page as a new test finds it.
    void verifyReadyToStart(MainWindow &w)
    {
        TypingPaneTextEdit *pane = typingPane(w);
        QVERIFY(!w.testRunning());
        QVERIFY(!w.testPaused());
        QVERIFY(w.typedText().isEmpty());
        QVERIFY(pane->isEnabled() && !pane->isReadOnly());
        QCOMPARE(child<QPushButton>(w, "pauseButton")->text(), QStringLiteral("Pause"));
        QCOMPARE(w.remainingSeconds(), w.testDurationSeconds());
        QVERIFY(!w.findChild<QTimer *>(QStringLiteral("countdownTimer"))->isActive());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
        QVERIFY(QFile::exists(MainWindow::resource_path(QStringLiteral("exercises/manifest.json"))));
    }

    // A finished test adds its history row on the thread pool; a test that
    // left it running would have it land in the next test's counts.
    void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(10000)); }

    void leavingEndsTheTestWithoutAResult_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }

    // Back, then the home screen and My Progress: the countdown stops, and no
    // result, history row or log entry ever comes of the test.
    void leavingEndsTheTestWithoutAResult()
    {
        QFETCH(bool, paused);
        DashboardCloser closer;
        auto w = startedMainWindow();
        enterTypingPage(*w);
        const int sessionsBefore = history_sessions_today();
        const int logBefore = debug_log_raw_inputs().size();
        typeText(*w, typing_words_split(w->referenceText()).mid(0, 6).join(QLatin1Char(' ')));
        w->advanceCountdownOneSecond();
        if (paused)
            QTest::mouseClick(child<QPushButton>(*w, "pauseButton"), Qt::LeftButton);
        QVERIFY(w->testRunning());
        QSignalSpy finishing(w.get(), &MainWindow::testFinishing);

        QTest::mouseClick(child<QPushButton>(*w, "settingPanelNavButton"), Qt::LeftButton);
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->examDetailsPage()));
        emit w->examDetailsPage()->backToDashboardRequested();
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->dashboardPage()));
        childWithText<QAbstractButton>(*w->dashboardPage(), QStringLiteral("My Progress"))->click();
        for (int i = 0; i < 70; ++i)
            w->advanceCountdownOneSecond();
        QTest::qWait(50);
        QCOMPARE(finishing.count(), 0);
        QCOMPARE(closer.shown, 0);
        QVERIFY(!w->findChild<EvaluationWorker *>());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(history_sessions_today(), sessionsBefore);
        QCOMPARE(debug_log_raw_inputs().size(), logBefore);

        childWithText<QAbstractButton>(*w->dashboardPage(), QStringLiteral("Typing Tests"))->click();
        enterTypingPage(*w);
        verifyReadyToStart(*w);
        QCOMPARE(child<QLabel>(*w, "timer_label")->text(),
                 QStringLiteral("Time: %1:00").arg(w->testDurationSeconds() / 60, 2, 10, QLatin1Char('0')));
    }

    // Every erase key against the three backspace modes, from "ab cd" typed:
    // in Full everything may go, in One Word only "cd" and never a selection
    // by Backspace, in Deactivate nothing;
    // undo does nothing; an erase counts as one backspace except in Deactivate.
    // The caret may move back, but in One Word and Deactivate nothing is typed
    // into an earlier word: a key typed there is typed at the end of the text,
    // where it counts as typed (never lost, never a backspace). The word being
    // typed stays open.
    void eraseKeysObeyTheBackspaceMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("counted");
        struct Key
        {
            const char *name;
            const char *full;
            int fullCounted;
            const char *oneWord;
            int oneWordCounted;
            const char *deactivate;
        };
        const Key keys[] = {
            {"Backspace", "ab c", 1, "ab c", 1, "ab cd"},
            {"Ctrl+Backspace", "ab ", 1, "ab ", 1, "ab cd"},
            {"Left Delete", "ab c", 1, "ab c", 1, "ab cd"},
            {"Left Backspace", "ab d", 1, "ab d", 1, "ab cd"},
            {"Shift+Left Backspace", "ab c", 1, "ab cd", 1, "ab cd"},
            {"Left Left Left Left Backspace", "b cd", 1, "ab cd", 1, "ab cd"},
            {"Shift+Home x", "x", 1, "ab cdx", 0, "ab cdx"},
            {"Ctrl+A Delete", "", 1, "ab cd", 1, "ab cd"},
            {"Ctrl+A Ctrl+X", "", 1, "ab cd", 1, "ab cd"},
            {"drag x", "x", 1, "ab cdx", 0, "ab cdx"},
            {"Ctrl+Z", "ab cd", 0, "ab cd", 0, "ab cd"},
            {"Backspace Ctrl+Z", "ab c", 1, "ab c", 1, "ab cd"},
            {"Left Left Left Left x", "axb cd", 0, "ab cdx", 0, "ab cdx"},
            {"Left Left Left a b", "abab cd", 0, "ab cdab", 0, "ab cdab"},
            {"Home x", "xab cd", 0, "ab cdx", 0, "ab cdx"},
            {"Left x", "ab cxd", 0, "ab cxd", 0, "ab cxd"},
        };
        for (const Key &key : keys) {
            const QString name = QString::fromLatin1(key.name);
            QTest::newRow(qPrintable(QStringLiteral("Full: ") + name))
                << "Full" << name << QString::fromLatin1(key.full) << key.fullCounted;
            QTest::newRow(qPrintable(QStringLiteral("One Word: ") + name))
                << "One Word" << name << QString::fromLatin1(key.oneWord) << key.oneWordCounted;
            QTest::newRow(qPrintable(QStringLiteral("Deactivate: ") + name))
                << "Deactivate" << name << QString::fromLatin1(key.deactivate) << 0;
        }
        QTest::newRow("One Word: a line break after an earlier word") << "One Word"
                                                                      << "Left Left Left Return"
                                                                      << "ab cd " << 0;
    }

    void eraseKeysObeyTheBackspaceMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(int, counted);
        auto w = startedMainWindow();
        enterTypingPage(*w);
        // Custom settings: the exam rules would fix One Word.
        childWithText<QAbstractButton>(*w, mode)->click();
        TypingPaneTextEdit *pane = typingPane(*w);
        typeText(*w, QStringLiteral("ab cd"));
        QVERIFY(w->testRunning());
        for (const QString &key : keys.split(QLatin1Char(' '))) {
            if (key == QLatin1String("drag")) {
                // Dragged to the first letter, the button still down when
                // the next key comes.
                const QPoint to = pane->cursorRect(QTextCursor(pane->document())).center();
                QTest::mousePress(pane->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  pane->cursorRect().center());
                QMouseEvent move(QEvent::MouseMove, to, pane->viewport()->mapToGlobal(to), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(pane->viewport(), &move);
            } else if (key.size() == 1) {
                QTest::keyClicks(pane, key);
            } else {
                const QKeySequence sequence(key);
                QTest::keyClick(pane, Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
            }
        }
        if (keys.startsWith(QLatin1String("drag"))) {
            QTest::mouseRelease(pane->viewport(), Qt::LeftButton, Qt::NoModifier,
                                pane->cursorRect().center());
        }
        QCOMPARE(w->typedText(), after);
        QCOMPARE(int(w->liveSession().backspace_count), counted);
        // The student types on at the end as usual.
        QTest::keyClick(pane, Qt::Key_End);
        QTest::keyClicks(pane, QStringLiteral("z"));
        QCOMPARE(w->typedText(), after + QLatin1Char('z'));
    }

    // A student's own exercise with every kind of line break: each is a word
    // gap in the passage shown, and typing it (Enter for the first break)
    // scores no mistake.
    void lineBreaksOfAnExerciseAreWordGaps()
    {
        auto probe = startedMainWindow();
        const QString userDir = MainWindowTestAccess::userExercisesRoot(*probe);
        probe.reset();
        const QString body = QStringLiteral("first paragraph ends here\nsecond paragraph starts here\r\n"
                                            "third\rfourth\u2028fifth\u2029sixth\u0085seventh\u000Beighth"
                                            "\u000Cninth");
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), userDir));
        const std::optional<QString> id = catalog.appendUserExercise(userDir, QStringLiteral("english"),
                                                                     QStringLiteral("Two paragraphs"), body);
        QVERIFY(id.has_value());

        auto w = startedMainWindow();
        enterTypingPage(*w);
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        selector->setCurrentIndex(selector->findData(*id));
        const QString words = QStringLiteral("first paragraph ends here second paragraph starts here third "
                                             "fourth fifth sixth seventh eighth ninth");
        QTRY_COMPARE(w->referenceText(), words);
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), words);

        typeText(*w, QStringLiteral("first paragraph ends here"));
        QTest::keyClick(typingPane(*w), Qt::Key_Return);
        typeText(*w, words.mid(words.indexOf(QLatin1String("second"))));
        QCOMPARE(w->typedText(), words);

        QMutex mutex;
        QVariantList rows;
        EvaluationWorker::setEvaluatorForTesting([&](const std::string &reference, const std::string &typed,
                                                     double minutes, QVariantHash *out,
                                                     QVariantList *outRows) {
            const TypingEvaluationResult result =
                TypingEngineUI::evaluate(reference, typed, minutes, EvaluationLanguage::English);
            *out = result.metrics;
            *outRows = result.rows;
            QMutexLocker lock(&mutex);
            rows = result.rows;
        });
        DashboardCloser closer;
        QTest::mouseClick(child<QPushButton>(*w, "submitButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(closer.shown, 1, 30000);
        EvaluationWorker::setEvaluatorForTesting({});
        QMutexLocker lock(&mutex);
        const HybridSsotMetrics metrics = extract_hybrid_ssot(rows, words);
        QCOMPARE(metrics.full, 0);
        QCOMPARE(metrics.half, 0);
        QCOMPARE(metrics.equal_pairs, typing_words_split(words).size());
    }

    // Submit, Reset, type, Submit while the first evaluation still runs: the
    // first attempt's result is dropped whenever it comes; one dashboard, one
    // log entry and one history row, all of the second attempt. Reset, and
    // Back then Start, free the exercise controls at once.
    void onlyTheLatestAttemptCounts()
    {
        QTemporaryDir data;
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedData); });
        SlowEvaluations evaluations;
        DashboardCloser closer;
        auto w = startedMainWindow();
        enterTypingPage(*w);
        const QStringList words = typing_words_split(w->referenceText());
        auto *submit = child<QPushButton>(*w, "submitButton");
        const QList<QWidget *> controls = {
            child<QWidget>(*w, "exerciseSelector"), child<QWidget>(*w, "midRowPrevExercise"),
            child<QWidget>(*w, "midRowNextExercise"), child<QWidget>(*w, "printoutModeButton")};
        const auto controlsUsable = [&] {
            for (QWidget *control : controls) {
                if (!control->isEnabled())
                    return false;
            }
            return true;
        };

        const QString first = words.mid(0, 4).join(QLatin1Char(' '));
        typeText(*w, first);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(int(evaluations.started), 1);
        QVERIFY(!controlsUsable());
        QTest::mouseClick(child<QPushButton>(*w, "resetButton"), Qt::LeftButton);
        QVERIFY(controlsUsable());

        const QString second = words.mid(0, 12).join(QLatin1Char(' ')) + QStringLiteral(" extra");
        typeText(*w, second);
        for (int i = 0; i < 20; ++i)
            w->advanceCountdownOneSecond();
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(int(evaluations.started), 2);

        evaluations.finish(0);
        QCOMPARE(closer.shown, 0);
        evaluations.finish(1);
        QTRY_COMPARE_WITH_TIMEOUT(closer.shown, 1, 10000);
        QTRY_VERIFY(w->typedText().isEmpty());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCOMPARE(debug_log_raw_inputs(), QStringList{second});
        const QDate today = QDateTime::currentDateTimeUtc().date();
        const auto days = TypingSessionStore::loadDailyAggregates(today, today);
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.first().sessionCount, 1);
        const TypingSessionHistoryRow expected = build_typing_session_history_row(
            QDateTime::currentDateTimeUtc(), finished_test_metrics(evaluations.rows.at(1), second, "english"),
            20, QStringLiteral("english"), false);
        QVERIFY(qFuzzyCompare(days.first().avgNetWpm, expected.netWpm));

        // Back and Start while an evaluation runs.
        typeText(*w, first);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(int(evaluations.started), 3);
        QVERIFY(!controlsUsable());
        QTest::mouseClick(child<QPushButton>(*w, "settingPanelNavButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*w->examDetailsPage(), "examDetailsStartButton"),
                          Qt::LeftButton);
        QCOMPARE(w->pageStack()->currentWidget(), w->typingPage());
        QVERIFY(controlsUsable());
        QVERIFY(submit->isEnabled());
        verifyReadyToStart(*w);
        evaluations.finish(2);
        QCOMPARE(closer.shown, 1);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCOMPARE(debug_log_raw_inputs().size(), 1);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A paused test, then another exercise: the page is ready for a new test.
    void pausedTestGivesWayToANewExercise()
    {
        DashboardCloser closer;
        auto w = startedMainWindow();
        enterTypingPage(*w);
        typeText(*w, QStringLiteral("Th"));
        auto *pause = child<QPushButton>(*w, "pauseButton");
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(w->testPaused());
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        const int row = selector->currentIndex() == 0 ? 1 : 0;
        selector->setCurrentIndex(row);
        QTRY_COMPARE(w->exerciseId(), selector->itemData(row).toString());
        QTest::qWait(20);
        verifyReadyToStart(*w);
        QVERIFY(!typingPane(*w)->styleSheet().contains(QLatin1String("F0F0F0")));
        typeText(*w, QStringLiteral("ab"));
        QCOMPARE(w->typedText(), QStringLiteral("ab"));
        QVERIFY(w->testRunning());
        QVERIFY(pause->isEnabled());
    }

    void wordErrorColoursEveryFinishedLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("alignment");
        for (const char *language : {"english", "hindi"}) {
            for (const char *alignment : {"Justified", "Left Align"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(language), QLatin1String(alignment))))
                    << QString::fromLatin1(language) << QString::fromLatin1(alignment);
        }
    }

    // Word+Error after 45 flawless words: every finished word is painted
    // green on the screen, whatever line it stands on.
    void wordErrorColoursEveryFinishedLine()
    {
        QFETCH(QString, language);
        QFETCH(QString, alignment);
        auto w = startedMainWindow(language);
        enterTypingPage(*w);
        childWithText<QAbstractButton>(*w, QStringLiteral("Word+Error"))->click();
        childWithText<QAbstractButton>(*w, alignment)->click();
        const QString reference = w->referenceText();
        const QStringList words = typing_words_split(reference);
        QVERIFY(words.size() > 46);
        typeText(*w, words.mid(0, 45).join(QLatin1Char(' ')) + QLatin1Char(' '));
        w->runPendingHighlightRefresh();

        auto *pane = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        const QImage shown = pane->viewport()->grab().toImage();
        const QVector<TypingWordSpan> spans = typing_word_spans(reference);
        QStringList black;
        QSet<int> lines;
        for (int i = 0; i < 45; ++i) {
            // The word's box on its line (its end may stand at the line's wrap).
            QTextCursor at(pane->document());
            at.setPosition(spans[i].first);
            const QRect start = pane->cursorRect(at);
            const QTextBlock block = at.block();
            const QTextLine line = block.layout()->lineForTextPosition(spans[i].first - block.position());
            // A word that ends a justified line ends at the pane's edge.
            const int right =
                qMin(shown.width(), start.left() + qRound(line.cursorToX(spans[i].second - block.position()) -
                                                          line.cursorToX(spans[i].first - block.position())));
            QVERIFY(start.bottom() < shown.height());
            lines.insert(start.top());
            int green = 0;
            int dark = 0;
            for (int y = start.top(); y <= start.bottom(); ++y) {
                for (int x = start.left(); x < right; ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    if (c.green() - c.red() > 60 && c.green() - c.blue() > 60)
                        ++green;
                    else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                        ++dark;
                }
            }
            if (green == 0 || dark > 0)
                black << QStringLiteral("word %1 on the line at y %2").arg(i).arg(start.top());
        }
        QVERIFY(lines.size() >= 3);
        QVERIFY2(black.isEmpty(), qPrintable(black.join(QLatin1String("; "))));
    }

    // A Hindi passage and the student's typing of it break lines only between
    // words in both panes, at every window width: Kruti Dev letters on ASCII
    // punctuation ("/" is dha) are no break points.
    void hindiWordsStayWholeOnTheirLines()
    {
        auto w = startedMainWindow(QStringLiteral("hindi"));
        enterTypingPage(*w);
        const QStringList words = typing_words_split(w->referenceText());
        QVERIFY(words.size() > 80);
        // Put in as typed (the passage holds letters QTest cannot type).
        typingPane(*w)->textCursor().insertText(words.mid(0, 80).join(QLatin1Char(' ')));
        for (const int width : {800, 1024, 1366, 1600, 1920}) {
            w->resize(width, 768);
            QCoreApplication::processEvents();
            for (const char *name : {"referenceTextPane", "typingInputPane"}) {
                auto *pane = child<TypingPaneTextEdit>(*w, name);
                QVERIFY(document_line_count(pane->document()) > 2);
                const QStringList broken = lines_starting_inside_words(pane->document());
                QVERIFY2(broken.isEmpty(),
                         qPrintable(
                             QStringLiteral("%1 at %2 px: %3").arg(name).arg(width).arg(broken.join(", "))));
            }
        }
    }

    void altKeysSwitchWaitsForTheNextTest_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }

    // The Alt Keys switch pressed during a Hindi test leaves the passage and
    // the typed text alone, says that it applies to the next test, and gives
    // the keys back to the typing pane; Reset then shows the passage as the
    // switch asks.
    void altKeysSwitchWaitsForTheNextTest()
    {
        QFETCH(bool, paused);
        auto w = startedMainWindow(QStringLiteral("hindi"));
        enterTypingPage(*w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *altKeys = child<QAbstractButton>(*w, "altKeysSwitch");
        if (altKeys->isChecked())
            altKeys->click(); // as an earlier test may have saved it
        // An exercise with words that only Alt codes type.
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        for (int row = 0; w->referenceText() == MainWindowTestAccess::exerciseText(*w); ++row) {
            QVERIFY2(row < selector->count(), "a shipped Hindi exercise holds an Alt-code word");
            selector->setCurrentIndex(row);
            QTRY_COMPARE(w->exerciseId(), selector->itemData(row).toString());
            QTest::qWait(10);
        }
        const QString passage = w->referenceText();
        const QString typed = typing_words_split(passage).mid(0, 5).join(QLatin1Char(' '));
        typeText(*w, typed);
        w->advanceCountdownOneSecond();
        if (paused)
            QTest::mouseClick(child<QPushButton>(*w, "pauseButton"), Qt::LeftButton);

        QTest::mouseClick(altKeys, Qt::LeftButton);
        QVERIFY(altKeys->isChecked());
        QCOMPARE(w->typedText(), typed);
        QCOMPARE(w->referenceText(), passage);
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), passage);
        QVERIFY(w->testRunning());
        QCOMPARE(w->testPaused(), paused);
        // The note stands beside the switch, clear of both panes' text.
        auto *note = child<QLabel>(*w, "altKeysNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Alt Keys: applies from the next test."));
        const QRect noteArea(note->mapToGlobal(QPoint(0, 0)), note->size());
        for (const char *name : {"referenceTextPane", "typingInputPane"}) {
            auto *pane = child<QWidget>(*w, name);
            QVERIFY(!noteArea.intersects(QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size())));
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(typingPane(*w)));
        if (!paused) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" "));
            QCOMPARE(w->typedText(), typed + QLatin1Char(' '));
            QVERIFY(altKeys->isChecked());
        }

        QTest::mouseClick(child<QPushButton>(*w, "resetButton"), Qt::LeftButton);
        QVERIFY(!note->isVisible());
        QCOMPARE(w->referenceText(), MainWindowTestAccess::exerciseText(*w));
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), w->referenceText());
        QVERIFY(w->typedText().isEmpty());
        // Between tests the switch changes the passage at once.
        QTest::mouseClick(altKeys, Qt::LeftButton);
        QVERIFY(!altKeys->isChecked());
        QCOMPARE(w->referenceText(), passage);
    }

    // Pause clicked with the mouse: Space does not resume the test, and keys
    // typed while paused change nothing and count nothing, but say why they
    // do nothing. Resume gives the keys back to the typing pane.
    void pausedTestKeepsItsKeys()
    {
        auto w = startedMainWindow();
        enterTypingPage(*w);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        typeText(*w, QStringLiteral("Th"));
        auto *pause = child<QPushButton>(*w, "pauseButton");
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(w->testPaused());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus != pause);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_X, Qt::Key_Backspace, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(w->testPaused());
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        QCOMPARE(w->typedText(), QStringLiteral("Th"));
        QCOMPARE(int(w->liveSession().backspace_count), 0);
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(QLatin1String("Resume")));

        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(!w->testPaused());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(typingPane(*w)));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e "));
        QCOMPARE(w->typedText(), QStringLiteral("The "));
    }

    // The editor takes whole minutes (and the item labels); anything else is
    // refused as it is typed, and the student's own duration is what stays
    // in force, is saved and comes back at the next start.
    void timeEditorKeepsTheStudentsDuration()
    {
        TypingUiPreferences custom = typing_ui_preferences_defaults();
        custom.exam_settings_mode = false;
        QVERIFY(typing_ui_preferences_save(custom));
        auto w = startedMainWindow();
        enterTypingPage(*w);
        auto *selector = child<QComboBox>(*w, "timeSelector");
        QLineEdit *editor = selector->lineEdit();
        QVERIFY(editor->validator());
        const auto retype = [&](const QString &text) {
            editor->setFocus();
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, text);
        };
        retype(QStringLiteral("20"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w->testDurationSeconds(), 1200);
        QCOMPARE(typing_ui_preferences_load().time_custom_seconds, 1200);

        // Nothing but digits gets in as they are typed.
        for (const char *refused : {"abc", "7x", "-5", "1.5"}) {
            retype(QString::fromLatin1(refused));
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d*$")).match(editor->text()).hasMatch(),
                     qPrintable(editor->text()));
        }
        retype(QStringLiteral("20"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w->testDurationSeconds(), 1200);
        retype(QString());
        QCOMPARE(w->testDurationSeconds(), 1200);
        const TypingUiPreferences saved = typing_ui_preferences_load();
        QCOMPARE(saved.time_preset, QStringLiteral("custom"));
        QCOMPARE(saved.time_custom_seconds, 1200);

        retype(QStringLiteral("12 Minutes"));
        QCOMPARE(editor->text(), QStringLiteral("12 Minutes"));
        QCOMPARE(w->testDurationSeconds(), 720);
        retype(QStringLiteral("25"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(w->testDurationSeconds(), 1500);
        w.reset();

        auto again = startedMainWindow();
        enterTypingPage(*again);
        QCOMPARE(child<QComboBox>(*again, "timeSelector")->currentText(), QStringLiteral("25"));
        QCOMPARE(again->testDurationSeconds(), 1500);
        QCOMPARE(child<QLabel>(*again, "timer_label")->text(), QStringLiteral("Time: 25:00"));
    }
};

QTEST_MAIN(TestTypingPageRules)
#include "tst_typing_page_rules.moc"
