// An online live test through the real main window against the local HTTPS
// service: a student (at first with no profile) enters his name from the home
// screen, picks an exam and an exercise from the service's list, types the
// passage and finishes; the result dashboard's exit gate submits the result
// with the figures of the exam's result method, and the leaderboard shows the
// rank the service gave after the upload.
#include "app/evaluation_worker.h"
#include "app/main_window.h"
#include "app/online_result_exit_gate.h"
#include "app/result_method_views.h"
#include "app/typing_pane_text_edit.h"
#include "engine/hybrid_ssot_metrics.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/exercise_catalog.h"
#include "home/dashboard_widget.h"
#include "online/exam_details_widget.h"
#include "online/online_profile_store.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/widget_lookup.h"

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

QDialog *visible_top_level(const char *objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    return nullptr;
}

// The four upload figures of a result method as its result sheet shows them.
struct SheetFigures
{
    double net = 0, gross = 0, accuracy = 0, marks = 0;
};

SheetFigures sheet_figures(const QString &method, const HybridSsotMetrics &metrics, double elapsed)
{
    if (method == QLatin1String("method5")) {
        const Method5ResultView v = build_method5_result_view(metrics, elapsed, false);
        return {v.net_wpm, v.gross_wpm, v.accuracy_percent, double(v.marks_out_of_25)};
    }
    if (method != QLatin1String("method1"))
        qFatal("no sheet figures for %s", qPrintable(method));
    const Method1ResultView v = build_method1_result_view(metrics, elapsed);
    return {v.net_speed_wpm, v.gross_speed_wpm, v.accuracy, 0};
}

// The requests of the result chain: the online page refreshes its exercise
// list whenever it shows, which may fall between them.
QList<TestHttpRequest> chain_requests(const QList<TestHttpRequest> &requests)
{
    QList<TestHttpRequest> chain;
    for (const TestHttpRequest &request : requests)
        if (!request.path.contains("/exercises"))
            chain << request;
    return chain;
}

QStringList paths_of(const QList<TestHttpRequest> &requests)
{
    QStringList list;
    for (const TestHttpRequest &request : requests)
        list << QString::fromLatin1(request.method + ' ' + request.path);
    return list;
}

} // namespace

class TestOnlineLiveTestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    TestCertificates m_certificates;
    std::unique_ptr<TestHttpsServer> m_server;
    bool m_uploaded = false;
    QByteArray m_exam;
    QByteArray m_syncRefusal; // a 403 body for the student check, when set

    // Every sync gets a token; every list names two catalog exercises by
    // reference id; the rank is 9 before the upload and 4 after it.
    TestHttpReply serve(const TestHttpRequest &request)
    {
        if (request.path.endsWith("/students/sync") && !m_syncRefusal.isEmpty())
            return TestHttpReply::json(m_syncRefusal, 403);
        if (request.path.endsWith("/students/sync"))
            return TestHttpReply::json(R"({"token":"t1","student":{"roll_number":"R-77"}})");
        if (request.path.endsWith("/exercises"))
            return TestHttpReply::json(R"({"data":{"exercises":[
                {"title":"Day 1","id":11,"reference_id":"en_001","content":"x"},
                {"title":"Day 2","id":12,"reference_id":"en_002","content":"y"}]}})");
        if (request.path.endsWith("/results/upload")) {
            m_uploaded = true;
            return TestHttpReply::json(R"({"ok":true})", 201);
        }
        if (request.path.endsWith("/rankings/daily")) {
            const QByteArray rank = m_uploaded ? "4" : "9";
            return TestHttpReply::json(
                R"({"data":{"exam_name":")" + m_exam + R"(","student":{"rank":)" + rank +
                R"(,"name":"Asha Verma","net_speed":30,"accuracy":95,"has_completed_test":true},)"
                R"("top_performers":[{"rank":1,"name":"Top","net_speed":50,"accuracy":99}]}})");
        }
        return TestHttpReply::json("{}", 404);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
        m_server = startOnlineTestService(m_certificates);
        QVERIFY(m_server);
        m_server->setHandler([this](const TestHttpRequest &request) { return serve(request); });
        set_online_result_exit_gate_unlock_delay_ms_for_testing(200);
    }

    // Rows run in order: the first student has no profile yet. Each exam
    // uploads the figures of its own result sheet (Delhi Police method 5,
    // SSC method 1), whatever else the engine's result hash holds.
    void liveTestFromTheHomeScreen_data()
    {
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("firstStudent");
        QTest::newRow("Delhi Police, first student")
            << QStringLiteral("Delhi Police") << QStringLiteral("DP HCM") << QStringLiteral("method5")
            << true;
        QTest::newRow("SSC CGL") << QStringLiteral("SSC CGL") << QStringLiteral("SSC")
                                 << QStringLiteral("method1") << false;
    }

    void liveTestFromTheHomeScreen()
    {
        QFETCH(QString, exam);
        QFETCH(QString, tab);
        QFETCH(QString, method);
        QFETCH(bool, firstStudent);
        m_exam = exam.toUtf8();
        m_uploaded = false;
        QCOMPARE(onlineProfileExists(), !firstStudent);
        const auto window = startedMainWindow();
        MainWindow &w = *window;

        // No profile: the name dialog comes first.
        bool named = !firstStudent;
        if (firstStudent)
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(visible_top_level("onlineProfileDialog"));
                QDialog *dialog = visible_top_level("onlineProfileDialog");
                const QList<QLineEdit *> inputs =
                    dialog->findChildren<QLineEdit *>(QStringLiteral("onlineProfileInput"));
                QVERIFY(!inputs.isEmpty());
                QTest::keyClicks(inputs.first(), QStringLiteral("Asha Verma"));
                auto *save = child<QPushButton>(*dialog, "onlineProfileSaveBtn");
                QVERIFY(save->isEnabled());
                save->click();
                named = true;
            });
        child<QPushButton>(*w.dashboardPage(), "sidebarRankingBtn")->click();
        QVERIFY(named);
        QVERIFY(onlineProfileExists());
        QTRY_VERIFY_WITH_TIMEOUT(w.onlineLiveModuleActive(), 15000);
        QCOMPARE(w.pageStack()->currentWidget(), static_cast<QWidget *>(w.examDetailsPage()));

        // The exam and an exercise from the service's list.
        ExamDetailsWidget *page = w.examDetailsPage();
        auto *examCombo = child<QComboBox>(*page, "examDetailsOnlineExamCombo");
        auto *exercise = child<QComboBox>(*page, "examDetailsOnlineExerciseCombo");
        examCombo->setCurrentText(exam);
        QCOMPARE(examCombo->currentText(), exam);
        QTRY_VERIFY_WITH_TIMEOUT(exercise->isEnabled() && exercise->count() == 2, 15000);
        exercise->setCurrentIndex(1);
        QCOMPARE(exercise->currentText(), QStringLiteral("Day 2"));
        QPushButton *start = nullptr;
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("examDetailsStartButton")))
            if (b->text() == QLatin1String("Start Live Test"))
                start = b;
        QVERIFY(start);
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.pageStack()->currentWidget(), w.typingPage(), 15000);
        QCOMPARE(w.exerciseId(), QStringLiteral("en_002"));
        QCOMPARE(w.resultMethodTab(), tab);
        // The online layout: the countdown and the student in the right column.
        auto *rightPanel = child<QWidget>(w, "rightSidePanel");
        QCOMPARE(child<QLabel>(w, "timer_label")->parentWidget(), rightPanel);
        auto *profilePanel = child<QWidget>(*rightPanel, "typingOnlineLiveProfilePanel");
        QVERIFY(profilePanel->isVisible());
        QCOMPARE(child<QLabel>(*profilePanel, "sidebarStudentName")->text(),
                 QStringLiteral("Name: Asha Verma"));
        OnlineStudentProfile stored;
        QVERIFY(onlineProfileLoad(&stored));
        QCOMPARE(child<QLabel>(*profilePanel, "sidebarRankLine")->text(), "Roll No: " + stored.roll_number);
        // The passage of the chosen exercise, not the one shown before it.
        ExerciseCatalog catalog;
        QVERIFY(catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), m_home.path()));
        const QString opening =
            QStringList(typing_words_split(*catalog.loadContent(QStringLiteral("en_002"))).mid(0, 4))
                .join(QLatin1Char(' '));
        QTRY_VERIFY(w.referenceText().simplified().startsWith(opening));

        // Type the first twenty words for a minute, one misspelt and one left
        // out, so that each method's mistake rules count.
        QStringList words = typing_words_split(w.referenceText()).mid(0, 20);
        words[3] += QLatin1String("x");
        words.removeAt(7);
        const QString typed = words.join(QLatin1Char(' ')) + QLatin1Char(' ');
        auto *pane = child<TypingPaneTextEdit>(w, "typingInputPane");
        pane->setFocus();
        QTest::keyClicks(pane, typed);
        QVERIFY(w.testRunning());
        for (int i = 0; i < 60; ++i)
            w.advanceCountdownOneSecond();

        QMutex mutex;
        QVariantList rows;
        double evaluatedMinutes = 0;
        EvaluationWorker::setEvaluatorForTesting([&](const std::string &ref, const std::string &typedUtf8,
                                                     double m, QVariantHash *out, QVariantList *outRows) {
            const TypingEvaluationResult r =
                TypingEngineUI::evaluate(ref, typedUtf8, m, EvaluationLanguage::English);
            *out = r.metrics;
            *outRows = r.rows;
            QMutexLocker lock(&mutex);
            rows = r.rows;
            evaluatedMinutes = m;
        });
        const int requestsBeforeSubmit = m_server->requests().size();
        // Polled from its own timer, so that it also runs inside the
        // dashboard's modal loop.
        bool submitted = false;
        QTimer poller;
        poller.setInterval(10);
        connect(&poller, &QTimer::timeout, [&] {
            QDialog *dashboard = visible_top_level("TypingTestResultDashboard");
            auto *gate =
                dashboard
                    ? dashboard->findChild<OnlineResultExitGate *>(QStringLiteral("onlineResultExitGate"))
                    : nullptr;
            if (!gate || !gate->isVisible() || submitted)
                return;
            submitted = true;
            QVERIFY(!dashboard->close()); // held until the result is submitted
            QTest::mouseClick(gate->gate_submit_button, Qt::LeftButton);
        });
        poller.start();
        child<QPushButton>(w, "submitButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(submitted, 30000);
        // The gate unlocks, the dashboard closes and the online page returns.
        QTRY_VERIFY_WITH_TIMEOUT(!visible_top_level("TypingTestResultDashboard"), 30000);
        EvaluationWorker::setEvaluatorForTesting({});
        QTRY_COMPARE_WITH_TIMEOUT(w.pageStack()->currentWidget(), static_cast<QWidget *>(page), 15000);
        QCOMPARE(child<QLabel>(w, "timer_label")->parentWidget(), rightPanel); // still online

        // sync, upload, ranking, in that order. The page's own ranking
        // refreshes (a request still on its way from before Submit, or the
        // page shown again) may fall anywhere among them, so the order is
        // read around the one upload.
        const QString sync = QStringLiteral("POST /api/v1/students/sync");
        const QString upload = QStringLiteral("POST /api/v1/results/upload");
        const QString ranking = QStringLiteral("GET /api/v1/rankings/daily");
        const auto afterSubmit = [&] {
            return chain_requests(m_server->requests().mid(requestsBeforeSubmit));
        };
        const auto rankedAfterUpload = [&] {
            const QStringList paths = paths_of(afterSubmit());
            const int at = paths.indexOf(upload);
            return at >= 0 && paths.mid(at + 1).contains(ranking);
        };
        QTRY_VERIFY_WITH_TIMEOUT(rankedAfterUpload(), 15000);
        const QList<TestHttpRequest> after = afterSubmit();
        const QStringList paths = paths_of(after);
        const int uploadAt = paths.indexOf(upload);
        QVERIFY2(uploadAt > 0 && paths.lastIndexOf(upload) == uploadAt, qPrintable(paths.join(", ")));
        QVERIFY2(paths.mid(0, uploadAt).contains(sync), qPrintable(paths.join(", ")));
        QVERIFY2(paths.mid(uploadAt + 1).contains(ranking), qPrintable(paths.join(", ")));

        // The upload carries the figures of the exam's result sheet, for the
        // seconds the countdown used (a real tick may add one to the sixty).
        QMutexLocker lock(&mutex);
        const QString canonicalTyped = typing_join_words(typing_words_split(typed));
        const SheetFigures sheet =
            sheet_figures(method, extract_hybrid_ssot(rows, canonicalTyped), evaluatedMinutes * 60);
        const QJsonObject body = QJsonDocument::fromJson(after.at(uploadAt).body).object();
        QCOMPARE(body.value("test_series_code").toString(), exam);
        QCOMPARE(body.value("scoring_method").toString(), method);
        QCOMPARE(body.value("net_speed").toDouble(), sheet.net);
        QCOMPARE(body.value("gross_speed").toDouble(), sheet.gross);
        QCOMPARE(body.value("accuracy").toDouble(), sheet.accuracy);
        QCOMPARE(body.value("marks").toDouble(), sheet.marks);
        QVERIFY(sheet.net > 0);

        // The leaderboard shows the rank served after the upload.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(*page, "examDetailsOnlineProfileRank")->text(),
                                  QStringLiteral("Current Rank: #4"), 15000);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The service refuses the student: its words are shown as they came,
    // never read as markup.
    void refusalIsShownAsPlainText()
    {
        m_syncRefusal = "<b>Account</b> disabled";
        auto clear = qScopeGuard([this] { m_syncRefusal.clear(); });
        QVERIFY(onlineProfileExists());
        const auto window = startedMainWindow();
        MainWindow &w = *window;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        ModalAnswerer answerer({[&](QWidget *modal) {
                                   if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                                       text = box->text();
                                       format = box->textFormat();
                                       box->done(0);
                                   }
                               }},
                               ModalAnswerer::RepeatLast);
        QVERIFY(QMetaObject::invokeMethod(&w, "on_dashboard_online_live_tests_requested"));
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 15000);
        QCOMPARE(text, QStringLiteral("HTTP 403: <b>Account</b> disabled"));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(!w.onlineLiveModuleActive());
    }
};

QTEST_MAIN(TestOnlineLiveTestEndToEnd)
#include "tst_online_live_test_end_to_end.moc"
