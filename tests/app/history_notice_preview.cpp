// Shows a history notice as the main window shows it after a test, over a
// maximised window, for looking at it on a real display:
//   history_notice_preview folder|busy|kept|blocked|kept-blocked|gone|full|set-aside|layout|store
// "folder": the result was not stored, its folder cannot be written;
// "busy": the result was not stored, another copy held the history;
// "kept": the same, but the result was kept to be added once it is free;
// "blocked": the result was not stored, a folder stands at the lock's name;
// "kept-blocked": a hard link stands there, and the result was kept;
// "gone": the folder was moved away while the result waited;
// "full": the history was busy and the disk too full to keep the result;
// "set-aside": a thousand kept files held no result and were set aside;
// "layout": a history table of another layout was moved aside;
// "store": a result appended to the real history (the data folder the
// program uses), and what the program would say of it.
#include "app/test_finish.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString history = QStringLiteral("/home/asha/.local/share/Keyloom/progress/typing_sessions.sqlite");
    TypingHistoryWrite write;
    if (app.arguments().value(1) == QLatin1String("store")) {
        TypingSessionHistoryRow row;
        row.takenAtUtc = QDateTime::currentSecsSinceEpoch();
        row.takenDateUtc = QDateTime::currentDateTimeUtc().date();
        row.durationSec = 600;
        row.netWpm = 32.5;
        row.accuracyPct = 96.4;
        row.language = QStringLiteral("English");
        row.mode = QStringLiteral("offline");
        write = start_typing_session_history_append(row).result();
        history = TypingSessionStore::historyFilePath();
    } else if (app.arguments().value(1) == QLatin1String("layout")) {
        write.stored = true;
        write.setAsideAs = history + QStringLiteral(".corrupt.bak");
        write.setAsideBecause = TypingHistorySetAside::OtherTable;
    } else if (app.arguments().value(1) == QLatin1String("kept")) {
        write.historyFound = true;
        write.pending = true;
        write.notStoredBecause = TypingHistoryNotStored::Busy;
    } else if (app.arguments().value(1) == QLatin1String("blocked")) {
        write.historyFound = true;
        write.notStoredBecause = TypingHistoryNotStored::LockBlocked;
        write.failure = QStringLiteral("typing_sessions.sqlite.lock is not a regular file: Is a directory");
    } else if (app.arguments().value(1) == QLatin1String("kept-blocked")) {
        write.historyFound = true;
        write.pending = true;
        write.notStoredBecause = TypingHistoryNotStored::LockBlocked;
        write.failure =
            QStringLiteral("typing_sessions.sqlite.lock has other names (hard links), so it is not "
                           "Keyloom's alone");
    } else if (app.arguments().value(1) == QLatin1String("gone")) {
        write.notStoredBecause = TypingHistoryNotStored::FolderMissing;
        write.failure =
            QStringLiteral("/home/asha/.local/share/Keyloom/progress cannot be written: No such file "
                           "or directory");
    } else if (app.arguments().value(1) == QLatin1String("full")) {
        write.historyFound = true;
        write.notStoredBecause = TypingHistoryNotStored::Busy;
        write.notKeptBecause = TypingHistoryNotKept::DiskFull;
        write.failure =
            QStringLiteral("another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s: "
                           "Resource temporarily unavailable; /home/asha/.local/share/Keyloom/progress/"
                           ".typing_sessions.sqlite.pending-1f0c.part could not be made: No space "
                           "left on device");
    } else if (app.arguments().value(1) == QLatin1String("set-aside")) {
        write.stored = true;
        for (int i = 0; i < 1000; ++i)
            write.pendingSetAside << history + QStringLiteral(".pending-%1.corrupt.bak")
                                                   .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    } else if (app.arguments().value(1) == QLatin1String("busy")) {
        write.historyFound = true;
        write.notStoredBecause = TypingHistoryNotStored::Busy;
        write.failure =
            QStringLiteral("another copy of Keyloom held typing_sessions.sqlite.lock for 30\u00a0s: "
                           "Resource temporarily unavailable");
    } else {
        write.historyFound = true;
        write.notStoredBecause = TypingHistoryNotStored::ReadOnlyFolder;
        write.failure = QStringLiteral("/home/asha/.local/share/Keyloom/progress cannot be written: "
                                       "Permission denied");
    }
    const TypingHistoryNotice notice = typing_history_notice(write, history);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Keyloom"));
    window.showMaximized();
    QTimer::singleShot(300, &window, [&] { QMessageBox::warning(&window, notice.title, notice.text); });
    return app.exec();
}
