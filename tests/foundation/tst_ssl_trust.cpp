/*
 * Checks which certificate authorities the program trusts and that real TLS connections obey this.
 * Where the bundle is searched for depends on the program's folder and on process-wide TLS
 * settings, so those cases run a copy of this binary as a probe that sets up TLS, prints what it
 * trusts and exits. The remaining tests configure this process itself and talk to local https
 * servers, one with a certificate from the trusted test authority and one from a stranger.
 */
#include "foundation/ssl_trust.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_files.h"
#include "tests/support/test_https_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// main compares the only argument with these two and runs the probe instead of the tests.
const char kProbeArgument[] = "--ssl-trust-probe";
// The same, with the set-up made before the application object exists.
const char kEarlyProbeArgument[] = "--ssl-trust-probe-early";

// Keeps the order of the list, which the expected "Keyloom Test CA|Keyloom Other CA" relies on.
QStringList authority_names(const QList<QSslCertificate> &certificates)
{
    QStringList names;
    for (const QSslCertificate &certificate : certificates)
        names << certificate.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(','));
    return names;
}

// In a copy of this binary: the set-up as the program runs it, with the
// authorities that end up trusted printed for the parent test.
int run_probe(int argc, char **argv, bool early)
{
    // Here the set-up cannot ask Qt for the program's folder through an application object, so it
    // has to find it another way and must not fall back on the working folder.
    if (early)
        keyloomConfigureOsIndependentSsl();
    QCoreApplication app(argc, argv);
    if (!early)
        keyloomConfigureOsIndependentSsl();
    // Read after the set-up, so it shows what a new connection in this process would use. The log
    // goes to standard error and this line to standard output, and the parent reads the two apart.
    const QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QTextStream(stdout) << "trusted=" << authority_names(config.caCertificates()).join(QLatin1Char('|'))
                        << " protocol=" << config.protocol() << '\n';
    return 0;
}

QNetworkReply *get(QNetworkAccessManager &manager, const QUrl &url)
{
    QNetworkRequest request(url);
    // Shorter than the 20 seconds the tests wait, so a stalled connection ends as a reply with an
    // error before the wait gives up.
    request.setTransferTimeout(15000);
    keyloomApplySslConfiguration(&request);
    return manager.get(request);
}

} // namespace

class TestSslTrust : public QObject
{
    Q_OBJECT

private:
    // The authority the program is meant to trust; m_other is a second, unrelated one that stands
    // for a stranger.
    TestCertificates m_shared;
    TestCertificates m_other;
    // Holds the files of the second authority and removes them at the end of the run.
    QTemporaryDir m_otherFolder;

private slots:
    void initTestCase()
    {
        m_shared = keyloom_shared_test_certificates();
        QVERIFY2(m_shared.isValid(), qPrintable(m_shared.error));
        QVERIFY(m_otherFolder.isValid());
        // The separate name lets the probe's output show which of the two authorities was loaded.
        m_other = keyloom_make_test_certificates(m_otherFolder.path(), QStringLiteral("Keyloom Other CA"));
        QVERIFY2(m_other.isValid(), qPrintable(m_other.error));
        QVERIFY(QFile::exists(m_shared.bundleFolder + QStringLiteral("/bundled_cacert.pem")));
    }

    // Layouts of the program folder ("app") and the working folder ("cwd").
    void candidates_data()
    {
        // Paths are relative to a fresh root.
        // "app/ssl/bundled_cacert.pem=other;app/bundled_cacert.pem=both" writes two files, the
        // first with the other authority and the second with both.
        QTest::addColumn<QString>("layout"); // path=content;... content: shared, other, both, empty, garbage
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("early"); // set up before the application object exists

        // The first letter is the message type and is cut off before the comparison. ca_certs is
        // the number of certificates loaded, which is why the bundle with both authorities needs a
        // second text.
        const QString ok1 =
            QStringLiteral("I [SSL_TRUST] stage=configure result=ok ca_certs=1 protocol=TlsV1_2OrLater "
                           "peer_verify=VerifyPeer");
        const QString ok2 = QString(ok1).replace(QStringLiteral("ca_certs=1"), QStringLiteral("ca_certs=2"));
        const QString failed = QStringLiteral("W [SSL_TRUST] stage=load_bundled_cacert result=failed "
                                              "path_hint=ssl/bundled_cacert.pem beside executable");
        QTest::newRow("ssl folder only") << "app/ssl/bundled_cacert.pem=shared"
                                         << "Keyloom Test CA" << ok1 << false;
        QTest::newRow("beside the program only") << "app/bundled_cacert.pem=both"
                                                 << "Keyloom Test CA|Keyloom Other CA" << ok2 << false;
        // Only one authority ends up trusted although the second file holds two: the first usable
        // bundle wins and the files are not merged.
        QTest::newRow("ssl folder before the program folder")
            << "app/ssl/bundled_cacert.pem=other;app/bundled_cacert.pem=both"
            << "Keyloom Other CA" << ok1 << false;
        // An empty file counts as not there, and the search goes on to the next place.
        QTest::newRow("empty ssl bundle is passed over")
            << "app/ssl/bundled_cacert.pem=empty;app/bundled_cacert.pem=both"
            << "Keyloom Test CA|Keyloom Other CA" << ok2 << false;
        // A file with content but no certificate ends the search in failure, even though a good
        // bundle lies in the next place.
        QTest::newRow("garbage ssl bundle stops the search")
            << "app/ssl/bundled_cacert.pem=garbage;app/bundled_cacert.pem=both" << QString() << failed
            << false;
        QTest::newRow("no bundle") << QString() << QString() << failed << false;
        QTest::newRow("working folder is never searched")
            << "cwd/ssl/bundled_cacert.pem=other;cwd/bundled_cacert.pem=other" << QString() << failed
            << false;
        // Both folders hold a usable bundle with different authorities, so the trusted name tells
        // which one was read.
        QTest::newRow("early: the program folder, not the working folder")
            << "app/ssl/bundled_cacert.pem=shared;cwd/ssl/bundled_cacert.pem=other"
            << "Keyloom Test CA" << ok1 << true;
        QTest::newRow("early: the working folder is never searched")
            << "cwd/ssl/bundled_cacert.pem=other;cwd/bundled_cacert.pem=other" << QString() << failed << true;
    }

    // Builds the folders of one layout, runs a copy of this binary from the "app" folder with
    // "cwd" as its working folder, and compares its log and its list of authorities with the row.
    void candidates()
    {
        QFETCH(QString, layout);
        QFETCH(QString, trusted);
        QFETCH(QString, logLine);
        QFETCH(bool, early);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir base(root.path());
        QVERIFY(base.mkpath(QStringLiteral("app")) && base.mkpath(QStringLiteral("cwd")));
        const QString copy = base.filePath(QStringLiteral("app/probe"));
        // The program's folder is where its binary lies, so only a copy can be given bundles
        // without putting them beside the real test binary.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        // The copy has to be executable by its owner, or the probe could not start.
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QHash<QString, QByteArray> contents{
            {QStringLiteral("shared"), m_shared.caPem},
            {QStringLiteral("other"), m_other.caPem},
            {QStringLiteral("both"), m_shared.caPem + m_other.caPem},
            {QStringLiteral("empty"), QByteArray()},
            {QStringLiteral("garbage"), QByteArray("this is no certificate\n")},
        };
        for (const QString &entry : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString content = entry.section(QLatin1Char('='), 1);
            // A misspelt content word in a row would otherwise yield an empty file and quietly
            // test another case.
            QVERIFY(contents.contains(content));
            QVERIFY(
                writeFile(base.filePath(entry.section(QLatin1Char('='), 0, 0)), contents.value(content)));
        }

        QProcess probe;
        probe.setWorkingDirectory(base.filePath(QStringLiteral("cwd")));
        probe.start(copy, {QString::fromLatin1(early ? kEarlyProbeArgument : kProbeArgument)});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QStringList log = QString::fromUtf8(probe.readAllStandardError()).split(QLatin1Char('\n'));
        // The probe prints bare messages, without the letter for their type: "W [SSL_TRUST] ..."
        // is looked for as "[SSL_TRUST] ...".
        const QString expectedLog = logLine.mid(2);
        QVERIFY2(log.contains(expectedLog), qPrintable(log.join('\n')));

        // Both test authorities have Keyloom in their name, so its absence shows that neither was
        // loaded.
        if (trusted.isEmpty()) {
            // The default configuration stays as Qt and the system make it.
            QVERIFY2(!out.contains(QStringLiteral("Keyloom")), qPrintable(out));
        } else {
            // The protocol is printed as the enum's number on both sides. Matching from the start
            // of the output means that no further authority may be in the list.
            QVERIFY2(out.startsWith(
                         QStringLiteral("trusted=%1 protocol=%2").arg(trusted).arg(QSsl::TlsV1_2OrLater)),
                     qPrintable(out));
        }
    }

    // The test authority stays out of the program folder: no private key
    // lies there, and a program started from there after the tests trusts
    // none of the tests' authorities.
    void theProgramFolderHoldsNoTestAuthority()
    {
        // Looks through subfolders and hidden files too, so a key cannot go unnoticed in a corner.
        QDirIterator files(QCoreApplication::applicationDirPath(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QVERIFY2(!path.endsWith(QLatin1String(".key")), qPrintable(path));
        }

        // This time the binary itself is started and not a copy, so the probe sees the real
        // program folder as the tests leave it.
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProbeArgument)});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(!out.contains(QStringLiteral("Keyloom")), qPrintable(out));
    }

    void selfTestReportsTheTlsLibrary()
    {
        MessageCapture capture(MessageCapture::WithType);
        keyloomLogSslSelfTest();
        const QStringList messages = capture.lines();
        // The self-test writes a single line, and WithType puts the letter of its level in front.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("I [SSL_SELF_TEST] supportsSsl=true build=")),
                 qPrintable(messages.first()));
        // The line has to name the TLS library loaded at run time, not only the one the build was
        // made with.
        QVERIFY(messages.first().contains(QSslSocket::sslLibraryVersionString()));
    }

    void onlyTheBundledAuthoritiesAreTrusted()
    {
        // The tests' bundle holds the shared test CA only.
        QVERIFY2(!QFile::exists(m_shared.bundleFolder + QStringLiteral("/ssl/bundled_cacert.pem")),
                 "an ssl/ bundle in the tests' trust folder would take precedence");
        keyloomConfigureOsIndependentSsl();
        const QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // The list is replaced and not extended: the system's own authorities are gone.
        QCOMPARE(config.caCertificates(), QList<QSslCertificate>{m_shared.caCertificate});
        QCOMPARE(config.protocol(), QSsl::TlsV1_2OrLater);
        QCOMPARE(config.peerVerifyMode(), QSslSocket::VerifyPeer);

        QNetworkRequest request;
        keyloomApplySslConfiguration(&request);
        // The request carries the same authorities as the process-wide default.
        QCOMPARE(request.sslConfiguration().caCertificates(), config.caCertificates());
        keyloomApplySslConfiguration(nullptr); // ignored

        QNetworkAccessManager manager;

        TestHttpsServer trusted(m_shared);
        QVERIFY(trusted.listenLocally());
        TestHttpReply pong;
        pong.body = "{\"ok\":true}";
        trusted.enqueueReply("GET", "/api/v1/ping", pong);
        QNetworkReply *reply = get(manager, trusted.url(QStringLiteral("/api/v1/ping?x=1")));
        // The spy is made after the request was sent, yet in time: the reply makes progress only
        // once the event loop runs inside wait.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("{\"ok\":true}"));
        QCOMPARE(trusted.requests().size(), 1);
        QCOMPARE(trusted.requests().first().method, QByteArray("GET"));
        // The server splits the address, so the query is missing from the path and is checked by
        // itself. The scripted reply was found by the path alone.
        QCOMPARE(trusted.requests().first().path, QByteArray("/api/v1/ping"));
        QCOMPARE(trusted.requests().first().query, QByteArray("x=1"));
        reply->deleteLater();

        // A server whose certificate comes from another authority is refused
        // before any request reaches it.
        TestHttpsServer stranger(m_other);
        QVERIFY(stranger.listenLocally());
        // A reply is ready here as well, so if the certificate were accepted the request would
        // succeed and the next checks would fail plainly.
        stranger.enqueueReply("GET", "/api/v1/ping", pong);
        reply = get(manager, stranger.url(QStringLiteral("/api/v1/ping")));
        QSignalSpy refused(reply, &QNetworkReply::finished);
        QVERIFY(refused.wait(20000));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(stranger.requests().isEmpty());
        // The server may notice the broken handshake a little later than the client does, so the
        // count is polled.
        QTRY_COMPARE(stranger.failedHandshakes(), 1);
        reply->deleteLater();
    }

    // Tests the test server: replies queued for the same method and path are used up in turn, and
    // the last one stays in force.
    void scriptedRepliesAreServedInOrder()
    {
        keyloomConfigureOsIndependentSsl();
        TestHttpsServer server(m_shared);
        QVERIFY(server.listenLocally());
        TestHttpReply unauthorised;
        unauthorised.status = 401;
        TestHttpReply created;
        created.status = 201;
        created.body = "{\"token\":\"t\"}";
        server.enqueueReply("POST", "/api/v1/students/sync", unauthorised);
        server.enqueueReply("POST", "/api/v1/students/sync", created);

        QNetworkAccessManager manager;
        QList<int> statuses;
        // One request more than there are replies, to see what the server does when the queue has
        // run down to its last entry.
        for (int i = 0; i < 3; ++i) {
            QNetworkRequest request(server.url(QStringLiteral("/api/v1/students/sync")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            keyloomApplySslConfiguration(&request);
            QNetworkReply *reply = manager.post(request, QByteArray("{\"name\":\"Asha\"}"));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            QVERIFY(finished.wait(20000));
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        }
        // The first request gets 401 and the second 201; the third finds nothing new and gets 201
        // again.
        QCOMPARE(statuses, (QList<int>{401, 201, 201}));
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().last().body, QByteArray("{\"name\":\"Asha\"}"));
        // The header is looked up in lower case, whatever way the client wrote it.
        QCOMPARE(server.requests().last().headers.value("content-type"), QByteArray("application/json"));
    }
};

int main(int argc, char **argv)
{
    // The probes are sorted out before the application object is made, because the early one has
    // to run its set-up without one.
    if (argc == 2 && qstrcmp(argv[1], kProbeArgument) == 0)
        return run_probe(argc, argv, false);
    if (argc == 2 && qstrcmp(argv[1], kEarlyProbeArgument) == 0)
        return run_probe(argc, argv, true);
    QCoreApplication app(argc, argv);
    TestSslTrust test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ssl_trust.moc"
