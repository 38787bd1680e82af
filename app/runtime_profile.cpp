/*
 * Derives start-up settings from plain arguments: a processor count selects one of four profiles,
 * and the argument list yields the session language.
 */
#include "app/runtime_profile.h"

#include <QtGlobal>

RuntimeProfile runtime_profile_for_processors(int idealThreadCount)
{
    RuntimeProfile profile;
    const int n = idealThreadCount;
    // Unknown counts (0 or -1) land here too and are reported as one core.
    if (n <= 1) {
        profile.cores = 1;
        profile.low_overhead = true;
        profile.highlight_refresh_ms = 33;
        profile.pool_max = 2;
    } else if (n == 2) {
        profile.cores = 2;
        profile.low_overhead = true;
        profile.highlight_refresh_ms = 33;
        profile.pool_max = 2;
    } else if (n == 3) {
        profile.cores = 3;
        profile.low_overhead = false;
        profile.highlight_refresh_ms = 30;
        profile.pool_max = 2;
    } else {
        profile.cores = n;
        profile.low_overhead = false;
        profile.highlight_refresh_ms = 28;
        // Leaves one processor out of the pool: 8 give 7.
        profile.pool_max = n - 1;
    }
    // The clamp comes before the copy below, so both delays stay equal.
    profile.highlight_refresh_ms = qBound(25, profile.highlight_refresh_ms, 33);
    profile.refresh_interval_ms = profile.highlight_refresh_ms;
    return profile;
}

QString language_from_arguments(const QStringList &arguments)
{
    int i = 1;
    while (i < arguments.size()) {
        if (arguments.at(i) == QLatin1String("--language") && i + 1 < arguments.size()) {
            const QString value = arguments.at(i + 1).trimmed().toLower();
            if (value == QLatin1String("english") || value == QLatin1String("hindi"))
                return value;
            // A rejected value is skipped with its flag, so "--language --language hindi" yields
            // "english".
            i += 2;
            continue;
        }
        ++i;
    }
    return QStringLiteral("english");
}
