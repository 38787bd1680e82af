// A whole test through the real main window: an exercise typed with known
// mistakes through key events, finished, evaluated on the worker thread and
// shown on the result dashboard; the figures match keyloom_eval's, one
// history row and one debug-log entry are written. Also: nothing typed, and
// an evaluation that throws; and two tests whose mistakes lead to both drills
// and whose day the My Progress page charts.
#include "app/evaluation_worker.h"
#include "app/main_window.h"
#include "app/result_formatting.h"
#include "app/result_method_views.h"
#include "app/test_finish.h"
#include "app/typing_debug_log.h"
#include "app/typing_pane_text_edit.h"
#include "engine/hybrid_ssot_metrics.h"
#include "engine/records/alignment_display_utils.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "home/my_progress_page.h"
#include "home/progress_chart_widget.h"
#include "home/typing_session_store.h"
#include "learning/line_by_line_drill_widget.h"
#include "learning/mistake_words.h"
#include "learning/practice_drill_dialog.h"
#include "learning/practice_mistakes_dialog.h"
#include "learning/word_by_word_drill_widget.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/test_files.h"
#include "tests/support/widget_lookup.h"

#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A typo, a skipped word, an extra word and a capital slip in the first
// thirty words of the passage.
QString typed_with_mistakes(const QStringList &words)
{
    QStringList typed;
    for (int i = 0; i < 30 && i < words.size(); ++i) {
        QString word = words.at(i);
        if (i == 3 && word.size() > 2) {
            const QChar c = word.at(1);
            word[1] = word.at(2);
            word[2] = c;
        } else if (i == 6) {
            continue;
        } else if (i == 14) {
            word = word.at(0).isUpper() ? word.left(1).toLower() + word.mid(1)
                                        : word.left(1).toUpper() + word.mid(1);
        }
        typed << word;
        if (i == 10)
            typed << (words.at(i) == QLatin1String("and") ? QStringLiteral("the") : QStringLiteral("and"));
    }
    return typed.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

struct Evaluated
{
    QJsonObject metrics;
    QJsonArray rows;
};

Evaluated run_keyloom_eval(const QString &reference, const QString &typed, double minutes,
                           const QString &language)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QString &text) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return file.fileName();
    };
    QProcess eval;
    eval.start(QStringLiteral(KEYLOOM_EVAL_PATH),
               {write("reference.txt", reference), write("typed.txt", typed),
                QString::number(minutes, 'g', 17), QStringLiteral("--language"), language});
    if (!eval.waitForFinished(60000) || eval.exitCode() != 0)
        qFatal("keyloom_eval failed: %s", eval.readAllStandardError().constData());
    const QJsonObject out = QJsonDocument::fromJson(eval.readAllStandardOutput()).object();
    return {out.value("metrics").toObject(), out.value("rows").toArray()};
}

QString sheet_text(QWidget *page)
{
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// Runs the drill's clock out from its own event, so that the "Time's Up!" box
// it opens can be answered.
void run_clock_out(PracticeDrillDialog *drill)
{
    QTimer::singleShot(0, drill, [drill] {
        while (drill->property("timeRemaining").toInt() > 0)
            QMetaObject::invokeMethod(drill, "updateClock");
    });
}

void answer_times_up(QWidget *modal, int *finished)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Time's Up!"));
    ++*finished;
    box->button(QMessageBox::Ok)->click();
}

// Puts what the row names in the history's place in `folder`: junk,
// another program's database (closed, or copied with its log and index while
// open), a history of ours with a page of random bytes, or a link that leads
// nowhere or to itself. False when it could not be made.
bool make_unusable_history(const QString &damage, const QString &folder)
{
    const QString history = folder + QStringLiteral("/typing_sessions.sqlite");
    if (!QDir().mkpath(folder))
        return false;
    if (damage == QLatin1String("junk history"))
        return writeFile(history, QByteArray(3000, 'j'));
    if (damage.endsWith(QLatin1String("link")))
        return QFile::link(damage == QLatin1String("dead link") ? folder + QStringLiteral("/gone/nothing")
                                                                : history,
                           history);
    // Our table, another program's, or a table of our name but other columns, which no row of ours fits.
    QString create = QStringLiteral(
        "CREATE TABLE typing_session ( id INTEGER PRIMARY KEY AUTOINCREMENT, taken_at_utc INTEGER NOT NULL, "
        "taken_date_utc TEXT NOT NULL, duration_sec REAL NOT NULL, language TEXT NOT NULL, mode TEXT NOT "
        "NULL, net_wpm REAL NOT NULL, accuracy_pct REAL NOT NULL)");
    QString insert = QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                                    "language, mode, net_wpm, accuracy_pct) VALUES (%1, '2026-01-02', 60, "
                                    "'English', 'offline', 30, 95)");
    if (damage.startsWith(QLatin1String("foreign"))) {
        create = QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
        insert = QStringLiteral("INSERT INTO notes (text) VALUES ('a note of its own, %1')");
    } else if (damage == QLatin1String("other columns")) {
        create = QStringLiteral("CREATE TABLE typing_session (id INTEGER PRIMARY KEY, taken_date_utc TEXT, "
                                "speed REAL)");
        insert =
            QStringLiteral("INSERT INTO typing_session (taken_date_utc, speed) VALUES ('2026-01-02', %1)");
    }
    const QString made = folder + QStringLiteral("/../made.sqlite");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(made);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        ok = ok && query.exec(create);
        ok = ok && query.exec(QStringLiteral("BEGIN"));
        for (int i = 0; ok && i < 3000; ++i)
            ok = query.exec(insert.arg(i));
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (damage == QLatin1String("foreign wal open")) {
            for (const char *suffix : {"", "-wal", "-shm"})
                ok = ok && writeFile(history + suffix, readFile(made + suffix));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
    if (damage == QLatin1String("foreign wal open"))
        return ok;
    QByteArray bytes = readFile(made);
    if (damage == QLatin1String("damaged page")) {
        QRandomGenerator random(51);
        for (int i = 8192; i < 12288 && i < bytes.size(); ++i)
            bytes[i] = char(random.bounded(256));
    }
    return ok && bytes.size() > 12288 && writeFile(history, bytes);
}

int history_sessions_today()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto days = TypingSessionStore::loadDailyAggregates(today, today);
    return days.isEmpty() ? 0 : days.first().sessionCount;
}

// What the evaluation worker hands back, recorded from inside its run: a spy
// on the worker made after Submit could miss a signal the worker's thread
// already sent. The evaluation itself runs as in the program.
class HandedBack
{
public:
    explicit HandedBack(const QString &language)
    {
        EvaluationWorker::setEvaluatorForTesting([this, language](const std::string &ref,
                                                                  const std::string &typedUtf8, double m,
                                                                  QVariantHash *out, QVariantList *outRows) {
            const TypingEvaluationResult r =
                TypingEngineUI::evaluate(ref, typedUtf8, m, evaluation_language_for(language));
            *out = r.metrics;
            *outRows = r.rows;
            QMutexLocker lock(&m_mutex);
            m_metrics = r.metrics;
            m_rows = r.rows;
            m_minutes = m;
            ++m_count;
        });
    }
    ~HandedBack() { EvaluationWorker::setEvaluatorForTesting({}); }
    HandedBack(const HandedBack &) = delete;
    HandedBack &operator=(const HandedBack &) = delete;

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_count;
    }
    QVariantHash metrics() const
    {
        QMutexLocker lock(&m_mutex);
        return m_metrics;
    }
    QVariantList rows() const
    {
        QMutexLocker lock(&m_mutex);
        return m_rows;
    }
    double minutes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_minutes;
    }

private:
    mutable QMutex m_mutex;
    QVariantHash m_metrics;
    QVariantList m_rows;
    double m_minutes = 0;
    int m_count = 0;
};

} // namespace

class TestFinishTestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    void typeText(MainWindow &w, const QString &text) { typeIntoTypingPane(w, text); }

    void finishAndCompare(const QString &language);

private slots:
    void initTestCase();
    // A finished test adds its history row on the thread pool; a test that
    // left it running would have it land in the next test's counts.
    void cleanup() { QVERIFY(QThreadPool::globalInstance()->waitForDone(10000)); }
    void englishTestEndToEnd() { finishAndCompare(QStringLiteral("english")); }
    void hindiKrutiDevTestEndToEnd() { finishAndCompare(QStringLiteral("hindi")); }
    void hindiPassageHoldsTheKeysTyped();
    void nothingTypedDoesNothing();
    void evaluationThatThrowsShowsScoringError_data();
    void evaluationThatThrowsShowsScoringError();
    void heldKeyWordIsOneWrongWord();
    void historyOutcomeIsSaidOnce_data();
    void historyOutcomeIsSaidOnce();
    void twoTestsDrillsAndProgress();
};

void TestFinishTestEndToEnd::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(use_private_home(m_home.path()));
    QVERIFY(QFile::exists(MainWindow::resource_path(QStringLiteral("exercises/manifest.json"))));
}

void TestFinishTestEndToEnd::finishAndCompare(const QString &language)
{
    // A history of its own, so that today's figures are this test's.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedData); });

    auto w = startedMainWindow(language);
    w->on_dashboard_start_typing_test_requested(QStringLiteral("DSSSB"), QStringLiteral("DSSSB LDC"));
    QTRY_VERIFY(!w->referenceText().isEmpty());
    const QString reference = w->referenceText();
    const QString typed = typed_with_mistakes(typing_words_split(reference));
    typeText(*w, typed);
    QVERIFY(w->testRunning());
    for (int i = 0; i < 45; ++i)
        w->advanceCountdownOneSecond();
    const int sessionsBefore = history_sessions_today();

    QString shownTab;
    QString dsssbSheet;
    QString sscSheet;
    bool seen = false;
    whenModalShows([&](QWidget *modal) {
        seen = true;
        QCOMPARE(modal->objectName(), QStringLiteral("TypingTestResultDashboard"));
        auto *tabs = modal->findChild<QTabWidget *>(QStringLiteral("ResultMethodTabs"));
        shownTab = tabs->tabText(tabs->currentIndex());
        dsssbSheet = sheet_text(tabs->widget(2));
        tabs->setCurrentIndex(0); // the SSC sheet, built as its tab opens
        sscSheet = sheet_text(tabs->widget(0));
    });
    // What the worker hands back is kept for the comparison below.
    QVariantHash result;
    QVariantList rows;
    {
        const HandedBack handedBack(language);
        child<QPushButton>(*w, "submitButton")->click();
        QVERIFY(w->findChild<EvaluationWorker *>());
        QTRY_VERIFY_WITH_TIMEOUT(seen, 30000);
        QCOMPARE(handedBack.minutes(), 0.75);
        result = handedBack.metrics();
        rows = handedBack.rows();
    }

    // The same reference, typed text and minutes through keyloom_eval.
    const Evaluated expected = run_keyloom_eval(reference, typed, 45.0 / 60.0, language);
    QCOMPARE(result.size(), expected.metrics.size());
    for (auto it = expected.metrics.constBegin(); it != expected.metrics.constEnd(); ++it)
        QVERIFY2(qFuzzyCompare(1.0 + result.value(it.key()).toDouble(), 1.0 + it.value().toDouble()),
                 qPrintable(it.key()));
    QCOMPARE(rows.size(), expected.rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        const QJsonObject want = expected.rows.at(i).toObject();
        for (const char *key : {"reference_word", "typed_word", "error_type", "penalty_tier"})
            QCOMPARE(row.value(key).toString(), want.value(key).toString());
    }
    QVERIFY(result.value("Total_Error_Keystrokes").toDouble() > 0);

    // The dashboard opened on the exam's tab with the engine's figures.
    QCOMPARE(shownTab, QStringLiteral("DSSSB"));
    const QString canonicalTyped = typing_join_words(typing_words_split(typed));
    const Method3ResultView view = build_method3_result_view(extract_hybrid_ssot(rows, canonicalTyped), 45);
    QVERIFY2(
        dsssbSheet.contains(result_text_unbroken_html(
            QStringLiteral("%1 (%2 / %3)")
                .arg(format_result_metric_value(view.net_wpm), format_result_metric_value(view.net_words),
                     format_result_metric_value(view.time_minutes)))),
        qPrintable(dsssbSheet));
    QVERIFY(
        dsssbSheet.contains(QStringLiteral("Errors=</span> <span style='font-size:11pt; color:#2C3E50;'>%1<")
                                .arg(format_result_int(view.total_errors))));

    // Closing the dashboard resets the page; the history and the log got the test.
    QTRY_VERIFY(w->typedText().isEmpty());
    QVERIFY(child<TypingPaneTextEdit>(*w, "typingInputPane")->isEnabled());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(history_sessions_today(), sessionsBefore + 1);
    // The history keeps the SSC sheet's net speed and accuracy, as shown.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const TypingDailyAggregate day = TypingSessionStore::loadDailyAggregates(today, today).value(0);
    QCOMPARE(day.sessionCount, 1);
    QVERIFY2(sscSheet.contains(format_result_metric_value(day.avgNetWpm) + QStringLiteral(" (")) &&
                 sscSheet.contains(format_result_metric_value(day.avgAccuracy) + QStringLiteral("% (")),
             qPrintable(QStringLiteral("%1 %2\n%3").arg(day.avgNetWpm).arg(day.avgAccuracy).arg(sscSheet)));
    QFile log(
        typing_debug_logs_dir_path() +
        QStringLiteral("/DebugLog_%1.txt").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("[Raw Input]: ") + typed + QLatin1Char('\n')));
}

// A shipped Hindi passage holds प्र as the keys "iz", so with the Alt Keys
// switch off its प्र words stay in the passage: a student who types them so is
// charged nothing, nor one who types प्र with its Alt-code glyph "ç".
void TestFinishTestEndToEnd::hindiPassageHoldsTheKeysTyped()
{
    auto w = startedMainWindow(QStringLiteral("hindi"));
    w->on_dashboard_start_typing_test_requested(QStringLiteral("DSSSB"), QStringLiteral("DSSSB LDC"));
    QTRY_VERIFY(!w->referenceText().isEmpty());
    QVERIFY(!child<QAbstractButton>(*w, "altKeysSwitch")->isChecked());
    const QStringList words = typing_words_split(w->referenceText());
    QList<int> withPra;
    for (int i = 0; i < words.size() && withPra.size() < 2; ++i) {
        if (words.at(i).contains(QLatin1String("iz")))
            withPra << i;
    }
    QVERIFY2(withPra.size() == 2, "no two words with प्र typed as iz in the passage on show");
    QStringList typedWords = words.mid(0, withPra.at(1) + 1);
    typedWords.last().replace(typedWords.last().indexOf(QLatin1String("iz")), 2, QStringLiteral("\u00E7"));
    auto *pane = child<TypingPaneTextEdit>(*w, "typingInputPane");
    pane->setFocus();
    for (const QChar c : typedWords.join(QLatin1Char(' ')) + QLatin1Char(' ')) {
        if (c.unicode() > 0x7F) // the character an Alt code gives, as a key event's text
            QTest::sendKeyEvent(QTest::Click, pane, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClicks(pane, QString(c));
    }

    bool seen = false;
    whenModalShows([&seen](QWidget *) { seen = true; });
    const HandedBack evaluated(QStringLiteral("hindi"));
    child<QPushButton>(*w, "submitButton")->click();
    QVERIFY(w->findChild<EvaluationWorker *>());
    QTRY_VERIFY_WITH_TIMEOUT(seen, 30000);
    QCOMPARE(evaluated.count(), 1);
    const QVariantList rows = evaluated.rows();
    const auto correct = [&rows](const QString &word) {
        for (const QVariant &row : rows) {
            QString reference, typedWord, type;
            if (extract_detailed_alignment_row(row, &reference, &typedWord, &type) && reference == word)
                return normalize_alignment_error_type(type) == QLatin1String("correct");
        }
        return false;
    };
    for (const int i : withPra)
        QVERIFY2(correct(words.at(i)), qPrintable(typedWords.at(i)));
    QCOMPARE(mistakeWordsFromRows(rows).words, QStringList());
}

void TestFinishTestEndToEnd::nothingTypedDoesNothing()
{
    auto w = startedMainWindow(QStringLiteral("english"));
    typeText(*w, QStringLiteral("   "));
    const int sessionsBefore = history_sessions_today();
    child<QPushButton>(*w, "submitButton")->click();
    QVERIFY(!w->findChild<EvaluationWorker *>());
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(child<TypingPaneTextEdit>(*w, "typingInputPane")->isEnabled());
    QVERIFY(child<QPushButton>(*w, "submitButton")->isEnabled());
    QCOMPARE(history_sessions_today(), sessionsBefore);
}

void TestFinishTestEndToEnd::evaluationThatThrowsShowsScoringError_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("engine failure") << false;
    QTest::newRow("input the engine refuses") << true;
}

// A failure inside the evaluation may pass: the student is asked to try
// again. Input the engine refuses (more words than it aligns) would be
// refused again: the engine's own reason is shown instead.
void TestFinishTestEndToEnd::evaluationThatThrowsShowsScoringError()
{
    QFETCH(bool, refused);
    if (!refused)
        EvaluationWorker::setEvaluatorForTesting(
            [](const std::string &, const std::string &, double, QVariantHash *, QVariantList *) {
                throw std::runtime_error("engine failure");
            });
    auto w = startedMainWindow(QStringLiteral("english"));
    QString typed = typing_words_split(w->referenceText()).mid(0, 5).join(QLatin1Char(' '));
    for (int i = 0; refused && i < 12001; ++i)
        typed += QStringLiteral(" a");
    child<TypingPaneTextEdit>(*w, "typingInputPane")->insertPlainText(typed);
    const int sessionsBefore = history_sessions_today();

    QString title;
    QString text;
    bool seen = false;
    whenModalShows([&](QWidget *modal) {
        seen = true;
        title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text = box->text();
    });
    child<QPushButton>(*w, "submitButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    EvaluationWorker::setEvaluatorForTesting({});
    QCOMPARE(title, QStringLiteral("Scoring Error"));
    QCOMPARE(text,
             refused ? QStringLiteral("The typed text is too long to evaluate: 12006 words (at most 12000).")
                     : QStringLiteral("Could not compute typing results. Please try again."));
    // The text stays and the student can submit again.
    QTRY_VERIFY(child<QPushButton>(*w, "submitButton")->isEnabled());
    QVERIFY(child<TypingPaneTextEdit>(*w, "typingInputPane")->isEnabled());
    QCOMPARE(w->typedText(), typed);
    QCOMPARE(history_sessions_today(), sessionsBefore);
    if (refused)
        return;

    bool dashboard = false;
    whenModalShows([&dashboard](QWidget *modal) {
        dashboard = true;
        QCOMPARE(modal->objectName(), QStringLiteral("TypingTestResultDashboard"));
    });
    child<QPushButton>(*w, "submitButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(dashboard, 30000);
}

// A key held down makes one word of thousands of letters: the test is
// scored, that word as one wrong word (cut where the engine stops aligning),
// and the result reaches the dashboard, the history and the day's log.
void TestFinishTestEndToEnd::heldKeyWordIsOneWrongWord()
{
    auto w = startedMainWindow(QStringLiteral("english"));
    const QStringList words = typing_words_split(w->referenceText());
    const QString start = words.mid(0, 5).join(QLatin1Char(' ')) + QLatin1Char(' ');
    child<TypingPaneTextEdit>(*w, "typingInputPane")
        ->insertPlainText(start + QString(5000, QLatin1Char('k')) + QLatin1Char(' ') + words.at(6));
    const int sessionsBefore = history_sessions_today();
    QString seen;
    whenModalShows([&](QWidget *modal) {
        seen = modal->objectName();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    child<QPushButton>(*w, "submitButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 30000);
    QCOMPARE(seen, QStringLiteral("TypingTestResultDashboard"));
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(history_sessions_today(), sessionsBefore + 1);
    QFile log(
        typing_debug_logs_dir_path() +
        QStringLiteral("/DebugLog_%1.txt").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("[Evaluated Text]: ") + start + QString(4097, QLatin1Char('k')) +
                          QLatin1Char('[') + words.at(5) + QStringLiteral("] ") + words.at(6) +
                          QLatin1Char('\n')));
}

void TestFinishTestEndToEnd::historyOutcomeIsSaidOnce_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("firstMessage"); // title, then a piece of the text
    QTest::addColumn<int>("messages");             // after both tests
    QTest::addColumn<int>("storedRows");           // in the history after both tests
    QTest::newRow("a file where the history's folder belongs")
        << "blocked folder" << QStringList{"History Not Saved", "could not be added to your typing history"}
        << 2 << -1;
    QTest::newRow("a history that is not a database")
        << "junk history" << QStringList{"History Started Afresh", "typing_sessions.sqlite.corrupt.bak"} << 1
        << 2;
    QTest::newRow("another program's database in write-ahead-log mode")
        << "foreign wal" << QStringList{"History Started Afresh", "another program's database"} << 1 << 2;
    QTest::newRow("the same, copied with its log while open")
        << "foreign wal open" << QStringList{"History Started Afresh", "another program's database"} << 1
        << 2;
    QTest::newRow("a typing_session table of other columns")
        << "other columns" << QStringList{"History Started Afresh", "a history table of another layout"} << 1
        << 2;
    QTest::newRow("a history of ours with a damaged page")
        << "damaged page" << QStringList{"History Started Afresh", "could not be read"} << 1 << 2;
    QTest::newRow("a link that leads nowhere")
        << "dead link" << QStringList{"History Started Afresh", "a link that leads to no file"} << 1 << 2;
    QTest::newRow("a link to itself")
        << "looping link" << QStringList{"History Started Afresh", "a link that leads to no file"} << 1 << 2;
}

// What became of a result's history row is said once: a result the history
// cannot take is not lost without a word, and a history that could not be
// used is moved aside, with one message, for a fresh one that keeps this
// result and the next (which says nothing).
void TestFinishTestEndToEnd::historyOutcomeIsSaidOnce()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, firstMessage);
    QFETCH(int, messages);
    QFETCH(int, storedRows);
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedData); });
    if (damage == "blocked folder") {
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("Keyloom"))));
        QFile blocker(data.filePath(QStringLiteral("Keyloom/progress")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(make_unusable_history(damage, data.filePath(QStringLiteral("Keyloom/progress"))));
    }
    const QString history = data.filePath(QStringLiteral("Keyloom/progress/typing_sessions.sqlite"));
    QMap<QString, QByteArray> found; // what stood in the history's place: its files and their bytes
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (QFileInfo(history + suffix).isFile() && !QFileInfo(history + suffix).isSymLink())
            found.insert(QString::fromLatin1(suffix), readFile(history + suffix));
    }

    auto w = startedMainWindow(QStringLiteral("english"));
    QStringList said;
    bool dashboardClosed = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            said << box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (modal && modal->objectName() == QLatin1String("TypingTestResultDashboard") &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0) {
            qobject_cast<QDialog *>(modal)->reject();
            dashboardClosed = true;
        }
    });
    answer.start(10);
    for (const int saidAfter : {1, messages}) {
        QTRY_VERIFY(!w->referenceText().isEmpty());
        QTRY_VERIFY(w->typedText().isEmpty());
        typeText(*w,
                 typing_words_split(w->referenceText()).mid(0, 12).join(QLatin1Char(' ')) + QLatin1Char(' '));
        dashboardClosed = false;
        child<QPushButton>(*w, "submitButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(dashboardClosed && said.size() == saidAfter, 30000);
        QTest::qWait(50);
        QCOMPARE(said.size(), saidAfter);
    }
    QCOMPARE(said.first().section(QLatin1Char('|'), 0, 0), firstMessage.at(0));
    QVERIFY2(said.first().contains(firstMessage.at(1)), qPrintable(said.first()));
    QCOMPARE(said.last(), said.first());
    if (storedRows >= 0) {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCOMPARE(history_sessions_today(), storedRows);
    }
    // What stood there was moved aside byte for byte, never written, SQLite's
    // files beside it under its new name.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        QCOMPARE(readFile(history + QStringLiteral(".corrupt.bak") + it.key()), it.value());
}

// Two finished tests on one day: the mistakes of each lead from the dashboard
// to a drill that runs to its end (the word wheel, then the line ticker), and
// the My Progress page then charts one day with the means of both tests.
void TestFinishTestEndToEnd::twoTestsDrillsAndProgress()
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QTemporaryDir history;
    qputenv("XDG_DATA_HOME", history.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedData); });

    auto w = startedMainWindow(QStringLiteral("english"));
    QList<TypingSessionHistoryRow> expected;
    int drillsFinished = 0;
    for (const bool wheel : {true, false}) {
        w->on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QStringLiteral("SSC CGL"));
        QTRY_VERIFY(!w->referenceText().isEmpty());
        QTRY_VERIFY(w->typedText().isEmpty());
        const QStringList words = typing_words_split(w->referenceText());
        // The second test: twelve words, the last one misspelt.
        const QString typed = wheel ? typed_with_mistakes(words)
                                    : words.mid(0, 12).join(QLatin1Char(' ')) + QStringLiteral("x ");
        typeText(*w, typed);
        for (int i = 0; i < 45; ++i)
            w->advanceCountdownOneSecond();

        QStringList drilledWords;
        whenModalShows([&](QWidget *dashboard) {
            QCOMPARE(dashboard->objectName(), QStringLiteral("TypingTestResultDashboard"));
            // The choice, then the drill, then its end, answered while the
            // practice button's flow runs; the dashboard closes after it.
            ModalAnswerer practice(
                {[&](QWidget *m) {
                     auto *choice = qobject_cast<PracticeMistakesDialog *>(m);
                     QVERIFY(choice);
                     choice->findChildren<QPushButton *>("DrillStyleCard").at(wheel ? 1 : 0)->click();
                     choice->findChild<QPushButton *>("PrimaryAction")->click();
                 },
                 [&](QWidget *m) {
                     auto *drill = qobject_cast<PracticeDrillDialog *>(m);
                     QVERIFY(drill);
                     if (auto *wheelDrill = qobject_cast<WordByWordDrillWidget *>(drill->drill())) {
                         drilledWords << wheelDrill->wordList().first();
                         QTest::keyClicks(wheelDrill, wheelDrill->wordList().first());
                         QTest::keyClick(wheelDrill, Qt::Key_Space);
                         if (!wheelDrill->isAnimating())
                             drilledWords << QStringLiteral("(no advance)");
                     } else if (auto *line = qobject_cast<LineByLineDrillWidget *>(drill->drill())) {
                         drilledWords << line->text().section(QLatin1Char(' '), 0, 0);
                         QTest::keyClicks(line, line->text().left(3));
                         if (line->position() != 3)
                             drilledWords << QStringLiteral("(no progress)");
                     }
                     run_clock_out(drill);
                 },
                 [&](QWidget *m) { answer_times_up(m, &drillsFinished); }});
            practice.passOver(dashboard);
            dashboard->findChild<QPushButton *>(QStringLiteral("PracticeMistakesBtn"))->click();
        });
        const HandedBack evaluated(QStringLiteral("english"));
        child<QPushButton>(*w, "submitButton")->click();
        QVERIFY(w->findChild<EvaluationWorker *>());
        QTRY_COMPARE_WITH_TIMEOUT(drillsFinished, wheel ? 1 : 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
        QTRY_VERIFY(w->typedText().isEmpty());
        QCOMPARE(evaluated.count(), 1);
        QCOMPARE(drilledWords.size(), 1);
        const QVariantList rows = evaluated.rows();
        QVERIFY(!mistakeWordsFromRows(rows).words.isEmpty());
        expected << build_typing_session_history_row(QDateTime::currentDateTimeUtc(),
                                                     finished_test_metrics(rows, typed, "english"), 45,
                                                     QStringLiteral("english"), false);
    }
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));

    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(applied.wait(30000));
    const auto &days = page.chartWidget()->points();
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.at(0).sessionCount, 2);
    QVERIFY(qFuzzyCompare(days.at(0).avgNetWpm, (expected.at(0).netWpm + expected.at(1).netWpm) / 2));
    QVERIFY(
        qFuzzyCompare(days.at(0).avgAccuracy, (expected.at(0).accuracyPct + expected.at(1).accuracyPct) / 2));
    QVERIFY(expected.at(0).netWpm != expected.at(1).netWpm);
}

QTEST_MAIN(TestFinishTestEndToEnd)
#include "tst_finish_test_end_to_end.moc"
