/*
 * Writes one trace line per call to Qt's warning output, unless the start-up category is switched
 * off.
 */
#include "app/startup_trace.h"

#include "foundation/logging_toggles.h"

#include <QDebug>
#include <QElapsedTimer>

void log_startup_trace(const char *stage, const QString &detail)
{
    if (!keyloomLogCategoryEnabled(KeyloomLogCategory::Startup))
        return;
    // Shared by all calls and started by the first that passes the check above, which therefore
    // reads about 0 ms.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The detail goes in last, so a %1 inside it is left alone.
    const QString line = detail.isEmpty() ? QStringLiteral("[STARTUP_TRACE] stage=%1 elapsed_ms=%2")
                                                .arg(QString::fromUtf8(stage))
                                                .arg(clock.elapsed())
                                          : QStringLiteral("[STARTUP_TRACE] stage=%1 elapsed_ms=%2 %3")
                                                .arg(QString::fromUtf8(stage))
                                                .arg(clock.elapsed())
                                                .arg(detail);
    qWarning().noquote() << line;
}
