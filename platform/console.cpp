#include "platform/console.h"

#include <cstdio>

void KeyloomDetachConsole()
{
    // Results are ignored: a stream that cannot be reopened stays as it was.
    (void)std::freopen("/dev/null", "w", stdout);
    (void)std::freopen("/dev/null", "w", stderr);
}
