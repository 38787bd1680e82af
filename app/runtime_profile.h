#pragma once

#include <QString>
#include <QStringList>

// Start-up settings derived from the number of logical processors: the size
// of the global thread pool and the delay of the live highlight repaint.
struct RuntimeProfile
{
    int cores = 1;
    bool low_overhead = true;
    int refresh_interval_ms = 33; // always equal to highlight_refresh_ms
    int highlight_refresh_ms = 33;
    int pool_max = 2;
};

// The profile for a count of logical processors as QThread reports it (0 or
// -1 when unknown).
RuntimeProfile runtime_profile_for_processors(int idealThreadCount);

// The value of the first accepted "--language <english|hindi>" pair of the
// arguments after the program name; "english" when none was accepted.
QString language_from_arguments(const QStringList &arguments);
