/*
 * Drives the startup update decision from the service's answer to what the user sees: a local
 * HTTPS server answers the check, and the tests look at the dialogs, the sidebar, the stored lock,
 * the addresses opened and the quits that follow. The mandatory dialog blocks its caller, so a
 * test first arms a polling timer, then makes the call that opens the dialog, and the timer's
 * action inspects and ends it from inside. The lock is read both as the update code sees it and as
 * the store holds it, since the two can differ. Log messages tell when an asynchronous check has
 * been dealt with. The tests share one server and one set of recorders, and init() clears the
 * recorders and the lock before each test.
 */
#include "foundation/keyloom_paths_win32.h"
#include "home/mandatory_update_dialog.h"
#include "home/ota_kill_switch_store.h"
#include "home/ota_update_controller.h"
#include "home/startup_update_decision.h"
#include "home/update_application_quit.h"
#include "home/update_endpoints.h"
#include "home/update_kill_switch.h"
#include "tests/home/update_dialog_answerer.h"
#include "tests/home/update_test_support.h"
#include "tests/support/desktop_url_recorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Runs action once, when a visible top-level widget named objectName shows.
void whenShown(const QString &objectName, std::function<void(QWidget *)> action)
{
    // Has no parent and outlives this call: the timer fires later, from the event loop that the
    // opened dialog runs, and deletes itself once the widget is found.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible()) {
                // Stopped before the action runs, because an action may process events itself and
                // a second tick would then start it again. deleteLater() rather than delete, since
                // the running lambda and the action it holds go away with the timer's connection.
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
    });
    timer->start();
}

QWidget *shownWidget(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    // Null is the ordinary result while no such window is up; callers that poll or act as a
    // fallback test for it.
    return nullptr;
}

void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, Qt::Key(key), modifiers);
}

// A stand-in for the home screen: a window with the sidebar's three widgets.
struct HomeScreen
{
    // Must stay declared before screen, whose initializer takes its address. Being a plain member,
    // it also deletes the screen, the layout and the sidebar widgets when the struct goes out of
    // scope.
    QWidget window;
    QWidget *screen = new QWidget(&window);
    UpdateSidebarWidgets sidebar;

    HomeScreen()
    {
        auto *layout = new QVBoxLayout(screen);
        sidebar.versionLabel = new QLabel(QStringLiteral("Version 5.55"), screen);
        sidebar.newVersionLabel = new QLabel(screen);
        sidebar.updateNowLink = new QPushButton(QStringLiteral("UPDATE NOW"), screen);
        sidebar.updateNowLink->setObjectName(QStringLiteral("sidebarUpdateNowLink"));
        layout->addWidget(sidebar.versionLabel);
        layout->addWidget(sidebar.newVersionLabel);
        layout->addWidget(sidebar.updateNowLink);
        // Hidden explicitly before the window shows, so that a later isHidden() or isVisible() on
        // these two tells only what the update code did to them.
        sidebar.newVersionLabel->hide();
        sidebar.updateNowLink->hide();
        window.show();
    }
};

// Builds the answer as it stands after parsing, for tests that call applyStartupUpdateDecision()
// directly and so need neither the server nor its delay.
DashboardUpdateInfo mandatoryAnswer(const QString &version, const QString &url)
{
    DashboardUpdateInfo info;
    info.jsonOk = info.ok = info.isMandatoryUpdate = true;
    info.latestVersion = version;
    info.downloadUrl = url;
    return info;
}

// Asks the store itself, not isUpdateKillSwitchActive(). The two disagree on purpose in two tests:
// a lock that could not be written is active but not stored, and an unusable stored lock is stored
// but not active.
bool storedLock()
{
    OtaKillSwitchState state;
    OtaKillSwitchStore::load(&state);
    return state.isKilled;
}

// The bytes of both lock files, to see that nothing was written.
QByteArray lockFileBytes()
{
    QByteArray bytes;
    for (const std::wstring &path : {KeyloomOtaStatePathWin32(), KeyloomOtaStateBackupPathWin32()}) {
        QFile file(QString::fromStdString(KeyloomWideToUtf8Win32(path)));
        // A file that cannot be opened gets its own marker, so creating an empty file also counts
        // as a change: two absent files give "(none)|(none)|", and an empty first one gives
        // "|(none)|".
        bytes += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        bytes += '|';
    }
    return bytes;
}

// Presses the button of any mandatory dialog that opens while it lives, so
// that a dialog that should not have opened ends instead of hanging the test.
struct MandatoryDialogWatch
{
    // A member, so polling ends with the struct and the lambda's captured this cannot outlive it.
    // It keeps running after a click, unlike whenShown(), so a second dialog is ended too.
    QTimer timer;
    // Set when a dialog is first seen and not reset, so a test can still read it after the dialog
    // has gone.
    bool shown = false;

    MandatoryDialogWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *dialog = shownWidget("mandatoryUpdateDialog")) {
                shown = true;
                dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
            }
        });
        timer.start(10);
    }
};

} // namespace

// The slots share the server and the members below. The prepared reply is not reset between tests,
// so a test that starts a check calls answerCheck() first.
class TestUpdateDecision : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    TestHttpsServer *m_server = nullptr;
    DesktopUrlRecorder m_urls;
    // Counts calls of the quit handler installed in initTestCase(), which stands in for ending the
    // process, so the code after a quit still runs and can be checked.
    int m_quits = 0;
    // Read by the server's handler when a request comes in, not when the check is started.
    QByteArray m_checkReply;
    int m_checkStatus = 200;

    void answerCheck(int status, const QByteArray &body)
    {
        m_checkStatus = status;
        m_checkReply = body;
    }

    // Counts over all requests the server has recorded so far, so a test takes the number
    // beforehand and compares against it plus one or two.
    int requestsFor(const QByteArray &path) const
    {
        int n = 0;
        for (const TestHttpRequest &request : m_server->requests())
            n += request.path == path;
        return n;
    }

private slots:
    void initTestCase()
    {
        m_server = update_test::startUpdateService(m_home, this);
        QVERIFY(m_server);
        // Paths other than the check get a 404, the update archive included. That is how the
        // optional update test reaches a failed download without needing an archive.
        m_server->setHandler([this](const TestHttpRequest &request) {
            if (request.path == "/api/v1/check-update") {
                TestHttpReply reply = TestHttpReply::json(m_checkReply, m_checkStatus);
                reply.delayMs = 300; // arrives while a dialog runs
                return reply;
            }
            return TestHttpReply::json("no", 404);
        });
        // Points the check at the local server; the base ends in /api/v1, which is why the handler
        // matches /api/v1/check-update. It has to be set before the first check is started.
        qputenv("KL_API_BASE_URL", m_server->url("/api/v1").toString().toUtf8());
        update_test_seams::setUpdateArchiveUrl(m_server->url("/updates/update.zip").toString());
        update_test_seams::setApplicationQuitHandler([this] { ++m_quits; });
        update_test::installMessageCapture();
    }

    void init()
    {
        m_quits = 0;
        m_urls.opened.clear();
        update_test::clearMessages();
        // Restored before the lock is cleared on the next line: with a failing writer left over
        // from a test that stopped early, the release could not be stored.
        ota_kill_switch_test_seams::setPairWriter(nullptr);
        QVERIFY(setUpdateKillSwitchActive(false, QString(), QString()));
    }

    void mandatoryDialogCannotBeDismissed()
    {
        bool checked = false;
        whenShown("mandatoryUpdateDialog", [&](QWidget *widget) {
            // The cast gives access to reject(), which QWidget does not have, and lets the pointer
            // be compared with the global one of the same type.
            auto *dialog = static_cast<mandatory_dialog_internal::MandatoryUpdateDialog *>(widget);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Mandatory Update Required"));
            QCOMPARE(dialog->findChild<QLabel *>("mandatoryUpdateTitle")->text(),
                     QStringLiteral("Latest Version Available: \u2014"));
            QVERIFY(!dialog->findChild<QLabel *>("mandatoryUpdateBody")->text().isEmpty());
            QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(mandatory_dialog_internal::g_activeMandatoryDialog.data(), dialog);
            pressKey(dialog, Qt::Key_Escape);
            pressKey(dialog, Qt::Key_F4, Qt::AltModifier);
            dialog->close();
            dialog->reject();
            // Lets queued events run first, so a close that was merely postponed would show up in
            // the checks that follow.
            QCoreApplication::processEvents();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_quits, 0);
            // A failing QVERIFY or QCOMPARE returns only from this lambda. Setting the flag last
            // tells the outer test that the action ran and got past all the checks above.
            checked = true;
            pressKey(dialog, Qt::Key_Return); // the default button
        });
        // Returns only when the dialog has ended. The blank version is shown as a dash in the
        // title, and with an empty address the button has nothing to open.
        showMandatoryUpdateDialog(nullptr, "  ", QUrl());
        QVERIFY(checked);
        QCOMPARE(m_quits, 2); // the button's quit, then the quit on the way out
        QVERIFY(m_urls.opened.isEmpty());
        QVERIFY(mandatory_dialog_internal::g_activeMandatoryDialog.isNull());
        QVERIFY(update_test::messagesWith("mandatory_dialog_rejected").isEmpty());
    }

    void mandatoryButtonOpensOnlyHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://downloads.example/keyloom" << true;
        QTest::newRow("plain http") << "http://downloads.example/keyloom" << false;
    }

    // The address decides only whether something is opened. Both rows expect a quit, so a refused
    // http address does not keep the application running.
    void mandatoryButtonOpensOnlyHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        whenShown("mandatoryUpdateDialog", [](QWidget *dialog) {
            dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        showMandatoryUpdateDialog(nullptr, "6.0", QUrl(address));
        QCOMPARE(m_urls.opened.size(), opened ? 1 : 0);
        QVERIFY(m_quits > 0);
    }

    void mandatoryAnswerStoresTheLock()
    {
        HomeScreen home;
        bool lockedInside = false;
        whenShown("mandatoryUpdateDialog", [&](QWidget *dialog) {
            // Read while the dialog is up, which shows that the lock is stored before the user
            // sees anything; ending the program at this point would not lose it.
            lockedInside = storedLock();
            QCOMPARE(dialog->findChild<QLabel *>("mandatoryUpdateTitle")->text(),
                     QStringLiteral("Latest Version Available: 6.0"));
            // The screen is what gets passed in, yet the dialog belongs to the top-level window
            // around it.
            QCOMPARE(dialog->parentWidget(), &home.window);
            dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        // The spaces around the version must be gone both in the title and in the stored lock,
        // which are each compared with plain 6.0.
        applyStartupUpdateDecision(home.screen, home.sidebar, mandatoryAnswer(" 6.0 ", "https://d/x"));
        QVERIFY(lockedInside);
        QCOMPARE(m_urls.opened, QList<QUrl>({QUrl("https://d/x")}));
        QVERIFY(m_quits > 0);
        // Quitting through the dialog keeps the lock for the next start.
        QString version;
        QVERIFY(isUpdateKillSwitchActive(&version));
        QCOMPARE(version, QStringLiteral("6.0"));
        bool shownAgain = false;
        whenShown("mandatoryUpdateDialog", [&](QWidget *dialog) {
            shownAgain = true;
            dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        // Plays the next start, with no answer from the service involved. True means that a dialog
        // was shown, so the action above has to be armed before this blocking call.
        QVERIFY(enforceStartupUpdateKillSwitch(&home.window));
        QVERIFY(shownAgain);
    }

    void lockThatCannotBeStoredIsHeldInMemory()
    {
        // Replaces the writing of the two lock files with one that always reports failure, so the
        // lock can live only in memory.
        ota_kill_switch_test_seams::setPairWriter([](const std::wstring &, const void *, std::uint64_t,
                                                     const std::wstring &, const void *,
                                                     std::uint64_t) { return false; });
        HomeScreen home;
        bool heldInside = false;
        whenShown("mandatoryUpdateDialog", [&](QWidget *dialog) {
            heldInside = isUpdateKillSwitchActive() && !storedLock();
            dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        applyStartupUpdateDecision(home.screen, home.sidebar, mandatoryAnswer("6.0", "https://d/x"));
        QVERIFY(heldInside);
        QCOMPARE(update_test::messagesWith("[UPDATE_CHECK] stage=mandatory_kill_switch_persist_failed "
                                           "action=dialog_with_lock_in_memory")
                     .size(),
                 1);
        // The real writer comes back first, so that the release below can be stored and its result
        // checked.
        ota_kill_switch_test_seams::setPairWriter(nullptr);
        QVERIFY(setUpdateKillSwitchActive(false, QString(), QString()));
        QVERIFY(!isUpdateKillSwitchActive());
    }

    void storedLockReleasedByAnAnswerInsideTheDialog()
    {
        // The lock must be in place before the enforcement below, which otherwise would have no
        // dialog to show.
        QVERIFY(setUpdateKillSwitchActive(true, "6.0", "https://d/x"));
        answerCheck(200, "{\"is_mandatory_update\":false}");
        HomeScreen home;
        // Should the release never come, the button ends the test.
        QTimer::singleShot(15000, [] {
            if (QWidget *dialog = shownWidget("mandatoryUpdateDialog"))
                dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        // Started before the dialog, because the next call blocks. The reply is held back 300 ms
        // and so arrives in the dialog's own event loop, where it releases the lock and closes the
        // dialog.
        startStartupUpdateCheck(home.screen, home.sidebar);
        QVERIFY(enforceStartupUpdateKillSwitch(&home.window));
        // No quit means that the answer closed the dialog and not its button, although the call
        // returned true as it does after a click.
        QCOMPARE(m_quits, 0);
        QVERIFY(!storedLock());
        QCOMPARE(update_test::messagesWith("stage=mandatory_dialog_recovered").size(), 1);
        QCOMPARE(
            update_test::messagesWith("stage=ota_recovery_begin kill_switch=1 dialog=1 mandatory=0").size(),
            1);
        QCOMPARE(update_test::messagesWith("stage=ota_recovery_complete").size(), 1);
        QVERIFY(home.sidebar.newVersionLabel->isHidden()); // nothing to advertise
    }

    // A mandatory answer without a usable version or an https address to
    // download from would lock the student out with nothing to install: it
    // is an unusable answer and changes nothing.
    void unusableMandatoryAnswerLocksNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Valid JSON with the wrong types: a number for the version and a list for the address,
        // where text is needed.
        QTest::newRow("numeric version, list address")
            << QByteArray("{\"is_mandatory_update\":true,\"latest_version\":5,\"download_url\":[\"x\"]}");
        // The flag still counts as mandatory, since the test expects the unusable-answer message.
        // The address is fine here, so the version alone spoils the answer.
        QTest::newRow("huge flag, no version") << QByteArray(
            "{\"is_mandatory_update\":1e308,\"latest_version\":\"99999999999999999999999.1e308\","
            "\"download_url\":\"https://d/x\"}");
        QTest::newRow("no download address")
            << QByteArray("{\"is_mandatory_update\":\"yes\",\"latest_version\":\"6.0\"}");
        // The fields sit inside a "data" object and must be found there too; otherwise the answer
        // would not be recognised as mandatory and the expected message would be absent.
        QTest::newRow("plain http address")
            << QByteArray("{\"data\":{\"is_mandatory_update\":true,\"latest_version\":\"6.0\","
                          "\"download_url\":\"http://d/x\"}}");
        // Going through QJsonDocument escapes line breaks and control characters, so those rows
        // stay valid JSON and are turned down for their content, not as a broken body.
        const auto mandatory = [](const QString &version, const QString &address) {
            return QJsonDocument(QJsonObject{
                                     {"is_mandatory_update", true},
                                     {"latest_version", version},
                                     {"download_url", address},
                                 })
                .toJson(QJsonDocument::Compact);
        };
        // Two characters plus 63 zeros make 65, one more than the longest usable version.
        QTest::newRow("version of 65") << mandatory(QStringLiteral("6.") + QString(63, '0'), "https://d/x");
        QTest::newRow("dotted version of a megabyte")
            << mandatory(QStringLiteral("6.") + QStringLiteral("1.").repeated(512 * 1024), "https://d/x");
        QTest::newRow("version with a line break") << mandatory("6.0\n7.0", "https://d/x");
        QTest::newRow("address of 2049")
            << mandatory("6.0", QStringLiteral("https://d/") + QString(2039, 'a'));
        // The text before the @ is user information, so the host is other.example even though the
        // address seems to begin with another one.
        QTest::newRow("address with user information")
            << mandatory("6.0", "https://keyloom.example@other.example/update.zip");
        QTest::newRow("address with a line break") << mandatory("6.0", "https://d/x\nhttps://other.example/");
        QTest::newRow("address with a control character")
            << mandatory("6.0", QStringLiteral("https://d/\u0001x"));
    }

    void unusableMandatoryAnswerLocksNothing()
    {
        QFETCH(QByteArray, body);
        answerCheck(200, body);
        // Taken after init() has released the lock, so the later comparison covers only what this
        // answer caused.
        const QByteArray filesBefore = lockFileBytes();
        HomeScreen home;
        MandatoryDialogWatch watch;
        startStartupUpdateCheck(home.screen, home.sidebar);
        QTRY_VERIFY_WITH_TIMEOUT(!update_test::messagesWith("[UPDATE_CHECK] stage=response_").isEmpty(),
                                 10000);
        // The message may be logged before the decision has been carried out. These 100 ms give
        // the watch, which polls every 10 ms, time to catch a dialog that follows it.
        QTest::qWait(100);
        QVERIFY(!watch.shown);
        QCOMPARE(m_quits, 0);
        QVERIFY(!isUpdateKillSwitchActive());
        QCOMPARE(lockFileBytes(), filesBefore);
        QCOMPARE(update_test::messagesWith("[UPDATE_CHECK] stage=mandatory_answer_unusable").size(), 1);
        QVERIFY(home.sidebar.newVersionLabel->isHidden());
    }

    // An answer at the bounds (a version of 64 characters, an address of
    // 2,048) is usable: the lock holds it whole.
    void mandatoryAnswerAtTheBoundsLocks()
    {
        // 2 + 62 = 64 characters here and 10 + 2,038 = 2,048 below: one less each than the rows
        // that are refused.
        const QString version = QStringLiteral("6.") + QString(62, '0');
        const QString address = QStringLiteral("https://d/") + QString(2038, 'a');
        answerCheck(200, QJsonDocument(QJsonObject{
                                           {"is_mandatory_update", true},
                                           {"latest_version", version},
                                           {"download_url", address},
                                       })
                             .toJson(QJsonDocument::Compact));
        HomeScreen home;
        MandatoryDialogWatch watch;
        startStartupUpdateCheck(home.screen, home.sidebar);
        // The watch sets its flag and clicks in the same timer call, so once this wait sees the
        // flag, the button has been pressed and the address can be checked.
        QTRY_VERIFY_WITH_TIMEOUT(watch.shown, 10000);
        QString storedVersion;
        QString storedAddress;
        QVERIFY(isUpdateKillSwitchActive(&storedVersion, &storedAddress));
        QCOMPARE(storedVersion, version);
        QCOMPARE(storedAddress, address);
        QCOMPARE(m_urls.opened, QList<QUrl>({QUrl(address)}));
    }

    // The lock window never grows past the screen, whatever it is given to
    // show: a long version is cut short to fit, and the window's size is
    // bound to the screen's available area.
    void lockWindowStaysWithinTheScreen_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("64 characters") << QStringLiteral("6.") + QString(62, '0');
        // The megabyte rows strain the window in different ways: this one offers no space to wrap
        // at and pushes the width, while the words below can wrap and push the height, as do the
        // thousand line breaks.
        QTest::newRow("a megabyte without a break")
            << QStringLiteral("6.") + QStringLiteral("1.").repeated(512 * 1024);
        QTest::newRow("a megabyte of words") << QStringLiteral("6 ").repeated(512 * 1024);
        QTest::newRow("a thousand lines") << QStringLiteral("6.0\n").repeated(1000);
    }

    void lockWindowStaysWithinTheScreen()
    {
        QFETCH(QString, version);
        QRect frame;
        QRect available;
        QString title;
        bool versionFits = false;
        whenShown("mandatoryUpdateDialog", [&](QWidget *dialog) {
            // Measured while the dialog is visible and laid out, and copied out because the dialog
            // is gone once the call returns. The frame geometry includes the window's title bar
            // and borders, which must fit as well.
            frame = dialog->frameGeometry();
            available = dialog->screen()->availableGeometry();
            const QLabel *label = dialog->findChild<QLabel *>("mandatoryUpdateTitle");
            title = label->text();
            // The version's line shows whole, its ellipsis included.
            versionFits = label->fontMetrics().horizontalAdvance(title.section(QStringLiteral(": "), 1)) <=
                          label->contentsRect().width();
            dialog->findChild<QPushButton *>("mandatoryUpdatePrimary")->click();
        });
        showMandatoryUpdateDialog(nullptr, version, QUrl("https://d/x"));
        // A default QRect is not valid, so this also proves that the action ran and that the
        // values below are real measurements.
        QVERIFY(frame.isValid());
        QVERIFY2(available.contains(frame),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(title.startsWith(QStringLiteral("Latest Version Available: ")));
        // The fixed text takes 26 characters, so a version of 1,048,578 characters passes only if
        // it was cut. The bound is loose because the cut depends on font and width.
        QVERIFY(title.size() < 400);
        QVERIFY(versionFits);
    }

    // A lock stored from such an answer (by an earlier version) is not shown.
    void unusableStoredLockIsNotShown_data()
    {
        // A stored lock is held to the same limits as an answer from the service, so a row here
        // has its counterpart among the unusable answers.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty texts") << QString() << QString();
        QTest::newRow("no version") << "99999999999999999999999.1e308"
                                    << "https://d/x";
        QTest::newRow("no address") << "6.0" << QString();
        QTest::newRow("plain http address") << "6.0"
                                            << "http://d/x";
        QTest::newRow("version of 65") << QStringLiteral("6.") + QString(63, '0') << "https://d/x";
        QTest::newRow("address with user information") << "6.0"
                                                       << "https://keyloom.example@other.example/update.zip";
        QTest::newRow("address with a line break") << "6.0"
                                                   << "https://d/x\nhttps://other.example/";
    }

    void unusableStoredLockIsNotShown()
    {
        QFETCH(QString, version);
        QFETCH(QString, address);
        // Written straight through the store, like a file that is already there when the program
        // starts.
        QVERIFY(OtaKillSwitchStore::saveAndVerify(OtaKillSwitchState{true, version, address, 0}));
        HomeScreen home;
        MandatoryDialogWatch watch;
        // False tells the caller that nothing was enforced and that startup may go on.
        QVERIFY(!enforceStartupUpdateKillSwitch(&home.window));
        QVERIFY(!watch.shown);
        QCOMPARE(m_quits, 0);
        QVERIFY(!isUpdateKillSwitchActive());
        QVERIFY(storedLock()); // left as it was
    }

    void failedCheckChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // With status 200 this same body releases a stored lock, as the recovery test shows. Here
        // the status alone must keep it from being obeyed.
        QTest::newRow("500") << 500 << QByteArray("{\"is_mandatory_update\":false}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }

    void failedCheckChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // A lock has to be in place, or a wrong release could not be noticed.
        QVERIFY(setUpdateKillSwitchActive(true, "6.0", "https://d/x"));
        answerCheck(status, body);
        HomeScreen home;
        startStartupUpdateCheck(home.screen, home.sidebar);
        // A failed check can end in different stages depending on how it fails, so one of the
        // three is enough to go on.
        QTRY_VERIFY_WITH_TIMEOUT(
            !update_test::messagesWith("[UPDATE_CHECK] stage=response_handled").isEmpty() ||
                !update_test::messagesWith("[UPDATE_CHECK] stage=network_error").isEmpty() ||
                !update_test::messagesWith("[UPDATE_CHECK] stage=http_error").isEmpty(),
            10000);
        QTest::qWait(50);
        QVERIFY(storedLock());
        QVERIFY(home.sidebar.newVersionLabel->isHidden());
        // The check by itself opens no dialog for the stored lock; that is left to
        // enforceStartupUpdateKillSwitch(), which is not called here.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(m_quits, 0);
    }

    void optionalUpdateInSidebarAndDialog()
    {
        answerCheck(200, "{\"latest_version\":\"5.60\",\"download_url\":\"https://d/x\","
                         "\"show_soft_update_popup\":true}");
        // Has to exist before the download starts, since it answers the error box that the failed
        // download opens and keeps its text for the checks below.
        update_test::MessageBoxAnswerer answerer; // the 404 of the archive
        HomeScreen home;
        bool sidebarFirst = false;
        whenShown("softUpdateDialog", [&](QWidget *dialog) {
            // Read as the dialog appears, to show that the sidebar already advertises the new
            // version before the user decides.
            sidebarFirst = home.sidebar.newVersionLabel->isVisible();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Update Available"));
            QStringList meta;
            for (QLabel *label : dialog->findChildren<QLabel *>("softUpdateMeta"))
                meta << label->text();
            QCOMPARE(meta, QStringList({"Current Version: 5.55", "Latest Version: 5.60"}));
            dialog->findChild<QPushButton *>("softUpdatePrimary")->click();
        });
        // The baseline for both downloads: the dialog's button must bring the count to one more,
        // the sidebar link to two more.
        const int archiveRequests = requestsFor("/updates/update.zip");
        startStartupUpdateCheck(home.screen, home.sidebar);
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor("/updates/update.zip") == archiveRequests + 1, 10000);
        QVERIFY(sidebarFirst);
        QCOMPARE(home.sidebar.versionLabel->text(), QStringLiteral("Current Version: 5.55"));
        QCOMPARE(home.sidebar.newVersionLabel->text(), QStringLiteral("New Version: 5.60"));
        QVERIFY(home.sidebar.updateNowLink->isVisible());
        QCOMPARE(home.window.findChildren<OtaUpdateController *>().size(), 1); // owned by the dialog's parent
        // Waits until the first failure has been reported and answered, so that the second update
        // does not start while the first is still running.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 1, 10000);

        // UPDATE NOW starts another update from the fixed archive address, never the answer's.
        home.sidebar.updateNowLink->click();
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor("/updates/update.zip") == archiveRequests + 2, 10000);
        // findChildren() searches the whole subtree. Asking the screen leaves out the first
        // controller, which belongs to the window, and finds only the one started from the
        // sidebar.
        QCOMPARE(home.screen->findChildren<OtaUpdateController *>().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 2, 10000);
        QVERIFY(answerer.texts.last().startsWith("Download failed:\n"));
    }

    void optionalUpdateWithoutPopupOnlyInSidebar()
    {
        answerCheck(200, "{\"latest_version\":\"5.60\",\"download_url\":\"https://d/x\"}");
        HomeScreen home;
        bool dialogShown = false;
        // Should the dialog appear after all, it is rejected so that the test fails on the flag
        // and does not hang.
        whenShown("softUpdateDialog", [&](QWidget *dialog) {
            dialogShown = true;
            static_cast<QDialog *>(dialog)->reject();
        });
        startStartupUpdateCheck(home.screen, home.sidebar);
        QTRY_VERIFY_WITH_TIMEOUT(home.sidebar.newVersionLabel->isVisible(), 10000);
        // The sidebar is updated before the dialog opens, so seeing the label is not proof enough;
        // the extra wait gives a late dialog time to appear.
        QTest::qWait(100);
        QVERIFY(!dialogShown);
    }
};

QTEST_MAIN(TestUpdateDecision)
#include "tst_update_decision.moc"
