/*
 * Quitting runs the replacement handler when one is set, and otherwise exits the event loops with
 * code 0; both functions share one static handler.
 */
#include "home/update_application_quit.h"

#include <QCoreApplication>

namespace {

std::function<void()> &quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void quitApplicationForUpdate()
{
    if (quitHandler())
        quitHandler()();
    else
        QCoreApplication::exit(0);
}

namespace update_test_seams {

void setApplicationQuitHandler(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

} // namespace update_test_seams
