/*
 * Runs the update controller against a local HTTPS server, from the start of an update to its
 * hand-off or to the message box that ends it. Tests set the archive, signature, status, delay or
 * redirect first, since the server's handler reads these members when a request arrives. The
 * installer and the quit are replaced by recorders, so a finished update neither launches anything
 * nor ends the test. Outcomes are read from signals, the answered boxes, the opened addresses and
 * the folders left in staging. Progress needs a running event loop, which the waiting macros and
 * signal spies provide.
 */
#include "home/ota_update_controller.h"
#include "home/ota_update_staging.h"
#include "home/startup_update_decision.h"
#include "home/update_application_quit.h"
#include "home/update_endpoints.h"
#include "home/updater_handoff.h"
#include "tests/home/update_dialog_answerer.h"
#include "tests/home/update_test_support.h"
#include "tests/home/zip_builder.h"
#include "tests/support/desktop_url_recorder.h"
#include "tests/support/test_files.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty string on success and a message otherwise, so callers can compare with
// QString() and a failed test prints the reason. Error output is merged in because tools such as
// openssl explain themselves there. A program that does not start or runs past 60 seconds also
// counts as failed.
QString runCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
    return QString();
}

} // namespace

class TestOtaUpdateController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    TestHttpsServer *m_server = nullptr;
    QStringList m_handOffs; // extraction folders handed to the installer
    QStringList m_handedArchives; // the signed archives handed with them
    int m_quits = 0;
    DesktopUrlRecorder m_urls;
    QString m_key;      // the publisher's key
    QString m_otherKey; // someone else's
    // The bytes the server sends, kept apart from the files on disk so that a test can alter them
    // after signing. Each prepare or sign replaces both; init does not clear them.
    QByteArray m_archive;
    QByteArray m_signature;
    // When false, the signature's address falls through to the handler's 404 answer.
    bool m_serveSignature = true;
    int m_archiveStatus = 200;
    // Holds back the handler's replies, except a redirect, which replaces the whole reply and its
    // delay with it.
    int m_delayMs = 0;
    QByteArray m_redirectTo; // when set, the archive's address answers with a redirect there

    QString path(const QString &name) const { return m_home.filePath(name); }

    // Builds an archive of entries and signs it with key by the publisher's script.
    bool prepare(const QList<update_test::ZipEntry> &entries, const QString &key)
    {
        // One fixed file serves all tests and is rebuilt each time, so its content is that of the
        // latest prepare or sign.
        const QString zip = path("publish/update.zip");
        QDir().mkpath(path("publish"));
        if (!update_test::makeZip(zip, entries))
            return false;
        return sign(zip, key);
    }

    // Runs the signing script, which leaves the signature beside the archive with .sig added to
    // the name, then loads both into the members the server sends from. The result is true only
    // for a signature of 64 bytes, the length of a raw Ed25519 signature.
    bool sign(const QString &zip, const QString &key)
    {
        const QString error = runCommand(
            qEnvironmentVariable("KEYLOOM_SOURCE_DIR") + QStringLiteral("/scripts/sign_update"), {key, zip});
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        m_archive = readFile(zip);
        m_signature = readFile(zip + ".sig");
        return m_signature.size() == 64;
    }

    QString archiveUrl() const { return m_server->url("/updates/update.zip").toString(); }

    // Counts over the whole run and leaves out requests for the .sig, so a test has to compare
    // with the number it noted at its own start.
    int archiveRequests() const
    {
        int n = 0;
        for (const TestHttpRequest &request : m_server->requests())
            n += request.path == "/updates/update.zip";
        return n;
    }

    // QDir lists nothing for a folder that does not exist, so an empty result covers both an empty
    // base folder and an absent one.
    QStringList stagingFolders() const
    {
        return QDir(otaStagingBaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("KEYLOOM_SOURCE_DIR"),
                 "run through ctest: KEYLOOM_SOURCE_DIR names the sources");
        m_server = update_test::startUpdateService(m_home, this);
        QVERIFY(m_server);
        // Never start a real installer over this build: record the hand-off and the quit.
        update_test_seams::setInstallerHandOff([this](const UpdaterHandoffRequest &request) {
            m_handOffs << request.extractDir;
            m_handedArchives << request.archivePath;
            UpdaterHandoffResult result;
            // Reports a started installer so that the flow goes on to the quit, which the next
            // hook counts.
            result.started = true;
            return result;
        });
        update_test_seams::setApplicationQuitHandler([this] { ++m_quits; });
        // The branches are tried in order: a redirect, when set, takes precedence over the archive
        // at the same address, and whatever matches nothing ends as a 404. The check-update reply
        // belongs to offeredUpdateIsDownloadedVerifiedAndExtracted.
        m_server->setHandler([this](const TestHttpRequest &request) {
            TestHttpReply reply;
            reply.contentType = "application/octet-stream";
            reply.delayMs = m_delayMs;
            if (request.path == "/api/v1/check-update") {
                reply.contentType = "application/json";
                reply.body = "{\"latest_version\":\"5.60\",\"download_url\":\"https://downloads.example/\","
                             "\"show_soft_update_popup\":true}";
            } else if (request.path == "/updates/update.zip" && !m_redirectTo.isEmpty()) {
                reply = TestHttpReply::redirect(m_redirectTo);
            } else if (request.path == "/updates/update.zip") {
                reply.status = m_archiveStatus;
                reply.body = m_archiveStatus == 200 ? m_archive : QByteArray("not here");
            } else if (request.path == "/updates/update.zip.sig" && m_serveSignature) {
                reply.body = m_signature;
            } else {
                reply.status = 404;
            }
            return reply;
        });

        m_key = path("keys/publisher.pem");
        m_otherKey = path("keys/other.pem");
        QDir().mkpath(path("keys"));
        for (const QString &key : {m_key, m_otherKey})
            QCOMPARE(runCommand("openssl", {"genpkey", "-algorithm", "ed25519", "-out", key}), QString());
        QProcess publicKey;
        publicKey.start("openssl", {"pkey", "-in", m_key, "-pubout", "-outform", "DER"});
        QVERIFY(publicKey.waitForFinished(30000));
        // The DER form of an Ed25519 public key is 44 bytes, a 12-byte header followed by the 32
        // raw key bytes. Taking the last 32 yields the bare key that the controller is to check
        // signatures with.
        update_test_seams::setUpdateSigningPublicKey(publicKey.readAllStandardOutput().right(32));
        update_test::installMessageCapture();
    }

    // Resets the switches that change the server's answers. The recorded hand-offs keep growing
    // across tests, which is why the tests look at the last entry.
    void init()
    {
        m_serveSignature = true;
        m_archiveStatus = 200;
        m_delayMs = 0;
        m_redirectTo.clear();
        m_urls.opened.clear();
    }

    void signedUpdateIsUnpacked()
    {
        QVERIFY(prepare({update_test::file("Release/app/Keyloom", "program"),
                         update_test::file("Release/app/MentraUpdater", "installer")},
                        m_key));
        // A folder an earlier update left behind goes when the next one starts.
        QDir().mkpath(otaStagingBaseFolder() + "/update-old/extract");
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        QSignalSpy handOff(&controller, &OtaUpdateController::readyForHandOff);
        // The spaces around the address must be trimmed before it is judged, otherwise this update
        // would not start.
        controller.startUpdate(" " + archiveUrl() + " ", nullptr);
        // startUpdate returns while the work is still going on, with the progress dialog already
        // up. These checks run before the event loop gets a turn.
        QVERIFY(controller.isUpdateRunning());
        auto *dialog = QApplication::topLevelWidgets().isEmpty()
                           ? nullptr
                           : qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->objectName(), QStringLiteral("otaUpdateProgressDialog"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Software Update"));
        QVERIFY(handOff.wait(20000));
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join("|")));
        QVERIFY(!controller.isUpdateRunning());
        const QString extract = handOff.first().first().toString();
        QCOMPARE(readFile(extract + "/Release/app/Keyloom"), QByteArray("program"));
        // The staging folder holds update.zip, update.zip.sig and the unpacked tree under extract.
        QCOMPARE(extract, controller.stagingFolder() + "/extract");
        // The installer gets the archive and its signature as they were downloaded, to check them again.
        QCOMPARE(m_handedArchives.last(), controller.stagingFolder() + "/update.zip");
        QCOMPARE(readFile(m_handedArchives.last()), m_archive);
        QCOMPARE(readFile(m_handedArchives.last() + ".sig"), m_signature);
        // Private staging under the runtime folder, never the shared temporary folder.
        QVERIFY(controller.stagingFolder().startsWith(m_home.filePath("XDG_RUNTIME_DIR/KeyloomOta/update-")));
        // In Qt's permission flags 0x0070 stands for the group and 0x0007 for everyone else, so
        // the masked result must be empty for a folder that only its owner can enter.
        QCOMPARE(QFileInfo(controller.stagingFolder()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(otaStagingBaseFolder()).permissions() & 0x0077, QFileDevice::Permissions());
        // Exactly one folder may remain: update-old is gone, and this update's own folder stays
        // after success because the installer still needs its contents.
        QCOMPARE(stagingFolders(), QStringList({QFileInfo(controller.stagingFolder()).fileName()}));
        // The signature is requested after the archive, so it has to be the last request the
        // server saw.
        const TestHttpRequest last = m_server->requests().last();
        QCOMPARE(last.path, QByteArray("/updates/update.zip.sig"));
    }

    // A refused update (its signature, its entries, an insecure redirect)
    // ends with one box that says why and offers nothing: the refused
    // archive's own address is never opened, even when the student would
    // say yes. Nothing is extracted or left behind.
    void refusedUpdateIsNeverOffered_data()
    {
        // The messages are compared as beginnings only, which leaves room for a reason after texts
        // such as "Download failed:" that end in a line break.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("a flipped byte in the archive")
            << "flip"
            << "Could not extract update package:\nUpdate package signature check failed:\nThe update's "
               "signature does not match";
        QTest::newRow("signed by another key")
            << "other"
            << "Could not extract update package:\nUpdate package signature check failed:\nThe update's "
               "signature does not match";
        QTest::newRow("no signature published") << "missing"
                                                << "Update signature could not be downloaded:\n";
        QTest::newRow("truncated signature")
            << "short"
            << "Could not extract update package:\nUpdate package signature check failed:\nThe update's "
               "signature is missing or malformed.";
        QTest::newRow("empty signature")
            << "empty"
            << "Could not extract update package:\nUpdate package signature check failed:\nThe update's "
               "signature is missing or malformed.";
        QTest::newRow("signed, with an entry that climbs out")
            << "traversal"
            << "Could not extract update package:\nUnsafe path inside update package (blocked):\n../x";
        QTest::newRow("redirected to plain http") << "redirect"
                                                  << "Download failed:\n";
    }

    // Starts from a properly signed archive and introduces one fault, so each row reaches the
    // check it is meant for. Faults in the transfer or signature are made after signing, while the
    // climbing entry goes in before it.
    void refusedUpdateIsNeverOffered()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QList<update_test::ZipEntry> entries{update_test::file("Keyloom", "program")};
        // Added ahead of signing so that the signature is good and the refusal has to come from
        // the check of the entry's path.
        if (fault == "traversal")
            entries << update_test::file("../x", "outside");
        QVERIFY(prepare(entries, fault == "other" ? m_otherKey : m_key));
        // Flips the lowest bit of the middle byte. The length stays the same, so only the
        // signature check can be counted on to notice.
        if (fault == "flip")
            m_archive[m_archive.size() / 2] = char(m_archive[m_archive.size() / 2] ^ 0x01);
        if (fault == "missing")
            m_serveSignature = false;
        // Leaves 63 of the 64 bytes, which must be reported as malformed and not as a mismatch.
        if (fault == "short")
            m_signature.chop(1);
        if (fault == "empty")
            m_signature.clear();
        // An ordinary network failure also starts with "Download failed:", so the informative text
        // and the unopened address below are what identify this case as a refusal.
        if (fault == "redirect")
            m_redirectTo = "http://127.0.0.1:1/updates/update.zip";
        update_test::MessageBoxAnswerer answerer;
        // If the box did offer the address, this answer would accept and the recorder would hold a
        // URL. The empty list below therefore proves that no offer was made.
        answerer.answerYes = true;
        OtaUpdateController controller(nullptr);
        QSignalSpy handOff(&controller, &OtaUpdateController::readyForHandOff);
        controller.startUpdate(archiveUrl(), nullptr);
        // Noted while the update is running, so that its removal can be checked by path
        // afterwards.
        const QString staging = controller.stagingFolder();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 20000);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(message), qPrintable(answerer.texts.first()));
        QCOMPARE(answerer.informativeTexts.first(),
                 QStringLiteral("The update was refused as unsafe; nothing was installed."));
        QCOMPARE(m_urls.opened, QList<QUrl>());
        QVERIFY(handOff.isEmpty());
        QVERIFY(!QFileInfo::exists(staging)); // nothing left, nothing extracted
        QVERIFY(stagingFolders().isEmpty());
    }

    // The second call comes while the first download is held back. It must neither replace the
    // staging folder nor send another request, and the first update must still reach its hand-off.
    void secondStartIsIgnored()
    {
        QVERIFY(prepare({update_test::file("Keyloom", "program")}, m_key));
        m_delayMs = 300;
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        QSignalSpy handOff(&controller, &OtaUpdateController::readyForHandOff);
        const int before = archiveRequests();
        controller.startUpdate(archiveUrl(), nullptr);
        const QString first = controller.stagingFolder();
        controller.startUpdate(archiveUrl(), nullptr);
        QCOMPARE(controller.stagingFolder(), first);
        QVERIFY(handOff.wait(20000));
        QCOMPARE(archiveRequests(), before + 1);
        QVERIFY(answerer.texts.isEmpty());
    }

    // Unlike a refusal, a plain server error leaves the student a way out: the box offers the
    // archive's address, and answering yes opens it. No archive is prepared, because the 404 is
    // sent in its place.
    void downloadErrorOffersTheSameAddress()
    {
        m_archiveStatus = 404;
        update_test::MessageBoxAnswerer answerer;
        answerer.answerYes = true;
        OtaUpdateController controller(nullptr);
        controller.startUpdate(archiveUrl(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 20000);
        QCOMPARE(answerer.texts.size(), 1);
        // Something must follow the heading, so a box without a reason fails here.
        QVERIFY2(answerer.texts.first().startsWith("Download failed:\n") &&
                     answerer.texts.first().size() > QString("Download failed:\n").size(),
                 qPrintable(answerer.texts.first()));
        QCOMPARE(m_urls.opened, QList<QUrl>({QUrl(archiveUrl())}));
        QVERIFY(stagingFolders().isEmpty());
    }

    void cancelDuringTheDownload()
    {
        QVERIFY(prepare({update_test::file("Keyloom", "program")}, m_key));
        m_delayMs = 120000; // only the cancel ends the download
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        controller.startUpdate(archiveUrl(), nullptr);
        QSignalSpy received(m_server, &TestHttpsServer::requestReceived);
        // Waits until the server has the request, so that the cancel hits a transfer in progress
        // and not one still to be sent.
        QVERIFY(received.wait(30000));
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel != nullptr);
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 60000);
        // A cancel during the download has its own text and must end in exactly one box, without a
        // second one reporting the aborted transfer as an error.
        QCOMPARE(answerer.texts, QStringList({"Update download canceled."}));
        QVERIFY(stagingFolders().isEmpty());
    }

    void cancelDuringTheExtraction()
    {
        const QString zip = path("publish/update.zip");
        // The 20,000 entries are empty, so the download stays small while the extraction has many
        // steps between which a cancel can be noticed.
        QVERIFY(update_test::makeEmptyEntriesZip(zip, 20000));
        QVERIFY(sign(zip, m_key));
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        QSignalSpy handOff(&controller, &OtaUpdateController::readyForHandOff);
        bool clicked = false;
        // Clicks cancel at the first rendering that still leaves entries to unpack; at 20,000 it
        // would be too late. The flag keeps later renderings from clicking again. The expected
        // text names the extraction, so that rendering must not come from the download.
        connect(&controller, &OtaUpdateController::progressRendered, [&](int value, int, const QString &) {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (clicked || value >= 20000 || dialog == nullptr)
                return;
            clicked = true;
            dialog->findChild<QPushButton *>()->click();
        });
        controller.startUpdate(archiveUrl(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 30000);
        QVERIFY(clicked);
        QVERIFY(handOff.isEmpty());
        QCOMPARE(answerer.texts,
                 QStringList({"Could not extract update package:\nUpdate extraction canceled."}));
        QVERIFY(stagingFolders().isEmpty());
    }

    void inactivityTimeOut()
    {
        QVERIFY(prepare({update_test::file("Keyloom", "program")}, m_key));
        // The service accepts the request and then says nothing for far
        // longer than the test waits: only the inactivity time-out ends it.
        m_delayMs = 120000;
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        // Set before the start so that it governs this download. The message quotes the value in
        // use, which is why it says 300 ms; the default of 30,000 ms is checked separately at the
        // end.
        controller.setInactivityTimeoutMs(300);
        controller.startUpdate(archiveUrl(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 60000);
        QCOMPARE(
            answerer.texts,
            QStringList({"Download failed:\nNo data was received for 300 ms; the connection timed out."}));
        QVERIFY(stagingFolders().isEmpty());
        QCOMPARE(OtaUpdateController::kDefaultInactivityTimeoutMs, 30000);
    }

    // Makes the disk write fail by lowering the process's limit on file size to 512 KiB, a quarter
    // of the archive's payload. The update must then end with the write error and leave no staging
    // folder.
    void shortWriteFailsTheUpdate()
    {
        // An archive of 2 MiB that does not compress.
        QByteArray noise(2 << 20, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run. fillRange counts in 32-bit words, so
        // 2,097,152 bytes need 524,288 of them.
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(prepare({update_test::file("Keyloom", noise)}, m_key));
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write returns an error that the controller can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again afterwards. This comes after prepare because
        // signing has to write the full archive.
        small.rlim_cur = 512 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        controller.startUpdate(archiveUrl(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isUpdateRunning(), 20000);
        // Put back ahead of the checks on the message, since a failing check returns from the
        // function at once.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith("Could not write the update to disk:\n"),
                 qPrintable(answerer.texts.first()));
        QVERIFY(stagingFolders().isEmpty());
    }

    void invalidAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        const QString invalid = QStringLiteral("Invalid download URL.");
        QTest::newRow("no scheme") << "downloads.example/updates/update.zip" << invalid;
        QTest::newRow("plain http") << "http://127.0.0.1:1/updates/update.zip" << invalid;
        QTest::newRow("file") << "file:///tmp/update.zip" << invalid;
        // The build's default when no download location is known: never asked.
        QTest::newRow("a host under .invalid")
            << "https://downloads.keyloom.invalid/updates/update.zip"
            << "No update download address is set for this copy of Keyloom, so the update cannot be "
               "downloaded.";
    }

    // These addresses are turned down inside startUpdate itself: the box has been answered and no
    // update is running by the time it returns, and no staging folder was ever created.
    void invalidAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, said);
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        const int before = m_server->requests().size();
        controller.startUpdate(address, nullptr);
        QVERIFY(!controller.isUpdateRunning());
        QCOMPARE(answerer.texts, QStringList({said}));
        QCOMPARE(m_server->requests().size(), before);
        QVERIFY(controller.stagingFolder().isEmpty());
    }

    // The whole road: the service offers an update, the student takes it, and
    // the signed archive ends unpacked in the staging folder for the installer.
    void offeredUpdateIsDownloadedVerifiedAndExtracted()
    {
        QVERIFY(prepare({update_test::file("Keyloom/Keyloom", "new program"),
                         update_test::file("Keyloom/MentraUpdater", "installer")},
                        m_key));
        qputenv("KL_API_BASE_URL", m_server->url("/api/v1").toString().toUtf8());
        // The service's answer names a different host as download_url, so this hook is what
        // directs the archive download to the test server.
        update_test_seams::setUpdateArchiveUrl(archiveUrl());
        update_test::MessageBoxAnswerer answerer;
        QWidget window;
        UpdateSidebarWidgets sidebar{new QLabel("Version 5.55", &window), new QLabel(&window),
                                     new QPushButton("UPDATE NOW", &window)};
        window.show();
        // The offer appears at some later moment and may run an event loop of its own. A timer
        // keeps firing there too, so it looks for the dialog every 10 ms and presses the button.
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "softUpdateDialog" && widget->isVisible()) {
                    // Stopped before the click, because the click may start a nested event loop in
                    // which the timer would otherwise fire again.
                    clicker.stop();
                    widget->findChild<QPushButton *>("softUpdatePrimary")->click();
                }
        });
        clicker.start(10);
        startStartupUpdateCheck(&window, sidebar);
        // The controller is created as a child of the window once the offer is taken, so finding
        // it there shows that the click had its effect.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<OtaUpdateController *>() != nullptr, 10000);
        auto *controller = window.findChild<OtaUpdateController *>();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isUpdateRunning(), 20000);
        QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join("|")));
        QCOMPARE(readFile(controller->stagingFolder() + "/extract/Keyloom/Keyloom"),
                 QByteArray("new program"));
        QCOMPARE(m_handOffs.last(), controller->stagingFolder() + "/extract");
        // Waits rather than checks once, as the quit may follow the end of the update with a
        // delay.
        QTRY_VERIFY(m_quits > 0);
        QCOMPARE(sidebar.newVersionLabel->text(), QStringLiteral("New Version: 5.60"));
        // The hook is global, so the address is cleared for the tests that follow.
        update_test_seams::setUpdateArchiveUrl(QString());
    }

    // Records the time, value and label of each rendering, so one index describes one rendering in
    // all three lists. The gap check accepts 74 ms because clock counts whole milliseconds and is
    // read here, not where the controller decides. The final rendering is exempt, since it must
    // appear however soon it follows the one before.
    void extractionProgressIsThrottled()
    {
        const QString zip = path("publish/update.zip");
        QVERIFY(update_test::makeEmptyEntriesZip(zip, 5000));
        QVERIFY(sign(zip, m_key));
        update_test::MessageBoxAnswerer answerer;
        OtaUpdateController controller(nullptr);
        QSignalSpy handOff(&controller, &OtaUpdateController::readyForHandOff);
        QList<qint64> times;
        QList<int> values;
        QStringList labels;
        QElapsedTimer clock;
        clock.start();
        connect(&controller, &OtaUpdateController::progressRendered,
                [&](int value, int, const QString &label) {
                    times << clock.elapsed();
                    values << value;
                    labels << label;
                });
        controller.startUpdate(archiveUrl(), nullptr);
        QVERIFY(handOff.wait(30000));
        QVERIFY(!values.isEmpty());
        // Throttling may drop steps on the way but not the last one, or the dialog would stop
        // short of 5000.
        QCOMPARE(values.last(), 5000);
        QCOMPARE(labels.last(), QStringLiteral("Extracting update… 5000 / 5000  (Done)"));
        // Between two renderings that are not the final one lie at least 75 ms.
        for (int i = 1; i < values.size(); ++i)
            if (values[i] < 5000)
                QVERIFY2(times[i] - times[i - 1] >= 74, qPrintable(QStringLiteral("%1 ms at %2 of %3")
                                                                       .arg(times[i] - times[i - 1])
                                                                       .arg(i)
                                                                       .arg(labels.join("|"))));
        // Allows fewer than 500 renderings for 5000 entries. At 75 ms apart, 500 would take over
        // 37 seconds, longer than the 30 seconds allowed for the hand-off.
        QVERIFY(values.size() < 5000 / 10);
        QVERIFY(answerer.texts.isEmpty());
    }
};

// With Qt Widgets in use this macro creates a QApplication, which the dialogs and message boxes in
// these tests require.
QTEST_MAIN(TestOtaUpdateController)
#include "tst_ota_update_controller.moc"
