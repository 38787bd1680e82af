// An online live test through the real main window against the local HTTPS
// service: a student with no profile enters his name from the home screen,
// picks an exam and an exercise from the service's list, types the passage and
// finishes; the result dashboard's exit gate submits the result, and the
// leaderboard shows the rank the service gave after the upload.
#include "app/evaluation_worker.h"
#include "app/main_window.h"
#include "app/online_result_exit_gate.h"
#include "app/result_method_views.h"
#include "app/runtime_profile.h"
#include "app/typing_pane_text_edit.h"
#include "engine/hybrid_ssot_metrics.h"
#include "engine/text/typing_token_utils.h"
#include "engine/typing_engine_ui.h"
#include "foundation/ssl_trust.h"
#include "home/dashboard_widget.h"
#include "online/exam_details_widget.h"
#include "online/online_identity.h"
#include "online/online_profile_store.h"
#include "online/online_service_config.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"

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

template <typename T> T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

TestHttpReply json(const QByteArray &body, int status = 200)
{
    TestHttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

QDialog *visible_top_level(const char *objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    return nullptr;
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

    // Every sync gets a token; every list names two catalog exercises by
    // reference id; the rank is 9 before the upload and 4 after it.
    TestHttpReply serve(const TestHttpRequest &request)
    {
        if (request.path.endsWith("/students/sync"))
            return json(R"({"token":"t1","student":{"roll_number":"R-77"}})");
        if (request.path.endsWith("/exercises"))
            return json(R"({"data":{"exercises":[
                {"title":"Day 1","id":11,"reference_id":"en_001","content":"x"},
                {"title":"Day 2","id":12,"reference_id":"en_002","content":"y"}]}})");
        if (request.path.endsWith("/results/upload")) {
            m_uploaded = true;
            return json(R"({"ok":true})", 201);
        }
        if (request.path.endsWith("/rankings/daily")) {
            const QByteArray rank = m_uploaded ? "4" : "9";
            return json(R"({"data":{"exam_name":"Delhi Police","student":{"rank":)" + rank +
                        R"(,"name":"Asha Verma","net_speed":30,"accuracy":95,"has_completed_test":true},)"
                        R"("top_performers":[{"rank":1,"name":"Top","net_speed":50,"accuracy":99}]}})");
        }
        return json("{}", 404);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        for (const char *name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = m_home.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(dir));
            qputenv(name, dir.toUtf8());
        }
        qunsetenv("KEYLOOM_PORTABLE");
        qputenv("KEYLOOM_INSTALLED", "1");
        m_certificates = keyloom_shared_test_certificates();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
        keyloomConfigureOsIndependentSsl();
        OnlineMachineIdentitySource source;
        source.machineUniqueId = [] { return QByteArray("abc"); };
        onlineSetMachineIdentitySource(source);
        m_server = std::make_unique<TestHttpsServer>(m_certificates);
        QVERIFY(m_server->listenLocally());
        m_server->setHandler([this](const TestHttpRequest &request) { return serve(request); });
        QVERIFY(onlineSetApiBaseUrlForTesting(m_server->url(QStringLiteral("/api/v1")).toEncoded()));
        set_online_result_exit_gate_unlock_delay_ms_for_testing(200);
    }

    void liveTestFromTheHomeScreen()
    {
        QVERIFY(!onlineProfileExists());
        MainWindow w(QStringLiteral("english"), runtime_profile_for_processors(4));
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.startupReady(); }, 5000));

        // No profile: the name dialog comes first.
        bool named = false;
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
        auto *exam = child<QComboBox>(*page, "examDetailsOnlineExamCombo");
        auto *exercise = child<QComboBox>(*page, "examDetailsOnlineExerciseCombo");
        exam->setCurrentText(QStringLiteral("Delhi Police"));
        QCOMPARE(exam->currentText(), QStringLiteral("Delhi Police"));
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
        QCOMPARE(w.resultMethodTab(), QStringLiteral("DP HCM"));
        QTRY_VERIFY(!w.referenceText().isEmpty());

        // Type the first twenty words for a minute.
        const QStringList words = typing_words_split(w.referenceText());
        const QString typed = QStringList(words.mid(0, 20)).join(QLatin1Char(' ')) + QLatin1Char(' ');
        auto *pane = child<TypingPaneTextEdit>(w, "typingInputPane");
        pane->setFocus();
        QTest::keyClicks(pane, typed);
        QVERIFY(w.testRunning());
        for (int i = 0; i < 60; ++i)
            w.advanceCountdownOneSecond();

        QMutex mutex;
        QVariantList rows;
        EvaluationWorker::setEvaluatorForTesting([&](const std::string &ref, const std::string &typedUtf8,
                                                     double m, QVariantHash *out, QVariantList *outRows) {
            const TypingEvaluationResult r = TypingEngineUI::evaluate(ref, typedUtf8, m);
            *out = r.metrics;
            *outRows = r.rows;
            QMutexLocker lock(&mutex);
            rows = r.rows;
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

        // sync, upload, ranking, in that order.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().size() >= requestsBeforeSubmit + 3, 15000);
        const QList<TestHttpRequest> after = m_server->requests().mid(requestsBeforeSubmit);
        QCOMPARE(paths_of(after.mid(0, 3)), (QStringList{QStringLiteral("POST /api/v1/students/sync"),
                                                         QStringLiteral("POST /api/v1/results/upload"),
                                                         QStringLiteral("GET /api/v1/rankings/daily")}));

        // The upload carries the Delhi Police method's figures.
        QMutexLocker lock(&mutex);
        const QString canonicalTyped = typing_join_words(typing_words_split(typed));
        const Method5ResultView view =
            build_method5_result_view(extract_hybrid_ssot(rows, canonicalTyped), 60, false);
        const QJsonObject body = QJsonDocument::fromJson(after.at(1).body).object();
        QCOMPARE(body.value("test_series_code").toString(), QStringLiteral("Delhi Police"));
        QCOMPARE(body.value("scoring_method").toString(), QStringLiteral("method5"));
        QCOMPARE(body.value("net_speed").toDouble(), view.net_wpm);
        QCOMPARE(body.value("gross_speed").toDouble(), view.gross_wpm);
        QCOMPARE(body.value("accuracy").toDouble(), view.accuracy_percent);
        QCOMPARE(body.value("marks").toDouble(), double(view.marks_out_of_25));
        QVERIFY(view.net_wpm > 0);

        // The leaderboard shows the rank served after the upload.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(*page, "examDetailsOnlineProfileRank")->text(),
                                  QStringLiteral("Current Rank: #4"), 15000);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestOnlineLiveTestEndToEnd)
#include "tst_online_live_test_end_to_end.moc"
