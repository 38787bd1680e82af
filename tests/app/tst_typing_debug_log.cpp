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

QTEST_GUILESS_MAIN(TestTypingDebugLog)
#include "tst_typing_debug_log.moc"
