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
#include "home/ota_update_staging.h"
#include "home/startup_dialog_gate.h"
#include "online/online_profile_store.h"
#include "platform/shared_segment.h"
#include "platform/ui/alt_code_composer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocalServer>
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

    SingleInstanceGuard guard = acquire_single_instance();
    std::unique_ptr<KeyloomSharedSegment> segment(guard.segment);
    if (!guard.firstInstance) {
        segment.reset();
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

    splash->setProgress(62);
    QString sheet;
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app->setStyleSheet(sheet);

    splash->setProgress(68);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString language = language_from_arguments(arguments);

    const RuntimeProfile profile = runtime_profile_for_processors(QThread::idealThreadCount());
    QThreadPool::globalInstance()->setMaxThreadCount(profile.pool_max);
    splash->setProgress(72);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto window = std::make_unique<MainWindow>(language, profile, nullptr);
    splash->setProgress(92);
    window->showMaximized();
    window->raise();
    window->activateWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window->setWindowTitle(QStringLiteral("Vantrel"));
    splash->finishAndHandoff(window.get());

    connect_single_instance_raise_handler(guard.server, window.get());
    // Update dialogs asked for during start-up run inside the main loop, over
    // the main window.
    releaseDialogsHeldDuringStartup();

    const int result = app->exec();
    window.reset();
    splash.reset();
    segment.reset();
    app.reset();
    set_hindi_font_family_provider(nullptr);
    return result;
}
