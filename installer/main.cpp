#include "installer/installer_platform.h"
#include "installer/updater_main.h"
#include "installer/updater_window.h"

#include <QApplication>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv)
{
    if (logOnlyMode() || !displayAvailable()) {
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
