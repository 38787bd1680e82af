#include "app/program_startup.h"

#include "app/main_window.h"
#include "app/runtime_profile.h"
#include "app/single_instance_guard.h"
#include "app/startup_splash.h"
#include "engine/display/hindi_font_family.h"
#include "foundation/forensic_ota_trace.h"
#include "foundation/keyloom_paths_win32.h"
#include "foundation/logging_toggles.h"
#include "foundation/ssl_trust.h"
#include "foundation/ui/keyloom_fonts.h"
#include "home/history_file_lock.h"
#include "home/interrupted_update_repair.h"
#include "home/ota_update_staging.h"
#include "home/startup_dialog_gate.h"
#include "online/online_profile_store.h"
#include "platform/data_protection.h"
#include "platform/regular_file.h"
#include "platform/shared_segment.h"
#include "platform/ui/alt_code_composer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocalServer>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

#include <pthread.h>

void audit_message_handler(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg)
        std::abort();
}

QString keyloom_protection_key_renewed_message()
{
    return QStringLiteral(
        "The key that protects Keyloom's saved data on this computer was damaged. It was set aside and a "
        "new one made.\n\nWhat the old key protected cannot be opened any more: your registration for "
        "online live tests is made again the next time you go online, and a required update is checked "
        "again the next time Keyloom starts with an internet connection.");
}

QString keyloom_protection_key_unusable_message()
{
    const QString key = QString::fromStdString(KeyloomDataProtectionKeyPath());
    return QStringLiteral("Keyloom cannot make the key that protects the data it saves on this computer, "
                          "in:\n%1\n\nUntil that folder can be written, your registration for online live "
                          "tests is made again each time you go online, and a required update is checked "
                          "again each time Keyloom starts with an internet connection.")
        .arg(QDir::toNativeSeparators(key.isEmpty() ? QStringLiteral("(no data folder)")
                                                    : QFileInfo(key).path()));
}

QString keyloom_protection_key_backup_names_taken_message(const QString &stuckEntry)
{
    const QFileInfo stuck(stuckEntry);
    return QStringLiteral(
               "Keyloom cannot make the key that protects the data it saves on this computer: the "
               "damaged key could not be moved aside, because every backup name for \"%1\" is taken "
               "(%2).\n\nDelete the backups you no longer need from this folder, then start Keyloom "
               "again:\n%3\n\nUntil then, your registration for online "
               "live tests is made again each time you go online, and a required update is checked "
               "again each time Keyloom starts with an internet connection.")
        .arg(stuck.fileName(), KeyloomBackupNamesText(), QDir::toNativeSeparators(stuck.path()));
}

bool read_application_style_sheet(const QString &programFolder, QString *sheet)
{
    const QDir folder(programFolder);
    QFile file(folder.filePath(QStringLiteral("styles.qss")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString arrow = folder.filePath(QStringLiteral("icons/down_arrow.png"));
    if (QFileInfo::exists(arrow)) {
        QString absolute = QFileInfo(arrow).absoluteFilePath();
        absolute.replace(QLatin1Char('\\'), QLatin1Char('/'));
        text.replace(QStringLiteral("url(icons/down_arrow.png)"), QStringLiteral("url(\"%1\")").arg(absolute),
                     Qt::CaseSensitive);
    }
    if (sheet)
        *sheet = text;
    return true;
}

namespace {

void purge_portable_session_data()
{
    if (!KeyloomIsPortableDeploymentWin32())
        return;
    KeyloomPurgePortableSessionStateWin32();
    onlinePurgeEphemeralProfileStorage();
}

void warn_when_startup_allows(QWidget *window, const QString &text)
{
    showWhenStartupAllows(window,
                          [window, text] { QMessageBox::warning(window, QStringLiteral("Keyloom"), text); });
}

enum class RepairVerdict { Continue, Quit, StartAnew };

// An update installer killed mid-copy left the installation mixed: it is put
// right before anything of it is used; says whether this process goes on,
// ends, or ends after starting the program file the repair put in place.
RepairVerdict settle_interrupted_update(const RunningProgram &running)
{
    const InterruptedUpdateRepairResult repair =
        repairInterruptedUpdate(QCoreApplication::applicationDirPath(), running);
    const QString message = interruptedUpdateMessage(repair);
    switch (repair.outcome) {
    case InterruptedUpdateRepair::NotNeeded:
    case InterruptedUpdateRepair::Repaired:
        return RepairVerdict::Continue;
    case InterruptedUpdateRepair::RepairedAnew:
        // This process runs a program file the repair has replaced.
        return RepairVerdict::StartAnew;
    case InterruptedUpdateRepair::Busy:
        QMessageBox::information(nullptr, QStringLiteral("Keyloom"), message);
        return RepairVerdict::Quit;
    case InterruptedUpdateRepair::Damaged:
        QMessageBox::critical(nullptr, QStringLiteral("Keyloom"), message);
        return RepairVerdict::Continue;
    }
    return RepairVerdict::Continue;
}

} // namespace

int keyloom_run_program(int argc, char **argv)
{
    forensicOtaInstallCrashHandlers();
    forensicOtaSetThreadName("main_ui");
    pthread_setname_np(pthread_self(), "main_ui");
    forensicOtaLog("main", "process_enter", "forensic_handlers_armed", -1, 1, 0, nullptr, nullptr);

    keyloomApplyConsoleWindowPolicy();
    qInstallMessageHandler(audit_message_handler);

    // The program draws with the raster engine only; without this the X11
    // platform sets up OpenGL for the first window, which costs several
    // hundred milliseconds with a software renderer.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    auto app = std::make_unique<QApplication>(argc, argv);

    // X11 and Wayland give no Alt + numeric keypad codes; Hindi typists need them.
    keyloomInstallAltCodeComposer();

    const QString iconPath = MainWindow::resource_path(QStringLiteral("icons/app.ico"));
    if (QFileInfo::exists(iconPath))
        QApplication::setWindowIcon(QIcon(iconPath));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const RunningProgram running = currentRunningProgram();
    SingleInstanceGuard guard = acquire_single_instance();
    std::unique_ptr<KeyloomSharedSegment> segment(guard.segment);
    if (!guard.firstInstance) {
        segment.reset();
        app.reset();
        return 0;
    }
    const RepairVerdict repair = settle_interrupted_update(running);
    if (repair != RepairVerdict::Continue) {
        // The guard goes first, so that the program started anew is the first instance.
        delete guard.server;
        segment.reset();
        if (repair == RepairVerdict::StartAnew)
            QProcess::startDetached(running.path, arguments.mid(1), QCoreApplication::applicationDirPath());
        app.reset();
        return 0;
    }

    holdDialogsDuringStartup();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    auto splash = std::make_unique<StartupSplash>(nullptr);
    splash->showCentered();
    splash->setProgress(5);

    keyloomConfigureOsIndependentSsl();
    keyloomLogSslSelfTest();
    splash->setProgress(12);

    keyloom_load_embedded_fonts_once();
    // The engine's Hindi HTML names the embedded Kruti Dev family.
    set_hindi_font_family_provider(&app_font_hindi);
    splash->setProgress(18);

    purge_portable_session_data();
    // Staging folders of an update that did not finish are not needed any more.
    removeStaleOtaStagingFolders();
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    splash->setProgress(22);

    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, [] { purge_portable_session_data(); });
    // A closing program waits no longer for the history: a result not yet
    // stored is kept beside it at once, and the next start adds it.
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, [] { HistoryFileLock::endWaits(); });

    splash->setProgress(62);
    QString sheet;
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app->setStyleSheet(sheet);

    splash->setProgress(68);
    const QString language = language_from_arguments(arguments);

    const RuntimeProfile profile = runtime_profile_for_processors(QThread::idealThreadCount());
    QThreadPool::globalInstance()->setMaxThreadCount(profile.pool_max);
    splash->setProgress(72);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Before the window: its home screen checks for updates and registers the
    // student, which seal what they keep.
    std::string stuckKey;
    const KeyloomProtectionKeyCheck key = KeyloomRenewDamagedProtectionKey(&stuckKey);
    auto window = std::make_unique<MainWindow>(language, profile, nullptr);
    // What the start could not do as usual is said once, over the window.
    if (!guard.notice.isEmpty())
        warn_when_startup_allows(window.get(), guard.notice);
    switch (key) {
    case KeyloomProtectionKeyCheck::Unchanged:
        break;
    case KeyloomProtectionKeyCheck::Renewed:
        warn_when_startup_allows(window.get(), keyloom_protection_key_renewed_message());
        break;
    case KeyloomProtectionKeyCheck::BackupNamesTaken:
        warn_when_startup_allows(window.get(), keyloom_protection_key_backup_names_taken_message(
                                                   QString::fromStdString(stuckKey)));
        break;
    case KeyloomProtectionKeyCheck::Failed:
        warn_when_startup_allows(window.get(), keyloom_protection_key_unusable_message());
        break;
    }
    splash->setProgress(92);
    window->showMaximized();
    window->raise();
    window->activateWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window->setWindowTitle(QLatin1String(kMainWindowTitle));
    splash->finishAndHandoff(window.get());

    connect_single_instance_raise_handler(guard.server, window.get());
    // Update dialogs asked for during start-up run inside the main loop, over
    // the main window.
    releaseDialogsHeldDuringStartup();

    const int result = app->exec();
    // The guard goes first, its server with it: a start while this process
    // ends its work (the thread pool's, waited for with the application) is
    // the one copy, and no server of this one is torn down under it later.
    delete guard.server;
    segment.reset();
    window.reset();
    splash.reset();
    app.reset();
    set_hindi_font_family_provider(nullptr);
    return result;
}
