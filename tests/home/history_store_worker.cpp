// Not a test: one process of ours using the history, started by the store's
// tests so that several processes share one history at once.
//   history_store_worker append N FIRST [WAIT_MS [HAND_OVER_MS]]   appends N rows (taken_at FIRST..)
//   history_store_worker read N LEAST [WAIT_MS [HAND_OVER_MS]]     reads the whole history N times
//   history_store_worker add N 0 [WAIT_MS [HAND_OVER_MS]]          adds the results kept meanwhile, N calls
// Each row appended names the UTC day of its second, as a finished test's does.
// WAIT_MS, when given, is the longest wait for the history's lock, and
// HAND_OVER_MS the longest a call leaves the lock to those that wait.
// Prints one line per failure and exits 0 when every call did what it
// should: each row stored; each read whole (not unreadable, never fewer
// sessions than before, nor than LEAST); every kept result added. An append
// whose rows were only kept beside a busy history exits 3.
#include "home/history_file_lock.h"
#include "home/typing_session_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 3) {
        out << "usage: history_store_worker append N FIRST | read N LEAST | add N 0 [WAIT_MS]\n";
        return 2;
    }
    const int count = args.at(2).toInt();
    if (args.size() >= 5)
        HistoryFileLock::setLongestWait(std::chrono::milliseconds(args.at(4).toLongLong()));
    if (args.size() >= 6)
        HistoryFileLock::setLongestHandOver(std::chrono::milliseconds(args.at(5).toLongLong()));
    int failures = 0;
    int kept = 0;
    if (args.at(1) == QLatin1String("append") && args.size() >= 4) {
        const qint64 first = args.at(3).toLongLong();
        for (int i = 0; i < count; ++i) {
            const QDate day = QDateTime::fromSecsSinceEpoch(first + i, Qt::UTC).date();
            const TypingHistoryWrite write = TypingSessionStore::writeSession(
                first + i, day, 60, 30, 90, QStringLiteral("English"), QStringLiteral("offline"));
            if (write.pending) {
                ++kept;
                out << "append " << i << " kept beside the busy history\n";
            } else if (!write.stored || !write.setAsideAs.isEmpty()) {
                ++failures;
                out << "append " << i << " not stored: " << write.failure << " set aside as "
                    << write.setAsideAs << '\n';
            }
        }
    } else if (args.at(1) == QLatin1String("read") && args.size() >= 4) {
        int least = args.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            const TypingHistoryRead read =
                TypingSessionStore::readDailyAggregates(QDate(2000, 1, 1), QDate(2100, 1, 1));
            int sessions = 0;
            for (const TypingDailyAggregate &day : read.days)
                sessions += day.sessionCount;
            if (read.unreadable || read.busy || sessions < least) {
                ++failures;
                out << "read " << i
                    << (read.busy         ? " busy"
                        : read.unreadable ? " could not be read"
                                          : " not whole")
                    << ": " << sessions << " sessions, " << least << " before " << read.failure << '\n';
            }
            least = qMax(least, sessions);
        }
    } else if (args.at(1) == QLatin1String("add") && args.size() >= 4) {
        TypingHistoryPending added;
        for (int call = 0; call < count; ++call)
            added = TypingSessionStore::addPendingResults();
        if (added.left > 0 || !added.failure.isEmpty()) {
            ++failures;
            out << "add: " << added.left << " left: " << added.failure << '\n';
        }
    } else {
        out << "unknown work: " << args.mid(1).join(QLatin1Char(' ')) << '\n';
        return 2;
    }
    out.flush();
    return failures > 0 ? 1 : kept > 0 ? 3 : 0;
}
