#include "installer/installer_platform.h"
#include "installer/updater_main.h"
#include "installer/updater_window.h"

#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool displayAvailable()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// The toolkit ends the process when it cannot reach the display (for example a
// display variable kept without its authority), so a short-lived child tries first;
// the update then runs without a window instead of not at all.
bool displayReachable(char *programName)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore); // the toolkit aborts when it fails
        int argc = 1;
        char *argv[] = {programName, nullptr};
        QApplication probe(argc, argv);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (isRepairRun(argc, argv) || logOnlyMode() || !displayAvailable() || !displayReachable(argv[0])) {
        HeadlessUi ui;
        return UpdaterMain(argc, argv, ui);
    }
    // The toolkit sees only the program name: the installer's arguments are paths, never options.
    int qtArgc = 1;
    std::vector<char *> qtArgv = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<UpdaterUi> ui = makeWindowedUi();
    return UpdaterMain(argc, argv, *ui);
}
