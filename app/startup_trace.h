#pragma once

#include <QString>

// One start-up trace point: "[STARTUP_TRACE] stage=%1 elapsed_ms=%2 %3",
// sent only while the start-up log category is on (it never is in this
// build), with the milliseconds since the first trace of the process.
void log_startup_trace(const char *stage, const QString &detail);
