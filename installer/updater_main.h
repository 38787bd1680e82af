#pragma once

#include <functional>
#include <string>

// The installer's run from its argument list to its exit code. The windows are
// behind `UpdaterUi`, so that this file stays free of any toolkit.

class UpdaterUi
{
public:
    virtual ~UpdaterUi() = default;
    // Shows the splash; false runs the update without a window.
    virtual bool createSplash() = 0;
    // Closes the splash and returns once it has gone.
    virtual void closeSplash() = 0;
    // Runs the window loop until the splash has gone. `onPipelineDone` is called on the
    // window thread once the pipeline has reported; its result chooses the success display
    // (true) or closing at once (false). Returns whether `onPipelineDone` was called.
    virtual bool runWindowLoop(const std::function<bool()> &onPipelineDone) = 0;
    // Called on the pipeline thread at its end.
    virtual void pipelineFinished() = 0;
    // The one modal error box of a failed run.
    virtual void showAlert(const std::string &text) = 0;
};

// An interface without windows: alerts are only logged.
class HeadlessUi : public UpdaterUi
{
public:
    bool createSplash() override { return false; }
    void closeSplash() override {}
    bool runWindowLoop(const std::function<bool()> &) override { return false; }
    void pipelineFinished() override {}
    void showAlert(const std::string &) override {}
};

void Alert(UpdaterUi &ui, const std::string &text);

// "MentraUpdater --recover <installation folder> <main program>": only puts
// right what killed runs left in the installation (backup_restore.h), without
// a window, and ends with 0 when nothing of them is left,
// kExitInstallationBusy when a run is under way there, kExitRepairIncomplete
// when leftovers stay, or the codes of a bad command line. The program runs
// it at its start. The log keeps what the killed run wrote.
inline constexpr char kRepairOption[] = "--recover";
bool isRepairRun(int argc, char **argv);

int UpdaterMain(int argc, char **argv, UpdaterUi &ui);
