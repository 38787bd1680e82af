#include "installer/installer_platform.h"
#include "installer/updater_main.h"
#include "installer/updater_window.h"

#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstdint>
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

// How long the display may take to accept the toolkit; a display that
// takes the connection and never answers would otherwise hold the run.
constexpr int kDisplayProbeLimitMs = 10000;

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
    const std::uint64_t deadline = tickMs() + kDisplayProbeLimitMs;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if ((ended < 0 && errno != EINTR) || tickMs() >= deadline)
            break;
        ::usleep(20000);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a pipe whose reader went away fails (EPIPE) instead of ending
    // the installer halfway through the copy. Programs it starts get the
    // default back (relaunch.cpp).
    std::signal(SIGPIPE, SIG_IGN);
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
