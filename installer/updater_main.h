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

int UpdaterMain(int argc, char **argv, UpdaterUi &ui);
