// The daily typing-debug log: file per local day, five lines per entry with
// LF line ends, the tagged text, and the one-day retention.
#include "result_test_rows.h"

#include "app/typing_debug_log.h"

#include <QtTest>

class TestTypingDebugLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void taggedText();
    void entriesGoToOneFilePerDay();
    void retentionKeepsOneDay();
    void unwritableFolderIsSkipped();
    void dayFileIsCapped();
    void longFieldsAreCut();

private:
    QTemporaryDir m_home;
};

void TestTypingDebugLog::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCOMPARE(typing_debug_logs_dir_path(), m_home.path() + "/Vantrel/Logs");
}

void TestTypingDebugLog::taggedText()
{
    const QList<QVariant> rows = {
        correct_row("The"),    spelling_row("quick", " qiuck "), omission_row("brown"), omission_row(" "),
        addition_row("extra"), substitution_row("fox", "dog"),   unreached_row("over")};
    QCOMPARE(build_evaluated_tagged_plain_for_debug_log(rows),
             QStringLiteral("The qiuck[quick] [brown] extra[] dog[fox]"));
    QCOMPARE(build_evaluated_tagged_plain_for_debug_log({correct_row("a"), correct_row("b")}),
             QStringLiteral("a b"));
}

void TestTypingDebugLog::entriesGoToOneFilePerDay()
{
    const QString folder = m_home.path() + "/days";
    const QDateTime evening(QDate(2026, 3, 9), QTime(23, 59, 58));
    QVERIFY(append_typing_debug_log_entry_at(folder, evening, "Passage (#3)", "Teh cat", "Teh[The] cat"));
    QVERIFY(append_typing_debug_log_entry_at(folder, evening.addSecs(1), "Passage (#3)", "हिंदी", "x"));
    QVERIFY(append_typing_debug_log_entry_at(folder, evening.addSecs(3), "Next (#1)", "a", "a"));
    QThreadPool::globalInstance()->waitForDone();

    QFile first(folder + "/DebugLog_09-03-2026.txt");
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray text = first.readAll();
    QVERIFY(!text.contains('\r'));
    QCOMPARE(QString::fromUtf8(text),
             QStringLiteral("Date/Time: 09-03-2026 23:59:58\nExercise: Passage (#3)\n[Raw Input]: Teh cat\n"
                            "[Evaluated Text]: Teh[The] cat\n----\n"
                            "Date/Time: 09-03-2026 23:59:59\nExercise: Passage (#3)\n[Raw Input]: हिंदी\n"
                            "[Evaluated Text]: x\n----\n"));
    QVERIFY(QFile::exists(folder + "/DebugLog_10-03-2026.txt"));
}

void TestTypingDebugLog::retentionKeepsOneDay()
{
    const QString folder = m_home.path() + "/retention";
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const auto make = [&](const QString &name, int hoursAgo) {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a later flush would stamp the time anew
        QVERIFY(file.setFileTime(now.addSecs(-3600 * hoursAgo), QFileDevice::FileModificationTime));
    };
    make("DebugLog_old.txt", 25);
    make("notes.txt", 25);
    make("DebugLog_recent.txt", 23);
    make("keep.log", 48);
    QVERIFY(append_typing_debug_log_entry_at(folder, now, "E (#1)", "a", "a"));
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!QFile::exists(folder + "/DebugLog_old.txt"));
    QVERIFY(!QFile::exists(folder + "/notes.txt"));
    QVERIFY(QFile::exists(folder + "/DebugLog_recent.txt"));
    QVERIFY(QFile::exists(folder + "/keep.log"));
    QVERIFY(QFile::exists(folder + "/DebugLog_" + now.toString("dd-MM-yyyy") + ".txt"));
}

void TestTypingDebugLog::unwritableFolderIsSkipped()
{
    // A file where the folder should be: nothing can be written, nothing breaks.
    const QString blocker = m_home.path() + "/blocked";
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(
        !append_typing_debug_log_entry_at(blocker + "/Logs", QDateTime::currentDateTime(), "E", "a", "a"));
    QThreadPool::globalInstance()->waitForDone();
}

// A day's log never grows past its cap: an entry that would take it past
// is not written, whatever the file already holds (a 50 MB log included).
void TestTypingDebugLog::dayFileIsCapped()
{
    const QString folder = m_home.path() + "/capped";
    QDir().mkpath(folder);
    const QDateTime now(QDate(2026, 4, 1), QTime(10, 0));
    const QString path = folder + "/DebugLog_01-04-2026.txt";
    const auto sizeOf = [&] { return QFileInfo(path).size(); };

    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    QVERIFY(log.resize(50 * 1024 * 1024)); // sparse: costs no disk
    log.close();
    QVERIFY(!append_typing_debug_log_entry_at(folder, now, "E (#1)", "a", "a"));
    QCOMPARE(sizeOf(), qint64(50 * 1024 * 1024));

    // Just under the cap: an entry that fits is written, the next one is not.
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(log.resize(kTypingDebugLogMaxBytes - 200));
    log.close();
    QVERIFY(append_typing_debug_log_entry_at(folder, now, "E (#1)", "a", "a"));
    const qint64 afterFirst = sizeOf();
    QVERIFY(afterFirst > kTypingDebugLogMaxBytes - 200 && afterFirst <= kTypingDebugLogMaxBytes);
    QVERIFY(!append_typing_debug_log_entry_at(folder, now, "E (#2)", QString(200, 'b'), "b"));
    QCOMPARE(sizeOf(), afterFirst);
    QThreadPool::globalInstance()->waitForDone();
}

// A key held down for minutes gives megabytes of one letter: the entry keeps
// the start of each long field and says how much was left out.
void TestTypingDebugLog::longFieldsAreCut()
{
    const QString folder = m_home.path() + "/long";
    const QDateTime now(QDate(2026, 4, 2), QTime(10, 0));
    const QString held = QStringLiteral("a ") + QString(20 * 1024 * 1024, QLatin1Char('k'));
    QVERIFY(append_typing_debug_log_entry_at(folder, now, "E (#1)", held, held + QStringLiteral("[b]")));
    QThreadPool::globalInstance()->waitForDone();
    QFile log(folder + "/DebugLog_02-04-2026.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6); // five lines and the end
    const int kept = kTypingDebugLogMaxFieldChars;
    QCOMPARE(lines.at(2), QStringLiteral("[Raw Input]: ") + held.left(kept) +
                              QStringLiteral(" [%1 more characters not logged]").arg(held.size() - kept));
    QCOMPARE(lines.at(3), QStringLiteral("[Evaluated Text]: ") + held.left(kept) +
                              QStringLiteral(" [%1 more characters not logged]").arg(held.size() + 3 - kept));
    QCOMPARE(lines.at(4), QStringLiteral("----"));

    // A cut never splits a character made of two UTF-16 units.
    const QString emoji = QString(kept - 1, QLatin1Char('x')) + QStringLiteral("\U0001F600tail");
    QVERIFY(append_typing_debug_log_entry_at(folder, now, "E (#2)", emoji, "x"));
    QVERIFY(log.seek(0));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains(QStringLiteral("[Raw Input]: ") + QString(kept - 1, QLatin1Char('x')) +
                          QStringLiteral(" [6 more characters not logged]\n")));
}

QTEST_GUILESS_MAIN(TestTypingDebugLog)
#include "tst_typing_debug_log.moc"
