/*
 * Runs the operations of the sync client against a local HTTPS server with prepared replies and
 * checks the signals, the requests and what is stored afterwards. A test queues replies, calls
 * run(), which records the signals of a fresh client until it has deleted itself, and then
 * compares the outcome with paths() and the saved profile. init() renews the student data and the
 * server before each test, while certificates and log capture last for the whole run. The final
 * test searches that log for secrets, and main() must move to a private home before anything is
 * stored.
 */
#include "online/online_identity.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"
#include "online/online_service_config.h"
#include "online/online_sync_client.h"
#include "online/result_session_meta.h"
#include "tests/support/message_capture.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

// Lets a reply travel through QVariant, which the addColumn and QFETCH calls with this type need.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TestHttpReply)

namespace {

// Whole paths, including the /api/v1 that belongs to the base address: replies are queued under
// them and recorded requests are compared with them.
const QByteArray kSync = "/api/v1/students/sync";
const QByteArray kUpload = "/api/v1/results/upload";
const QByteArray kRanking = "/api/v1/rankings/daily";
const QByteArray kExercises = "/api/v1/exercises";

// Texts that must never reach a diagnostic line.
const QByteArray kSecretToken = "tok-SECRET-1";
// Both tokens begin with tok-SECRET, the text that the log check at the end looks for. A token
// that should be covered by that check must begin the same way; short ones such as "t1" are not
// searched for.
const QByteArray kSecretToken2 = "tok-SECRET-2";
const QByteArray kSecretName = "Priya SECRETNAME";
const QByteArray kSecretHtml = "SECRETHTML";

TestHttpReply tokenReply(const QByteArray &token)
{
    return TestHttpReply::json("{\"token\":\"" + token + "\"}");
}

// Qt's own network code looks at a WWW-Authenticate header when a 401 arrives, so the recovery of
// the client has to work both with and without one.
TestHttpReply unauthorized(bool challenge)
{
    TestHttpReply reply = TestHttpReply::json("{\"message\":\"Unauthenticated.\"}", 401);
    if (challenge)
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
    return reply;
}

// The performer carries the secret name, so that a logged ranking reply would be found. The name
// goes into the JSON unescaped and must hold no quote or backslash.
QByteArray rankingBody()
{
    return "{\"data\":{\"ranking\":{\"student_current_rank\":4,\"total_students\":9,"
           "\"top_performers\":[{\"rank\":1,\"name\":\"" +
           kSecretName + "\"}]}}}";
}

// Every signal of one client, in order, as "name" or "name:argument".
struct Outcome
{
    QStringList events;
    // Read from the client inside the failure slot, because the client no longer exists when run()
    // returns.
    OnlineFailureKind preflightFailure = OnlineFailureKind::None;
    QVariantMap ranking;
    QVariantList exercises;

    // With exactly one signal this is its text. Otherwise it is all of them joined, or empty for
    // none, so comparing with one expected event also checks the count, and a mismatch prints
    // everything that arrived.
    QString only() const { return events.size() == 1 ? events.first() : events.join(QLatin1String(" | ")); }
};

} // namespace

class TestOnlineSyncClient : public QObject
{
    Q_OBJECT

private:
    TestCertificates m_certificates;
    std::unique_ptr<TestHttpsServer> m_server;
    // Parent of the clients and context of their connections. It outlives each run, so a
    // connection ends with its client and not earlier.
    QObject m_owner;
    std::unique_ptr<MessageCapture> m_log; // every diagnostic line of the run

    // Runs one operation on a fresh client and waits until it has deleted
    // itself; every signal it sent is in the outcome.
    Outcome run(const std::function<void(OnlineSyncClient *)> &operation)
    {
        Outcome outcome;
        auto *client = new OnlineSyncClient(&m_owner);
        // A QPointer turns null when its object is destroyed, which is how the loop below learns
        // that the client has deleted itself.
        QPointer<OnlineSyncClient> alive(client);
        // The slots write to a local variable by reference. That holds because run() does not
        // return before the client, and with it each connection, is gone.
        connect(client, &OnlineSyncClient::rankingDataReceived, &m_owner, [&outcome](const QVariantMap &map) {
            outcome.events << QStringLiteral("rankingDataReceived");
            outcome.ranking = map;
        });
        connect(client, &OnlineSyncClient::rankingSyncFailed, &m_owner,
                [&outcome](const QString &m) { outcome.events << QStringLiteral("rankingSyncFailed:") + m; });
        connect(client, &OnlineSyncClient::exercisesReceived, &m_owner, [&outcome](const QVariantList &list) {
            outcome.events << QStringLiteral("exercisesReceived");
            outcome.exercises = list;
        });
        connect(client, &OnlineSyncClient::exerciseListFetchFailed, &m_owner, [&outcome](const QString &m) {
            outcome.events << QStringLiteral("exerciseListFetchFailed:") + m;
        });
        connect(client, &OnlineSyncClient::preflightStudentSyncSucceeded, &m_owner,
                [&outcome] { outcome.events << QStringLiteral("preflightStudentSyncSucceeded"); });
        connect(client, &OnlineSyncClient::preflightStudentSyncFailed, &m_owner,
                [&outcome, client](const QString &m) {
                    outcome.events << QStringLiteral("preflightStudentSyncFailed:") + m;
                    outcome.preflightFailure = client->lastFailureKind();
                });
        connect(client, &OnlineSyncClient::backgroundProfileSyncFinished, &m_owner, [&outcome](bool ok) {
            outcome.events << QStringLiteral("backgroundProfileSyncFinished:%1").arg(ok ? "true" : "false");
        });
        connect(client, &OnlineSyncClient::onlineLiveStartVerificationSucceeded, &m_owner,
                [&outcome] { outcome.events << QStringLiteral("onlineLiveStartVerificationSucceeded"); });
        connect(client, &OnlineSyncClient::onlineLiveStartVerificationFailed, &m_owner,
                [&outcome](const QString &m) {
                    outcome.events << QStringLiteral("onlineLiveStartVerificationFailed:") + m;
                });
        operation(client);
        // qWait() keeps the event loop running, which the network traffic and a deferred deletion
        // need. The loop gives up after 2000 steps of 10 ms, about 20 seconds.
        for (int waited = 0; alive && waited < 20000; waited += 10)
            QTest::qWait(10);
        // The additional event makes the comparison in the calling test fail visibly. The client
        // is deleted here, since a later signal would write to an outcome that has gone out of
        // scope.
        if (alive) {
            outcome.events << QStringLiteral("<client still alive>");
            delete client;
        }
        // Nothing may arrive after the deletion.
        QTest::qWait(20);
        return outcome;
    }

    // Requests in the order of arrival as "METHOD path", without the query. It reads the current
    // server, so a test that replaces m_server starts again with an empty list.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const TestHttpRequest &request : m_server->requests())
            list << request.method + ' ' + request.path;
        return list;
    }

    // The raw bytes, so that a test can show that a file was left exactly as it was. A file that
    // cannot be opened gives an empty array.
    static QByteArray readProfileBytes()
    {
        QFile file(onlineProfileFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
        // Capturing starts before the first client is created, so that the last test can look
        // through the lines of all of them.
        m_log = std::make_unique<MessageCapture>();
        // The override takes HTTPS addresses only, even for the local machine. The time-out
        // override refuses 60000 ms, and the default of 30000 ms must still be in force
        // afterwards.
        QVERIFY(!onlineSetApiBaseUrlForTesting("http://127.0.0.1/api/v1"));
        QVERIFY(!onlineSetApiBaseUrlForTesting("ftp://127.0.0.1/api/v1"));
        QVERIFY(!onlineSetTransferTimeoutForTesting(60000));
        QVERIFY(QByteArray(kApiBaseUrl).startsWith("https://"));
        QVERIFY(QByteArray(kApiBaseUrl).endsWith("/api/v1"));
        QCOMPARE(onlineTransferTimeoutMs(), 30000);
    }

    void init()
    {
        // Tests save tokens, names and numbers, and many expect to start without a token. A
        // leftover one would let a ranking skip the registration and change the expected paths.
        resetOnlineStudent();
        // A new server for each test, so that neither queued replies nor recorded requests carry
        // over. Tests that use it as it is do not set an address themselves; those that replace it
        // must.
        m_server = startOnlineTestService(m_certificates);
        QVERIFY(m_server);
        // The time-out row of networkFailures() shortens the limit to 300 ms, which must not stay
        // in force for the tests after it.
        onlineSetTransferTimeoutForTesting(0);
    }

    void cleanup() { m_server.reset(); }

    void syncReplies_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("outcome");
        // The token expected in the profile after the run; an empty text means that none was
        // stored.
        QTest::addColumn<QString>("savedToken");

        QTest::newRow("token") << tokenReply("t1") << "preflightStudentSyncSucceeded"
                               << "t1";
        QTest::newRow("access_token of data.student")
            << TestHttpReply::json(R"({"data":{"student":{"access_token":"t8"}}})")
            << "preflightStudentSyncSucceeded"
            << "t8";
        // The empty token at the top does not end the search; the one inside "data" is still
        // found.
        QTest::newRow("plain_text_token of data")
            << TestHttpReply::json(R"({"token":"","data":{"plain_text_token":"t6"}})")
            << "preflightStudentSyncSucceeded"
            << "t6";
        // The JSON value itself contains quotes and the word Bearer. Without stripping them, later
        // requests would send "Bearer" twice in the authorization header.
        QTest::newRow("quoted bearer token is sanitised")
            << TestHttpReply::json("{\"access_token\":\"\\\"Bearer t2\\\"\"}")
            << "preflightStudentSyncSucceeded"
            << "t2";
        QTest::newRow("numeric token is ignored")
            << TestHttpReply::json(R"({"token":5})")
            << "preflightStudentSyncFailed:students/sync failed: missing bearer token in response"
            << "";
        // A success status is not enough: without a token the sync has failed, because the calls
        // that follow need one.
        QTest::newRow("empty body")
            << TestHttpReply::json("")
            << "preflightStudentSyncFailed:students/sync failed: missing bearer token in response"
            << "";
        QTest::newRow("JSON array")
            << TestHttpReply::json("[1, 2]")
            << "preflightStudentSyncFailed:students/sync failed: expected JSON object in response: [1, 2]"
            << "";
        // The page has 2,036 bytes. The message keeps the first 800, that is 22 bytes of tags and
        // marker text and 778 times "x". The signal may quote the reply, while the log may not.
        TestHttpReply html =
            TestHttpReply::json("<html><body>" + kSecretHtml + QByteArray(2000, 'x') + "</body></html>", 502);
        html.contentType = "text/html";
        QTest::newRow("502 HTML cut to 800 bytes")
            << html
            << "preflightStudentSyncFailed:students/sync failed: HTTP 502: " +
                   QString::fromUtf8(html.body.left(800))
            << "";
        QTest::newRow("redirect is not followed and fails")
            << TestHttpReply::redirect("/api/v1/elsewhere")
            << "preflightStudentSyncFailed:students/sync failed: HTTP 302"
            << "";
        // The other calls answer a 401 by registering again. This call is the registration, so
        // repeating it could go on without end.
        QTest::newRow("401 is not retried")
            << unauthorized(false)
            << "preflightStudentSyncFailed:students/sync failed: HTTP 401: Unauthenticated."
            << "";
        QTest::newRow("401 with a challenge is not retried")
            << unauthorized(true)
            << "preflightStudentSyncFailed:students/sync failed: HTTP 401: Unauthenticated."
            << "";
    }

    void syncReplies()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, outcome);
        QFETCH(QString, savedToken);
        m_server->enqueueReply("POST", kSync, reply);
        const Outcome result = run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); });
        QCOMPARE(result.only(), outcome);
        QCOMPARE(onlineProfileLoadAuthToken(), savedToken);
        // Holds for every row: whatever the reply, exactly one request is sent, so neither the
        // redirect nor a 401 leads to a second one.
        QCOMPARE(paths(), QList<QByteArray>{"POST " + kSync});

        const TestHttpRequest request = m_server->requests().first();
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        // The student starts without a token here, and the registration is the call that fetches
        // one.
        QVERIFY(!request.headers.contains("authorization"));
        const QString hwid = onlineMachineHwidHex();
        // The raw string needs the delimiter x because "Student (Guest)" contains a closing
        // bracket followed by a quote, which would end a plain raw string. The exact text also
        // shows that no "mobile" member is sent when no number is stored.
        QCOMPARE(request.body,
                 QStringLiteral(R"x({"hwid":"%1","name":"Student (Guest)","roll_number":"%2"})x")
                     .arg(hwid, onlineRollNumberDisplayFormat(hwid))
                     .toUtf8());
    }

    void syncSendsTheDashboardIdentity()
    {
        QVERIFY(onlineSaveDashboardProfileName(QStringLiteral("Asha")));
        QVERIFY(onlineSaveDashboardProfileMobile(QStringLiteral(" 9876543210 ")));
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->runBackgroundProfileSync(); }).only(),
                 QStringLiteral("backgroundProfileSyncFinished:true"));
        // Both values were changed on the way: the name is sent in capitals and the number without
        // the blanks around it.
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests().first().body).object();
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("ASHA"));
        QCOMPARE(body.value(QStringLiteral("mobile")).toString(), QStringLiteral("9876543210"));
    }

    // A stored number that breaks the rule (a settings file edited by hand,
    // a profile file of an older version) is left out of the sync, not
    // sent; it stays stored for the student to correct, and a sync reply
    // does not copy it into the profile file.
    void storedRuleBreakingNumberIsNotSent_data()
    {
        QTest::addColumn<QString>("settingsMobile");
        QTest::addColumn<QString>("fileMobile");
        QTest::newRow("settings: eleven digits") << "09876543210"
                                                 << "";
        // This value and the next keep to ten letters or digits, so that the letters and the line
        // break are what breaks the rule, not the length.
        QTest::newRow("settings: letters") << "98765abcde"
                                           << "";
        QTest::newRow("settings: a line break") << "98765\n43210"
                                                << "";
        QTest::newRow("profile file: five digits") << ""
                                                   << "12345";
        QTest::newRow("profile file: eleven digits") << ""
                                                     << "09876543210";
    }

    void storedRuleBreakingNumberIsNotSent()
    {
        QFETCH(QString, settingsMobile);
        QFETCH(QString, fileMobile);
        QJsonObject file{{"name", "ASHA"},
                         {"hwid", kTestMachineHwid},
                         {"roll_number", onlineRollNumberDisplayFormat(kTestMachineHwid)}};
        // An empty cell leaves the member out altogether. The last comparison still works, since
        // reading an absent member as text gives an empty string.
        if (!fileMobile.isEmpty())
            file.insert(QStringLiteral("mobile"), fileMobile);
        QVERIFY(onlineProfileWriteObject(file));
        editDashboardMobileByHand(settingsMobile);
        // The reply brings a new name and a token, which gives the client a reason to rewrite the
        // profile. That is the moment when a bad number from the settings could slip into the
        // file.
        m_server->enqueueReply("POST", kSync,
                               TestHttpReply::json(R"({"token":"t1","student":{"name":"Asha K"}})"));
        // The bad number does not stop the sync: the student is still registered, just without it.
        QCOMPARE(run([](OnlineSyncClient *c) { c->runBackgroundProfileSync(); }).only(),
                 QStringLiteral("backgroundProfileSyncFinished:true"));
        QCOMPARE(m_server->requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests().first().body).object();
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("ASHA"));
        QVERIFY2(!body.contains(QStringLiteral("mobile")), m_server->requests().first().body.constData());
        // Kept where it was, for the profile dialog to show.
        QCOMPARE(onlineLoadDashboardProfileMobile(), settingsMobile);
        QCOMPARE(
            QJsonDocument::fromJson(readProfileBytes()).object().value(QStringLiteral("mobile")).toString(),
            fileMobile);
    }

    void syncReplyIdentityIsKept()
    {
        // The empty student inside "data" must not hide the filled one beside it. The name is then
        // trimmed and put in capitals, and the roll number is kept without its "RVX-".
        m_server->enqueueReply(
            "POST", kSync,
            TestHttpReply::json(
                R"({"token":"t1","data":{"student":{}},"student":{"name":"  asha k ","roll_no":"RVX-20249999"}})"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); }).only(),
                 QStringLiteral("preflightStudentSyncSucceeded"));
        OnlineStudentProfile profile;
        QVERIFY(onlineProfileLoad(&profile));
        QCOMPARE(profile.name, QStringLiteral("ASHA K"));
        QCOMPARE(profile.roll_number, QStringLiteral("20249999"));
        // The reply holds no hardware id, so the stored one has to be that of this machine.
        QCOMPARE(profile.hwid, onlineMachineHwidHex());
        QCOMPARE(onlineLoadDashboardProfileName(), QStringLiteral("ASHA K"));
    }

    void syncReplyWithoutNameKeepsTheProfileAsItWas()
    {
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); }).only(),
                 QStringLiteral("preflightStudentSyncSucceeded"));
        // Only the sealed token is written. The guest name sent in the request must not be stored
        // as if the student had chosen it.
        QCOMPARE(QJsonDocument::fromJson(readProfileBytes()).object().keys(),
                 QStringList{QStringLiteral("auth_token_sealed")});
    }

    void networkFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("refused connection") << "refused";
        QTest::newRow("time-out") << "timeout";
    }

    void networkFailures()
    {
        QFETCH(QString, kind);
        // Declared ahead of the branches because the folder, the certificates and the second
        // server must still exist while the client runs.
        QTemporaryDir otherFolder;
        TestCertificates other;
        std::unique_ptr<TestHttpsServer> stranger;
        if (kind == QLatin1String("untrusted")) {
            // The second server is complete and even has a good reply ready. Its certificate comes
            // from another authority, so trust is the one thing that can make the sync fail.
            other = keyloom_make_test_certificates(otherFolder.path(), QStringLiteral("Keyloom Other CA"));
            QVERIFY2(other.isValid(), qPrintable(other.error));
            stranger = std::make_unique<TestHttpsServer>(other);
            QVERIFY(stranger->listenLocally());
            stranger->enqueueReply("POST", kSync, tokenReply("t1"));
            QVERIFY(onlineSetApiBaseUrlForTesting(stranger->url(QStringLiteral("/api/v1")).toEncoded()));
        } else if (kind == QLatin1String("refused")) {
            // Listening on port 0 lets the system choose a free port. Once the probe is closed
            // nobody listens there, and a connection to it is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            QVERIFY(onlineSetApiBaseUrlForTesting(
                QStringLiteral("https://127.0.0.1:%1/api/v1").arg(port).toUtf8()));
        } else {
            // The connection succeeds but the answer is held back, so the time-out of the client
            // has to end the request.
            TestHttpReply stall;
            stall.stall = true;
            m_server->enqueueReply("POST", kSync, stall);
            QVERIFY(onlineSetTransferTimeoutForTesting(300));
        }
        QElapsedTimer timer;
        timer.start();
        const Outcome result = run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); });
        QCOMPARE(result.events.size(), 1);
        // What follows the prefix comes from Qt or the system and differs between platforms, so
        // the test asks only that there is something.
        const QString prefix = QStringLiteral("preflightStudentSyncFailed:students/sync failed: ");
        QVERIFY2(result.events.first().startsWith(prefix), qPrintable(result.only()));
        QVERIFY2(result.events.first().size() > prefix.size(), "the error string of the reply follows");
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        if (stranger) {
            // The client must break off during the TLS handshake, before it sends any student
            // data. The server may notice this a little later, which is why its count is polled.
            QVERIFY(stranger->requests().isEmpty());
            QTRY_COMPARE(stranger->failedHandshakes(), 1);
        }
        // Ten seconds is far above the 300 ms set here and far below the default of 30 seconds, so
        // a slow machine passes but an ignored setting does not.
        if (kind == QLatin1String("timeout"))
            QVERIFY2(timer.elapsed() < 10000, "the shortened time-out ends the request");
    }

    void resultChain()
    {
        m_server->enqueueReply("POST", kSync, tokenReply(kSecretToken));
        // The body of a successful upload is not needed: HTML with a good status does not stop the
        // chain.
        m_server->enqueueReply("POST", kUpload, TestHttpReply::json("<html>ok</html>"));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        const ResultSessionMeta meta{{"Net_WPM", 31.5}, {"elapsed_seconds", 585}, {"exam_language", "Hindi"}};
        const Outcome result =
            run([&meta](OnlineSyncClient *c) { c->startResultSync(meta, QStringLiteral(" SSC CGL ")); });
        // The three requests end in a single signal; the registration and the upload do not report
        // their own success.
        QCOMPARE(result.only(), QStringLiteral("rankingDataReceived"));
        QCOMPARE(result.ranking.value(QStringLiteral("student_current_rank")).toInt(), 4);
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "POST " + kUpload, "GET " + kRanking}));

        // The recorded requests follow the chain: index 0 is the registration, 1 the upload and 2
        // the ranking.
        const TestHttpRequest upload = m_server->requests().at(1);
        QCOMPARE(upload.headers.value("authorization"), "Bearer " + kSecretToken);
        const QJsonObject body = QJsonDocument::fromJson(upload.body).object();
        // fromString() accepts an id with or without braces, so the next line has to check
        // separately that there are none.
        QVERIFY(!QUuid::fromString(body.value(QStringLiteral("client_result_id")).toString()).isNull());
        QVERIFY(!body.value(QStringLiteral("client_result_id")).toString().startsWith(QLatin1Char('{')));
        QCOMPARE(body.value(QStringLiteral("test_series_code")).toString(), QStringLiteral("SSC CGL"));
        QCOMPARE(body.value(QStringLiteral("net_speed")).toDouble(), 31.5);
        // 585 seconds are 9.75 minutes, sent as 10.
        QCOMPARE(body.value(QStringLiteral("duration_min")).toInt(), 10);
        QCOMPARE(body.value(QStringLiteral("language")).toString(), QStringLiteral("Hindi"));

        const TestHttpRequest ranking = m_server->requests().at(2);
        QCOMPARE(ranking.headers.value("authorization"), "Bearer " + kSecretToken);
        // The exam name goes out under two keys, trimmed in both. The list comparison fixes their
        // order as well.
        QCOMPARE(ranking.queryItems,
                 (QList<QPair<QString, QString>>{{"exam_name", "SSC CGL"}, {"test_series_code", "SSC CGL"}}));
    }

    void resultChainRegistersEvenWithASavedToken()
    {
        // A result chain does not rely on the stored token. It registers first, uploads with the
        // fresh token and overwrites the old one, whereas fetchDailyRanking() begins with a saved
        // token.
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("old")));
        m_server->enqueueReply("POST", kSync, tokenReply("fresh"));
        m_server->enqueueReply("POST", kUpload, TestHttpReply::json("{}", 201));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingDataReceived"));
        QCOMPARE(m_server->requests().at(1).headers.value("authorization"), QByteArray("Bearer fresh"));
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("fresh"));
    }

    void unauthorizedUploadResendsTheSameResult_data()
    {
        QTest::addColumn<bool>("challenge");
        QTest::newRow("without WWW-Authenticate") << false;
        QTest::newRow("with WWW-Authenticate") << true;
    }

    void unauthorizedUploadResendsTheSameResult()
    {
        QFETCH(bool, challenge);
        // Replies are queued per method and path. Both registration replies can therefore be set
        // up together, although an upload comes between the two requests.
        m_server->enqueueReply("POST", kSync, tokenReply(kSecretToken));
        m_server->enqueueReply("POST", kSync, tokenReply(kSecretToken2));
        m_server->enqueueReply("POST", kUpload, unauthorized(challenge));
        m_server->enqueueReply("POST", kUpload, TestHttpReply::json("{}"));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingDataReceived"));
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "POST " + kUpload, "POST " + kSync,
                                             "POST " + kUpload, "GET " + kRanking}));
        const QList<TestHttpRequest> requests = m_server->requests();
        const auto resultId = [](const TestHttpRequest &r) {
            return QJsonDocument::fromJson(r.body)
                .object()
                .value(QStringLiteral("client_result_id"))
                .toString();
        };
        // The repeated upload must carry the id of the first. With a new id the service could not
        // tell a resent result from a second one.
        QCOMPARE(resultId(requests.at(3)), resultId(requests.at(1)));
        // The token of the second registration replaces the refused one in the upload, in the
        // ranking and in the profile.
        QCOMPARE(requests.at(3).headers.value("authorization"), "Bearer " + kSecretToken2);
        QCOMPARE(requests.at(4).headers.value("authorization"), "Bearer " + kSecretToken2);
        QCOMPARE(onlineProfileLoadAuthToken(), QString::fromLatin1(kSecretToken2));
    }

    void unauthorizedRankingDoesNotUploadAgain()
    {
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        m_server->enqueueReply("POST", kSync, tokenReply("t2"));
        m_server->enqueueReply("POST", kUpload, TestHttpReply::json("{}"));
        m_server->enqueueReply("GET", kRanking, unauthorized(false));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingDataReceived"));
        // The result is already accepted when the ranking is refused, so after registering again
        // the chain resumes at the ranking and not at the upload.
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "POST " + kUpload, "GET " + kRanking,
                                             "POST " + kSync, "GET " + kRanking}));
    }

    void secondUnauthorizedIsAFailure()
    {
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-SECRET-saved")));
        m_server->enqueueReply("POST", kSync, tokenReply("t2"));
        // This single queued reply answers both ranking requests, so the new token is refused as
        // well. The client registers once and then gives up, which keeps it from looping.
        m_server->enqueueReply("GET", kRanking, unauthorized(true));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:HTTP 401: Unauthenticated."));
        QCOMPARE(paths(), (QList<QByteArray>{"GET " + kRanking, "POST " + kSync, "GET " + kRanking}));
        QCOMPARE(m_server->requests().first().headers.value("authorization"),
                 QByteArray("Bearer tok-SECRET-saved"));
    }

    void uploadFailures_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("a redirect is no success") << TestHttpReply::redirect("/api/v1/results/other")
                                                  << "rankingSyncFailed:results/upload failed: HTTP 302";
        // There is no "message" member here, so the failure quotes the whole JSON body; the 401
        // replies show just their message text.
        QTest::newRow("422 with a JSON error")
            << TestHttpReply::json(R"({"errors":{"net_speed":["invalid"]}})", 422)
            << R"(rankingSyncFailed:results/upload failed: HTTP 422: {"errors":{"net_speed":["invalid"]}})";
    }

    void uploadFailures()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, outcome);
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        m_server->enqueueReply("POST", kUpload, reply);
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 outcome);
        // After a failed upload no ranking is requested, since it could not include this result.
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "POST " + kUpload}));
    }

    void requestsRefusedBeforeSending()
    {
        // A name made only of white space counts as missing. Each operation reports this through
        // its own failure signal and with its own wording.
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("   ")); }).only(),
                 QStringLiteral("rankingSyncFailed:init failed: exam name is required for online sync"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral(" ")); }).only(),
                 QStringLiteral("rankingSyncFailed:exam name is required for daily ranking fetch"));
        QCOMPARE(run([](OnlineSyncClient *c) {
                     c->verifyOnlineLiveStart(QStringLiteral("Hindi"), QString());
                 }).only(),
                 QStringLiteral("onlineLiveStartVerificationFailed:exam selection is required"));
        QCOMPARE(run([](OnlineSyncClient *c) {
                     c->fetchAvailableExercises(QString(), QStringLiteral("\t"));
                 }).only(),
                 QStringLiteral("exerciseListFetchFailed:exam selection is required"));

        // With all three sources empty no hardware id can be derived. The operations that follow
        // must then fail before a request is sent.
        onlineSetMachineIdentitySource(
            {[] { return QByteArray(); }, [] { return QString(); }, [] { return QString(); }});
        const QString identity = QStringLiteral("unable to derive HWID, roll number, or student name");
        QCOMPARE(run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); }).only(),
                 QStringLiteral("preflightStudentSyncFailed:") + identity);
        QCOMPARE(run([](OnlineSyncClient *c) { c->runBackgroundProfileSync(); }).only(),
                 QStringLiteral("backgroundProfileSyncFinished:false"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:init failed: ") + identity);
        // A ranking needs the identity here because no token is saved;
        // unauthorizedWithoutIdentity() shows the case with one.
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:") + identity);
        QVERIFY(m_server->requests().isEmpty());
    }

    // An address that names no service (a host under the reserved .invalid
    // domain, where the build's default lies) is never asked: every
    // operation fails at once and says that no service is set.
    void noServiceIsNeverAsked()
    {
        QVERIFY(onlineSetApiBaseUrlForTesting("https://keyloom-service.invalid/api/v1"));
        onlineProfileSaveAuthToken(QString::fromLatin1(kSecretToken)); // lists and rankings go straight out
        const QString none = QStringLiteral("students/sync failed: no online service is set");
        const Outcome preflight = run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); });
        QCOMPARE(preflight.only(), QStringLiteral("preflightStudentSyncFailed:") + none);
        // The kind of failure is what onlineFailureExplanation() turns into a sentence for the
        // student, as opposed to the technical text of the signal.
        QCOMPARE(preflight.preflightFailure, OnlineFailureKind::NoService);
        QCOMPARE(run([](OnlineSyncClient *c) { c->runBackgroundProfileSync(); }).only(),
                 QStringLiteral("backgroundProfileSyncFinished:false"));
        // The message has no "init failed" in front, unlike the missing exam name or identity:
        // here the chain has begun and its registration fails.
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:") + none);
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:") + none);
        QCOMPARE(run([](OnlineSyncClient *c) {
                     c->fetchAvailableExercises(QStringLiteral("English"), QStringLiteral("SSC CGL"));
                 }).only(),
                 QStringLiteral("exerciseListFetchFailed:") + none);
        QCOMPARE(run([](OnlineSyncClient *c) {
                     c->verifyOnlineLiveStart(QStringLiteral("English"), QStringLiteral("SSC CGL"));
                 }).only(),
                 QStringLiteral("onlineLiveStartVerificationFailed:") + none);
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(onlineFailureExplanation(OnlineFailureKind::NoService),
                 QStringLiteral("No online service is set for this copy of Keyloom, so online live tests "
                                "cannot be used."));
    }

    void backgroundSyncFailureIsReportedAsFalse()
    {
        // This operation reports only true or false, so the status code does not reach the
        // receiver.
        m_server->enqueueReply("POST", kSync, TestHttpReply::json("", 500));
        QCOMPARE(run([](OnlineSyncClient *c) { c->runBackgroundProfileSync(); }).only(),
                 QStringLiteral("backgroundProfileSyncFinished:false"));
    }

    // The machine's identity disappears while the chain runs: the 401
    // recovery cannot register again and reports the bare identity error.
    void unauthorizedWithoutIdentity()
    {
        // The source installed below keeps copies of these functions beyond the end of this slot.
        // A shared flag stays valid for them, where a reference to a local variable would not.
        auto identityGone = std::make_shared<bool>(false);
        OnlineMachineIdentitySource source;
        source.machineUniqueId = [identityGone] { return *identityGone ? QByteArray() : QByteArray("abc"); };
        source.volumeSerialHex = [] { return QString(); };
        source.hostName = [] { return QString(); };
        onlineSetMachineIdentitySource(source);
        // The flag changes when the upload arrives: the first registration has then succeeded, and
        // the 401 has not been handled yet.
        connect(m_server.get(), &TestHttpsServer::requestReceived, this,
                [identityGone](const TestHttpRequest &r) {
                    if (r.method == "POST" && r.path == kUpload)
                        *identityGone = true;
                });
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        m_server->enqueueReply("POST", kUpload, unauthorized(false));
        QCOMPARE(run([](OnlineSyncClient *c) { c->startResultSync({}, QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral(
                     "rankingSyncFailed:auth failed: unable to derive HWID, roll number, or student name"));
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "POST " + kUpload}));
        // The first registration had saved "t1". Once the service refuses it the token is dropped,
        // even though no new one can be fetched.
        QCOMPARE(onlineProfileLoadAuthToken(), QString());

        // With a saved token the ranking needs no identity until its 401.
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-SECRET-old")));
        m_server->clearRequests();
        m_server->enqueueReply("GET", kRanking, unauthorized(true));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:unable to derive HWID, roll number, or student name"));
        QCOMPARE(paths(), QList<QByteArray>{"GET " + kRanking});
    }

    void dailyRanking_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("ranking") << TestHttpReply::json(rankingBody()) << "rankingDataReceived";
        // Valid JSON without content is treated like an empty body: there is no ranking to show,
        // so it is a failure.
        QTest::newRow("empty object")
            << TestHttpReply::json("{}") << "rankingSyncFailed:rankings/daily returned an empty response";
        QTest::newRow("empty body") << TestHttpReply::json("")
                                    << "rankingSyncFailed:rankings/daily returned an empty response";
        QTest::newRow("HTML where JSON was due")
            << TestHttpReply::json("<html>" + kSecretHtml + "</html>")
            << "rankingSyncFailed:JSON parse error (illegal value): <html>" +
                   QString::fromLatin1(kSecretHtml) + "</html>";
        // Two megabytes of blanks are still a valid array, which is refused because an object is
        // expected. The size alone is not the reason, as the limit in
        // oversizedAnswersAreNeverStored() is 4194304 bytes.
        QTest::newRow("2 MB body") << TestHttpReply::json("[" + QByteArray(2 * 1024 * 1024, ' ') + "1]")
                                   << "rankingSyncFailed:expected JSON object in response";
        // Neither number fits an int. The ranking must still be delivered, not rejected or left
        // without a signal.
        QTest::newRow("huge numbers")
            << TestHttpReply::json(R"({"rank":1e300,"total_students":-99999999999999999999})")
            << "rankingDataReceived";
    }

    void dailyRanking()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, outcome);
        QVERIFY(onlineProfileSaveAuthToken(QString::fromLatin1(kSecretToken)));
        const QByteArray profileBefore = readProfileBytes();
        m_server->enqueueReply("GET", kRanking, reply);
        const Outcome result =
            run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); });
        // The rows give just the beginning of the message, since quoted reply text may follow. The
        // number of events is therefore checked separately.
        QVERIFY2(result.only().startsWith(outcome), qPrintable(result.only()));
        QCOMPARE(result.events.size(), 1);
        QCOMPARE(paths(), QList<QByteArray>{"GET " + kRanking});
        // Asking for a ranking only reads: good or bad, the reply must leave the profile as it
        // was, byte for byte.
        QCOMPARE(readProfileBytes(), profileBefore);
    }

    void rankingWithoutTokenRegistersFirst()
    {
        // Without a saved token the ranking would be refused, so the client fetches one first and
        // then goes on with the request it was asked for.
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("DSSSB LDC")); }).only(),
                 QStringLiteral("rankingDataReceived"));
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "GET " + kRanking}));
        QCOMPARE(m_server->requests().at(1).queryValue(QStringLiteral("exam_name")),
                 QStringLiteral("DSSSB LDC"));
    }

    void redirectsStayWithTheService()
    {
        QVERIFY(onlineProfileSaveAuthToken(QString::fromLatin1(kSecretToken)));
        // It uses the same certificates, so the client would accept a connection to it. Just the
        // port differs, which makes it another origin and shows that the redirect rule itself
        // stops the request.
        TestHttpsServer elsewhere(m_certificates);
        QVERIFY(elsewhere.listenLocally());
        elsewhere.enqueueReply("GET", kRanking, TestHttpReply::json(rankingBody()));
        m_server->enqueueReply(
            "GET", kRanking,
            TestHttpReply::redirect(elsewhere.url(QString::fromLatin1(kRanking)).toEncoded()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingSyncFailed:HTTP 302"));
        QVERIFY2(elsewhere.requests().isEmpty(), "the token never reaches another origin");

        // A redirect within the service is followed, with the token.
        m_server = std::make_unique<TestHttpsServer>(m_certificates);
        QVERIFY(m_server->listenLocally());
        QVERIFY(onlineSetApiBaseUrlForTesting(m_server->url(QStringLiteral("/api/v1")).toEncoded()));
        m_server->enqueueReply("GET", kRanking, TestHttpReply::redirect("/api/v1/rankings/today"));
        m_server->enqueueReply("GET", "/api/v1/rankings/today", TestHttpReply::json(rankingBody()));
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchDailyRanking(QStringLiteral("SSC CGL")); }).only(),
                 QStringLiteral("rankingDataReceived"));
        QCOMPARE(paths(), (QList<QByteArray>{"GET " + kRanking, "GET /api/v1/rankings/today"}));
        // The token has to be sent again on the second request, or the redirect within the service
        // would end in a refusal.
        QCOMPARE(m_server->requests().at(1).headers.value("authorization"), "Bearer " + kSecretToken);
    }

    void exerciseList()
    {
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-SECRET-saved")));
        m_server->enqueueReply(
            "GET", kExercises,
            TestHttpReply::json(R"({"data":{"exercises":[{"title":"Passage 1","id":3,"content":"Text"}]}})"));
        // A blank language is replaced by English, while a blank exam is an error, as
        // requestsRefusedBeforeSending() shows.
        const Outcome result = run([](OnlineSyncClient *c) {
            c->fetchAvailableExercises(QStringLiteral("  "), QStringLiteral(" SSC CGL "));
        });
        QCOMPARE(result.only(), QStringLiteral("exercisesReceived"));
        QCOMPARE(result.exercises.size(), 1);
        QCOMPARE(result.exercises.first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Passage 1"));
        const TestHttpRequest request = m_server->requests().first();
        QCOMPARE(request.queryItems,
                 (QList<QPair<QString, QString>>{
                     {"language", "English"}, {"exam_name", "SSC CGL"}, {"test_series_code", "SSC CGL"}}));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok-SECRET-saved"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    }

    void exerciseListFailures_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<QString>("message");
        // A bare string and an object with an empty title are both dropped. A list with nothing
        // usable left counts as a failure, so that no empty list is handed out.
        QTest::newRow("no usable item") << TestHttpReply::json(R"({"exercises":["a",{"title":""}]})")
                                        << "no exercises returned for selected language and exam";
        QTest::newRow("empty body") << TestHttpReply::json("")
                                    << "no exercises returned for selected language and exam";
        QTest::newRow("server error") << TestHttpReply::json("", 500) << "HTTP 500";
    }

    void exerciseListFailures()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(QString, message);
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-SECRET-saved")));
        m_server->enqueueReply("GET", kExercises, reply);
        QCOMPARE(run([](OnlineSyncClient *c) { c->fetchAvailableExercises("Hindi", "SSC CGL"); }).only(),
                 QStringLiteral("exerciseListFetchFailed:") + message);
        // This clears what was recorded but not the reply, which answers the start check as well.
        // Both operations must give the same message, each through its own signal.
        m_server->clearRequests();
        QCOMPARE(run([](OnlineSyncClient *c) { c->verifyOnlineLiveStart("Hindi", "SSC CGL"); }).only(),
                 QStringLiteral("onlineLiveStartVerificationFailed:") + message);
    }

    void startCheckWithoutTokenRegistersFirst()
    {
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        // The list may also be called "items", and "name" will do as a title.
        m_server->enqueueReply("GET", kExercises, TestHttpReply::json(R"({"items":[{"name":"P"}]})"));
        QCOMPARE(run([](OnlineSyncClient *c) { c->verifyOnlineLiveStart("Hindi", "SSC CGL"); }).only(),
                 QStringLiteral("onlineLiveStartVerificationSucceeded"));
        QCOMPARE(paths(), (QList<QByteArray>{"POST " + kSync, "GET " + kExercises}));
        QCOMPARE(m_server->requests().at(1).queryValue(QStringLiteral("language")), QStringLiteral("Hindi"));
    }

    void unauthorizedListKeepsItsPurpose_data()
    {
        QTest::addColumn<bool>("startCheck");
        QTest::newRow("list") << false;
        QTest::newRow("start check") << true;
    }

    void unauthorizedListKeepsItsPurpose()
    {
        QFETCH(bool, startCheck);
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok-SECRET-expired")));
        // The flag also decides whether the 401 carries a challenge, so the two rows cover both
        // forms of the refusal.
        m_server->enqueueReply("GET", kExercises, unauthorized(startCheck));
        m_server->enqueueReply("GET", kExercises, TestHttpReply::json(R"({"exercises":[{"title":"P"}]})"));
        m_server->enqueueReply("POST", kSync, tokenReply("t1"));
        const Outcome result = run([startCheck](OnlineSyncClient *c) {
            if (startCheck)
                c->verifyOnlineLiveStart("English", "SSC CGL");
            else
                c->fetchAvailableExercises("English", "SSC CGL");
        });
        // Both operations send the same request, so the client has to remember across the
        // registration which of them it was. Otherwise a start check would end as a list, or the
        // other way round.
        QCOMPARE(result.only(), startCheck ? QStringLiteral("onlineLiveStartVerificationSucceeded")
                                           : QStringLiteral("exercisesReceived"));
        QCOMPARE(paths(), (QList<QByteArray>{"GET " + kExercises, "POST " + kSync, "GET " + kExercises}));
        QCOMPARE(m_server->requests().at(2).headers.value("authorization"), QByteArray("Bearer t1"));
    }

    void hostileSyncReplyChangesNoFile()
    {
        OnlineStudentProfile profile{QStringLiteral("ASHA"), QString(), onlineMachineHwidHex(),
                                     QStringLiteral("20245404")};
        QVERIFY(onlineProfilePersist(profile));
        const QByteArray before = readProfileBytes();
        // Three kinds of bad answer: two megabytes that are no JSON, JSON with an array as token
        // and a number as name, and an HTML page.
        for (const QByteArray &body :
             {QByteArray(2 * 1024 * 1024, 'x'), QByteArray(R"({"token":["a"],"name":7})"),
              QByteArray("<html>" + kSecretHtml + "</html>")}) {
            m_server->enqueueReply("POST", kSync, TestHttpReply::json(body));
            const Outcome result = run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); });
            // Just the beginning is compared, as each body fails for its own reason. The printed
            // text is cut so that a large reply cannot flood the test output.
            QVERIFY2(
                result.only().startsWith(QStringLiteral("preflightStudentSyncFailed:students/sync failed: ")),
                qPrintable(result.only().left(200)));
            QCOMPARE(readProfileBytes(), before);
            m_server->clearRequests();
            // A new server starts without the reply of the previous round, so the next body is
            // certain to be the one that is answered.
            m_server = std::make_unique<TestHttpsServer>(m_certificates);
            QVERIFY(m_server->listenLocally());
            QVERIFY(onlineSetApiBaseUrlForTesting(m_server->url(QStringLiteral("/api/v1")).toEncoded()));
        }
    }

    // What the service sends is capped before anything of it is kept: an
    // answer past the cap, or a token or name too long to keep, is not
    // stored; the profile stays small enough to read back, with the token
    // saved before.
    void oversizedAnswersAreNeverStored_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("savedToken");
        // 5 MB is 5,242,880 bytes, above the limit of 4,194,304 for a whole answer, so the token
        // in it is not even looked at.
        QTest::newRow("a token of 5 MB")
            << "{\"token\":\"" + QByteArray(5 * 1024 * 1024, 'k') + "\"}"
            << "preflightStudentSyncFailed:students/sync failed: the answer is larger than 4194304 bytes"
            << "t1";
        // The answer is small, but its token is longer than the 4096 characters allowed for one.
        // That is a failure, and the token saved before stays.
        QTest::newRow("a token of 5,000 characters")
            << "{\"token\":\"" + QByteArray(5000, 'k') + "\"}"
            << "preflightStudentSyncFailed:students/sync failed: bearer token longer than 4096 characters in "
               "response"
            << "t1";
        // A name that is too long is ignored without failing the sync, because the token beside it
        // is good and gets saved.
        QTest::newRow("a name of 300 characters")
            << "{\"token\":\"t2\",\"student\":{\"name\":\"" + QByteArray(300, 'n') + "\"}}"
            << "preflightStudentSyncSucceeded"
            << "t2";
    }

    void oversizedAnswersAreNeverStored()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, savedToken);
        OnlineStudentProfile profile{QStringLiteral("ASHA"), QString(), onlineMachineHwidHex(),
                                     QStringLiteral("20245404")};
        QVERIFY(onlineProfilePersist(profile));
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("t1")));
        m_server->enqueueReply("POST", kSync, TestHttpReply::json(body));
        QCOMPARE(run([](OnlineSyncClient *c) { c->runPreflightStudentSync(); }).only(), outcome);
        QVERIFY(readProfileBytes().size() < 4096);
        QCOMPARE(onlineProfileLoadAuthToken(), savedToken);
        QVERIFY(onlineProfileLoad(&profile));
        QCOMPARE(profile.name, QStringLiteral("ASHA"));
        // The name from the reply must not reach the settings either; they were empty before the
        // sync and stay so.
        QCOMPARE(onlineLoadDashboardProfileName(), QString());
    }

    // Runs last: nothing the tests above sent or received leaked into a
    // diagnostic line.
    void zzLogsHoldNoTokenAndNoReplyBody()
    {
        // Qt Test runs the slots in the order of their declaration, so it is the place and not the
        // name that puts this one last. New tests belong above it, or their log lines are not
        // searched.
        const QStringList log = m_log->lines();
        // With no lines captured the loop would pass without having checked anything.
        QVERIFY(!log.isEmpty());
        for (const QString &line : log) {
            for (const QByteArray &secret : {QByteArray("tok-SECRET"), kSecretName, kSecretHtml})
                QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));
        }
    }
};

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder is still there while the test object and
    // the application are taken down.
    QTemporaryDir home;
    // This has to come before the application and the tests, so that tokens, names and settings
    // are written to the temporary folder and not to the real home. If it fails, no test may run.
    if (!use_private_home(home.path()))
        return 1;
    QCoreApplication app(argc, argv);
    TestOnlineSyncClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_sync_client.moc"
