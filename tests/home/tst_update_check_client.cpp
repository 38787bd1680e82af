/*
 * Runs the dashboard update check against a local HTTPS server and examines three things: what the
 * callback receives, what the server was asked and what was logged. The server and the message
 * capture are set up once; before each test or data row the captured messages and the reply
 * handler are cleared. A typical test points KL_API_BASE_URL at the server, sets up a reply and
 * calls check(), which runs the event loop until the callback has come. The environment variable
 * is not reset in between, so a test that depends on the address has to set it first.
 */
#include "home/update_check_client.h"
#include "tests/home/update_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>

class TestUpdateCheckClient : public QObject
{
    Q_OBJECT

private:
    // The directory is deleted together with this object, so as a member it lasts through all
    // tests.
    QTemporaryDir m_home;
    // Null until initTestCase() has run. A failed QVERIFY there makes Qt Test skip the test
    // functions, which is why they use the pointer without checking it.
    TestHttpsServer *m_server = nullptr;

    // The variable belongs to the whole process and keeps its value after the test ends, so the
    // next test sees it unless it sets its own.
    void setBase(const QString &text) { qputenv("KL_API_BASE_URL", text.toUtf8()); }

    // Turns the asynchronous check into a blocking one. It returns false if no callback came in
    // time, and then leaves *out as it was. The request belongs to a local parent that is
    // destroyed on return; the callback refers to locals here, so it must not run after that,
    // which parentDestroyedMidRequest() tests.
    bool check(DashboardUpdateInfo *out)
    {
        QObject parent;
        bool called = false;
        requestDashboardUpdateCheck(&parent, [&](const DashboardUpdateInfo &info) {
            called = true;
            *out = info;
        });
        // Waits at most 300 rounds of 50 ms, about 15 seconds. qWait() keeps processing events,
        // without which the reply could not be delivered.
        for (int i = 0; i < 300 && !called; ++i)
            QTest::qWait(50);
        return called;
    }

private slots:
    void initTestCase()
    {
        m_server = update_test::startUpdateService(m_home, this);
        QVERIFY(m_server);
        update_test::installMessageCapture();
    }

    void init()
    {
        // Tests count log lines exactly, for example one "stage=response_ok", so lines left from
        // an earlier row would break them.
        update_test::clearMessages();
        // Handlers set by the tests capture locals of a finished function by reference, so the old
        // one must be gone before another request arrives.
        m_server->setHandler(nullptr);
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("5.56") << "5.56" << true;
        // Parts compare as numbers: 6 is less than 55, so 5.6 is older than 5.55, although as a
        // decimal fraction it would be larger.
        QTest::newRow("5.6 is older: 55 > 6") << "5.6" << false;
        // The opposite trap: 100 is greater than 55, while a comparison as text would put "100"
        // before "55".
        QTest::newRow("5.100") << "5.100" << true;
        QTest::newRow("v5.55.1") << "v5.55.1" << true;
        // A missing part counts as zero, so 5.55 and 5.55.0 are equal and neither is older.
        QTest::newRow("5.55.0 equal") << "5.55.0" << false;
        // A version that cannot be parsed never counts as newer, even though 5.56 alone would.
        QTest::newRow("5.56-beta unparsable") << "5.56-beta" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("5.54") << "5.54" << false;
        QTest::newRow("V 6") << " V6 " << true;
    }

    void versionComparison()
    {
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        // The installed version comes first and the offered one second; swapping them would
        // reverse the meaning of the result.
        QCOMPARE(isAppVersionOlderThan(QStringLiteral("5.55"), latest), newer);
    }

    void checkEndToEnd()
    {
        // The leading blank and the two trailing slashes are deliberate: the request path expected
        // below has a single slash before check-update, so the base must be cleaned before the
        // path is appended.
        setBase(QStringLiteral(" https://127.0.0.1:%1/api/v1//").arg(m_server->serverPort()));
        // Here "data" is present but empty and the fields lie beside it, so they must be found at
        // the top level. The row "payload in data" covers the nested form.
        m_server->enqueueReply(
            "GET", "/api/v1/check-update",
            TestHttpReply::json(
                "{\"data\":{},\"latest_version\":\"5.56\",\"download_url\":\"https://h/u\"}"));
        // init() does not empty the server's request list, so the test compares against the count
        // taken before the check.
        const int before = m_server->requests().size();
        DashboardUpdateInfo info;
        QVERIFY(check(&info));
        QCOMPARE(m_server->requests().size(), before + 1);
        const TestHttpRequest request = m_server->requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/v1/check-update"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Keyloom/5.55"));
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        // The check goes out without credentials.
        QVERIFY(!request.headers.contains("authorization"));
        QVERIFY(info.ok);
        QVERIFY(info.jsonOk);
        QVERIFY(info.isUpdateAvailable);
        QVERIFY(!info.isMandatoryUpdate);
        QCOMPARE(info.latestVersion, QStringLiteral("5.56"));
        QCOMPARE(info.downloadUrl, QStringLiteral("https://h/u"));
        QCOMPARE(info.httpStatus, 200);
        QVERIFY(info.errorMessage.isEmpty());
        QCOMPARE(update_test::messagesWith("stage=response_ok").size(), 1);
        QVERIFY(
            !update_test::messagesWith(QStringLiteral("stage=api_base_url env=https://127.0.0.1:%1/api/v1 ")
                                           .arg(m_server->serverPort())
                                           .trimmed())
                 .isEmpty());
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // "ok" means the answer is usable, "jsonOk" only that the body was read as a JSON object.
        // An answer can therefore have jsonOk without ok, but no row expects the reverse.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("jsonOk");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("explicitlyFalse");
        QTest::addColumn<QString>("url");
        // A value ending in * is a prefix to match; any other value must match exactly.
        QTest::addColumn<QString>("error");

        QTest::newRow("payload in data")
            << 200 << QByteArray("{\"data\":{\"latest_version\":\"5.56\",\"download_url\":\"https://d/x\"}}")
            << true << true << true << false << false << "https://d/x"
            << "";
        // A mandatory flag, even a false one, makes the answer usable without a version or an
        // address. An explicit false is reported apart from a flag that is absent.
        QTest::newRow("only explicit false") << 200 << QByteArray("{\"is_mandatory_update\":false}") << true
                                             << true << false << false << true << ""
                                             << "";
        // A version sent as a JSON number is not accepted, so the answer counts as lacking one,
        // while its address is still reported.
        QTest::newRow("numeric version")
            << 200 << QByteArray("{\"latest_version\":5.56,\"download_url\":\"https://d/x\"}") << false
            << true << false << false << false << "https://d/x"
            << "missing latest_version or download_url";
        // Version 1 is older than 5.55, so the expected true can come only from the flag: the
        // string "no" counts as set.
        QTest::newRow("available as string no")
            << 200
            << QByteArray(
                   "{\"is_update_available\":\"no\",\"latest_version\":\"1\",\"download_url\":\"https://d\"}")
            << true << true << true << false << false << "https://d"
            << "";
        // Unlike "no", the word false in any case switches the flag off, although version 9 would
        // be newer.
        QTest::newRow("available as FALSE") << 200
                                            << QByteArray("{\"is_update_available\":\"FALSE\",\"latest_"
                                                          "version\":\"9\",\"download_url\":\"https://d\"}")
                                            << true << true << false << false << false << "https://d"
                                            << "";
        QTest::newRow("flag wins over version")
            << 200
            << QByteArray("{\"is_update_available\":false,\"latest_version\":\"99.0\",\"download_url\":"
                          "\"https://d\"}")
            << true << true << false << false << false << "https://d"
            << "";
        QTest::newRow("mandatory") << 200 << QByteArray("{\"is_mandatory_update\":1}") << true << true
                                   << false << true << false << ""
                                   << "";
        // The address is dropped, but the mandatory flag keeps the answer usable, and 6 still
        // counts as newer than 5.55.
        QTest::newRow("plain http download address refused")
            << 200
            << QByteArray("{\"is_mandatory_update\":true,\"latest_version\":\"6\",\"download_url\":\"http://"
                          "evil/x\"}")
            << true << true << true << true << false << ""
            << "";
        // With no mandatory flag to carry it, the answer fails once its address is dropped; the
        // version comparison still yields true.
        QTest::newRow("other scheme makes reply unusable")
            << 200 << QByteArray("{\"latest_version\":\"6\",\"download_url\":\"file:///etc/passwd\"}")
            << false << true << true << false << false << ""
            << "missing latest_version or download_url";
        QTest::newRow("500") << 500 << QByteArray("oops") << false << false << false << false << false << ""
                             << "*";
        // A success status is not enough: an empty body fails as JSON.
        QTest::newRow("204 empty body")
            << 204 << QByteArray() << false << false << false << false << false << ""
            << "json_parse_failed: *";
        // Valid JSON, but the top level has to be an object.
        QTest::newRow("array body") << 200 << QByteArray("[1]") << false << false << false << false << false
                                    << ""
                                    << "json_parse_failed: *";
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        setBase(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_server->serverPort()));
        // Capturing by reference works because check() waits for the reply while body and status
        // are still alive.
        m_server->setHandler([&](const TestHttpRequest &) { return TestHttpReply::json(body, status); });
        DashboardUpdateInfo info;
        QVERIFY(check(&info));
        QTEST(info.ok, "ok");
        QTEST(info.jsonOk, "jsonOk");
        QTEST(info.isUpdateAvailable, "available");
        QTEST(info.isMandatoryUpdate, "mandatory");
        QTEST(info.mandatoryExplicitlyFalse, "explicitlyFalse");
        QTEST(info.downloadUrl, "url");
        QFETCH(QString, error);
        // For "json_parse_failed: *" the text before the star must lead the message. A lone "*"
        // leaves an empty prefix, which matches anything, so there the check for a non-empty
        // message does the work.
        if (error.endsWith(QLatin1Char('*')))
            QVERIFY2(info.errorMessage.startsWith(error.chopped(1)) && !info.errorMessage.isEmpty(),
                     qPrintable(info.errorMessage));
        else
            QCOMPARE(info.errorMessage, error);
        if (status == 500) {
            // The network layer reports 500 as an error of its own.
            QCOMPARE(info.httpStatus, 0);
            QVERIFY(!update_test::messagesWith("stage=network_error").isEmpty() ||
                    !update_test::messagesWith("stage=http_error").isEmpty());
        }
    }

    // The version and the download address an answer carries are taken only
    // within bounds: a version of at most 64 characters, an https address
    // of at most 2,048, neither with whitespace or control characters, the
    // address without user information. Any other reads as empty, which
    // leaves the answer without it (no lock, no advertised update).
    void answerTextsWithinBounds_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("versionKept");
        QTest::addColumn<bool>("addressKept");
        const QString address = QStringLiteral("https://d/x");
        const QString version = QStringLiteral("6.0");
        // "6." and 62 zeros make exactly 64 characters, the longest version accepted; the next row
        // has one more.
        QTest::newRow("version of 64") << QStringLiteral("6.") + QString(62, '0') << address << true << true;
        QTest::newRow("version of 65") << QStringLiteral("6.") + QString(63, '0') << address << false << true;
        // About a million characters, yet the body stays below the 4194304-byte limit on answers,
        // so it is the version's own bound that refuses it.
        QTest::newRow("version of a megabyte")
            << QStringLiteral("6.") + QStringLiteral("1.").repeated(512 * 1024) << address << false << true;
        QTest::newRow("version with a line break") << "6.0\n6.1" << address << false << true;
        QTest::newRow("version with a blank") << "6. 0" << address << false << true;
        QTest::newRow("version with a tab") << "6.\t0" << address << false << true;
        QTest::newRow("version with a control character")
            << QStringLiteral("6.0\u0007") << address << false << true;
        // U+202E reverses the display order of the text that follows. It is a format character
        // rather than a classic control character, and is refused as well.
        QTest::newRow("version with a direction mark")
            << QStringLiteral("6.0\u202e1") << address << false << true;
        QTest::newRow("address of 2048")
            << version << QStringLiteral("https://d/") + QString(2038, 'a') << true << true;
        QTest::newRow("address of 2049")
            << version << QStringLiteral("https://d/") + QString(2039, 'a') << true << false;
        // The host is what follows the @, here other.example, although the address appears to
        // begin with another one.
        QTest::newRow("address with user information")
            << version << "https://keyloom.example@other.example/update.zip" << true << false;
        QTest::newRow("address with user and password")
            << version << "https://keyloom.example:x@other.example/update.zip" << true << false;
        QTest::newRow("address with an empty user")
            << version << "https://@other.example/update.zip" << true << false;
        QTest::newRow("address with a line break")
            << version << "https://keyloom.example/update.zip\nhttps://other.example/" << true << false;
        QTest::newRow("address with a blank")
            << version << "https://keyloom.example/up date.zip" << true << false;
        // QStringLiteral keeps the embedded null and the text after it; a plain char literal would
        // be cut off there when converted.
        QTest::newRow("address with a control character")
            << version << QStringLiteral("https://keyloom.example/\u0000update.zip") << true << false;
        // The scheme is matched without regard to case, and the address is handed on with its
        // spelling unchanged.
        QTest::newRow("address with upper-case scheme")
            << version << "HTTPS://keyloom.example/update.zip" << true << true;
        // Trimming comes before the checks, so line breaks and tabs at the ends do no harm, while
        // those inside a text get it refused.
        QTest::newRow("blanks around both are trimmed") << " 6.0\n"
                                                        << " https://d/x\t" << true << true;
    }

    void answerTextsWithinBounds()
    {
        QFETCH(QString, version);
        QFETCH(QString, address);
        QFETCH(bool, versionKept);
        QFETCH(bool, addressKept);
        setBase(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_server->serverPort()));
        // Building the body with QJsonDocument escapes the control characters, so the JSON stays
        // valid and only the field rules decide.
        const QByteArray body =
            QJsonDocument(QJsonObject{{"latest_version", version}, {"download_url", address}})
                .toJson(QJsonDocument::Compact);
        m_server->setHandler([&](const TestHttpRequest &) { return TestHttpReply::json(body); });
        DashboardUpdateInfo info;
        QVERIFY(check(&info));
        QVERIFY(info.jsonOk);
        QCOMPARE(info.latestVersion, versionKept ? version.trimmed() : QString());
        QCOMPARE(info.downloadUrl, addressKept ? address.trimmed() : QString());
        QCOMPARE(info.ok, versionKept && addressKept);
        // Availability follows from the version alone: with 6.0 and a refused address an update is
        // still found, but ok is false.
        QCOMPARE(info.isUpdateAvailable, versionKept);
        // A refused text is logged by its length, never whole.
        for (const QString &line : update_test::messagesWith(QStringLiteral("[UPDATE_CHECK]")))
            QVERIFY2(line.size() < 4096, qPrintable(line.left(200)));
    }

    void parentDestroyedMidRequest()
    {
        setBase(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_server->serverPort()));
        // The delay keeps the reply outstanding while the parent is deleted.
        m_server->setHandler([](const TestHttpRequest &) {
            TestHttpReply r = TestHttpReply::json("{\"is_mandatory_update\":true}");
            r.delayMs = 300;
            return r;
        });
        auto *parent = new QObject;
        bool called = false;
        requestDashboardUpdateCheck(parent, [&](const DashboardUpdateInfo &) { called = true; });
        QSignalSpy received(m_server, &TestHttpsServer::requestReceived);
        // Deleting the parent before the server has the request would test a request that never
        // started, not one in flight.
        QVERIFY(received.wait(10000));
        delete parent;
        // 800 ms outlasts the reply's delay of 300 ms, so a callback that survived the parent
        // would show up here.
        QTest::qWait(800);
        QVERIFY(!called);
    }

    // A null parent and an empty callback are each turned down with one log line, hence the count
    // of two, and the valid callback given with the null parent is not called.
    void refusedStarts()
    {
        DashboardUpdateInfo info;
        bool called = false;
        requestDashboardUpdateCheck(nullptr, [&](const DashboardUpdateInfo &) { called = true; });
        QObject parent;
        requestDashboardUpdateCheck(&parent, {});
        QTest::qWait(50);
        QVERIFY(!called);
        QCOMPARE(update_test::messagesWith("stage=request_aborted detail").size(), 0);
        QCOMPARE(update_test::messagesWith("stage=request_aborted null parent or callback").size(), 2);
    }

    // An answer is read up to the size of every other service answer; a
    // larger one is cut off as it arrives and is an unusable answer, even
    // when it would parse.
    void answerPastTheCapIsUnusable()
    {
        setBase(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_server->serverPort()));
        // The 5 MiB of padding exceed the limit of 4 MiB (4194304 bytes). The rest is a
        // well-formed offer of a newer version, so size alone can make the answer unusable.
        const QByteArray body = "{\"latest_version\":\"5.56\",\"download_url\":\"https://d/x\",\"pad\":\"" +
                                QByteArray(5 * 1024 * 1024, 'p') + "\"}";
        m_server->setHandler([&](const TestHttpRequest &) { return TestHttpReply::json(body); });
        DashboardUpdateInfo info;
        QVERIFY(check(&info));
        QVERIFY(!info.ok);
        QVERIFY(!info.jsonOk);
        QCOMPARE(info.errorMessage, QStringLiteral("the answer is larger than 4194304 bytes"));
    }

    // An address that names no service (no host, or one under the reserved
    // .invalid domain, where the build's defaults lie) is never asked: the
    // check says at once that no update service is set.
    void noServiceIsNeverAsked_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("the built-in default") << QString();
        QTest::newRow("a host under .invalid") << "https://updates.example.invalid/api/v1";
        QTest::newRow("no host") << "https:///api/v1";
    }

    void noServiceIsNeverAsked()
    {
        QFETCH(QString, base);
        // An empty row means the variable is removed, not set to an empty text, so that the
        // built-in default applies.
        if (base.isEmpty())
            qunsetenv("KL_API_BASE_URL");
        else
            setBase(base);
        // check() is not used here: it would wait up to 15 seconds and so hide a late answer, and
        // its parent cannot be inspected afterwards.
        QObject parent;
        bool called = false;
        DashboardUpdateInfo info;
        requestDashboardUpdateCheck(&parent, [&](const DashboardUpdateInfo &answer) {
            called = true;
            info = answer;
        });
        // Processes events that are already due without waiting further, so a callback queued for
        // the next turn still counts as at once.
        QTest::qWait(0);
        QVERIFY2(called, "the check did not answer at once");
        QVERIFY(!info.ok);
        QCOMPARE(info.errorMessage, QStringLiteral("no update service is set"));
        // No network manager under the parent and no "request_start" line together show that the
        // check ended before any network work.
        QVERIFY(parent.findChildren<QNetworkAccessManager *>().isEmpty());
        QVERIFY(update_test::messagesWith("stage=request_start").isEmpty());
    }

    void httpBaseIsRefused()
    {
        const int before = m_server->requests().size();
        setBase(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server->serverPort()));
        DashboardUpdateInfo info;
        // Unlike a null parent or an empty callback, a refused address is reported through the
        // callback, so check() must return true.
        QVERIFY(check(&info));
        QVERIFY(!info.ok);
        QVERIFY(!info.jsonOk);
        QCOMPARE(info.errorMessage, QStringLiteral("api_base_url_not_https"));
        QCOMPARE(m_server->requests().size(), before);
        QCOMPARE(update_test::messagesWith("stage=api_base_url_refused").size(), 1);
    }
};

// A Q_OBJECT class defined in a source file needs its generated moc code included in that same
// file, after the class.
QTEST_MAIN(TestUpdateCheckClient)
#include "tst_update_check_client.moc"
