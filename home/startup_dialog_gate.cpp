/*
 * Queues dialogs asked for while start-up holds them and, on release, starts those whose context
 * is still alive from the event loop; outside a hold they show at once.
 */
#include "home/startup_dialog_gate.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

struct HeldDialog
{
    QPointer<QObject> context;
    std::function<void()> show;
};

bool s_holding = false;
QList<HeldDialog> s_held;

} // namespace

void holdDialogsDuringStartup()
{
    s_holding = true;
}

void releaseDialogsHeldDuringStartup()
{
    s_holding = false;
    const QList<HeldDialog> held = std::move(s_held);
    s_held.clear();
    for (const HeldDialog &dialog : held) {
        if (dialog.context)
            QTimer::singleShot(0, dialog.context.data(), dialog.show);
    }
}

void showWhenStartupAllows(QObject *context, std::function<void()> show)
{
    if (!show)
        return;
    if (!s_holding) {
        show();
        return;
    }
    // Without a context, a request made during the hold is dropped.
    if (context)
        s_held.append({QPointer<QObject>(context), std::move(show)});
}
