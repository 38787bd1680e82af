// A result whose history is held by another copy, across the program's
// runs, through the real start-up in child processes: closed while the
// result waits, the program ends at once and keeps the result beside the
// history; the next start adds it with no test taken; and a start while the
// last copy is still ending is the one copy, with no message.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "home/history_file_lock.h"
#include "home/typing_session_store.h"
#include "tests/app/child_student.h"
#include "tests/home/history_sharing.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cstring>

namespace {

const char kChildFlag[] = "--history-across-runs-child";
const char kDriverVariable[] = "KEYLOOM_TEST_HISTORY_DRIVER";
// The file whose making lets a lingering child end, and one that tells a
// child that stays to close.
const char kLetGoVariable[] = "KEYLOOM_TEST_HISTORY_LET_GO";
const char kEndVariable[] = "KEYLOOM_TEST_HISTORY_END";

QStringList keptFiles()
{
    const QFileInfo history(TypingSessionStore::historyFilePath());
    QStringList kept = history.dir().entryList({history.fileName() + QStringLiteral(".pending-*")});
    return kept.filter(QRegularExpression(QStringLiteral("pending-[^.]+$")));
}

// In the child: once the main window is ready and the event loop runs (a
// window closed during start-up's own turns of it would not end the
// program), does what the driver names and reports each step; any message
// box is reported and answered.
//   submit and close: takes a test, closes its result and the window at once;
//   wait for the kept result: takes no test, reports once the history holds 2;
//   close at once: takes no test;
//   stay until told: takes no test, and closes once told;
//   linger when closed: closes at once, then ends only when let go.
class HistoryStudent : public StudentDriver
{
    void step() override
    {
        if (answerMessageBox())
            return;
        MainWindow *main = shownMainWindow();
        if (!main || !main->startupReady() || m_closed || QThread::currentThread()->loopLevel() == 0)
            return;
        if (m_steps++ == 0)
            childReport(QStringLiteral("window"));
        const QString driver = qEnvironmentVariable(kDriverVariable);
        if (driver == QLatin1String("wait for the kept result")) {
            if (historySessionsToday() < 2 && m_steps < 3000) // a hang guard of a minute
                return;
            childReport(QStringLiteral("history=%1").arg(historySessionsToday()));
            closeWindow(main);
        } else if (driver == QLatin1String("close at once")) {
            closeWindow(main);
        } else if (driver == QLatin1String("stay until told")) {
            if (QFile::exists(qEnvironmentVariable(kEndVariable)))
                closeWindow(main);
        } else if (driver == QLatin1String("linger when closed")) {
            const QString letGo = qEnvironmentVariable(kLetGoVariable);
            QThreadPool::globalInstance()->start([letGo] {
                for (int i = 0; i < 6000 && !QFile::exists(letGo); ++i) // a hang guard of two minutes
                    QThread::msleep(20);
            });
            closeWindow(main);
        } else if (m_test.step(main)) {
            closeWindow(main);
        }
    }

    void closeWindow(MainWindow *main)
    {
        m_closed = true;
        childReport(QStringLiteral("closing"));
        main->close();
    }

    StudentTakesATest m_test;
    int m_steps = 0;
    bool m_closed = false;
};

void installStudentDriver()
{
    // A result waits for the history ten minutes at most, not 30 s: a
    // program that waited at its close would outlast any bound below.
    HistoryFileLock::setLongestWait(std::chrono::minutes(10));
    new HistoryStudent;
}

} // namespace

class TestHistoryAcrossRuns : public QObject
{
    Q_OBJECT

    // The program in a child process on the private home under root.
    class Child
    {
    public:
        Child(const QTemporaryDir &root, const QString &name, const QString &driver)
            : m_report(root.filePath(name + QStringLiteral(".txt")))
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kChildReportVariable), m_report);
            environment.insert(QString::fromLatin1(kDriverVariable), driver);
            environment.insert(QString::fromLatin1(kLetGoVariable), root.filePath(QStringLiteral("let-go")));
            environment.insert(QString::fromLatin1(kEndVariable), root.filePath(QStringLiteral("end")));
            m_process.setProcessEnvironment(environment);
            m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
        }
        ~Child()
        {
            if (m_process.state() != QProcess::NotRunning) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
        // Ended with code 0 within `bound` ms.
        bool endsWithin(int bound)
        {
            return m_process.waitForFinished(bound) && m_process.exitStatus() == QProcess::NormalExit &&
                   m_process.exitCode() == 0;
        }
        QString seen() const { return childReported(m_report); }

    private:
        QString m_report;
        QProcess m_process;
    };

private slots:
    void initTestCase()
    {
        // The update check meets a closed port at once.
        qputenv("KL_API_BASE_URL", "https://127.0.0.1:1/api/v1");
    }

    // A result an earlier run kept beside the history goes in as the window
    // starts, with no test taken and My Progress not opened (in this
    // process: the start's own try, not another copy's).
    void startAddsAResultAnEarlierRunKept()
    {
        QTemporaryDir root;
        QVERIFY(use_private_home(root.path()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch() - 60, now.date(), 60, 30, 95,
                                                  QStringLiteral("English"), QStringLiteral("offline")));
        {
            HeldLock other(TypingSessionStore::historyFilePath());
            QVERIFY(other.held);
            HistoryFileLock::setLongestWait(std::chrono::milliseconds(0));
            const TypingHistoryWrite write = TypingSessionStore::writeSession(
                now.toSecsSinceEpoch(), now.date(), 60, 40, 95, QStringLiteral("English"),
                QStringLiteral("offline"));
            HistoryFileLock::setLongestWait(std::chrono::seconds(30));
            QVERIFY(write.pending);
        }
        QCOMPARE(keptFiles().size(), 1);
        const std::unique_ptr<MainWindow> window = startedMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(historySessionsToday(), 2, 30000);
        QCOMPARE(keptFiles(), QStringList());
    }

    // Closed while its result waits for a history another copy holds, the
    // program ends at once (its wait would be ten minutes), keeping the
    // result beside the history; once the history is free, the next start
    // adds it without a test taken, and only once.
    void closeDuringTheWaitKeepsTheResultForTheNextStart()
    {
        QTemporaryDir root;
        QVERIFY(use_private_home(root.path()));
        QVERIFY(TypingSessionStore::appendSession(QDateTime::currentSecsSinceEpoch(),
                                                  QDateTime::currentDateTimeUtc().date(), 60, 30, 95,
                                                  QStringLiteral("English"), QStringLiteral("offline")));
        {
            HeldLock other(TypingSessionStore::historyFilePath());
            QVERIFY(other.held);
            Child first(root, QStringLiteral("first"), QStringLiteral("submit and close"));
            const bool ended = first.endsWithin(120000);
            QVERIFY2(ended,
                     qPrintable(QStringLiteral("still running; it got as far as: \"%1\"").arg(first.seen())));
            QCOMPARE(first.seen(), QStringLiteral("window\ndashboard\nclosing"));
            QCOMPARE(keptFiles().size(), 1);
        }
        QCOMPARE(historySessionsToday(), 1);

        Child next(root, QStringLiteral("next"), QStringLiteral("wait for the kept result"));
        QVERIFY2(next.endsWithin(120000), qPrintable(next.seen()));
        QCOMPARE(next.seen(), QStringLiteral("window\nhistory=2\nclosing"));
        QCOMPARE(keptFiles(), QStringList());
        QCOMPARE(historySessionsToday(), 2);
    }

    // A start while the last copy is still ending its work (its window
    // closed) is the one copy, with nothing said of a copy that does not
    // answer; and once the last copy has ended, a further start finds this
    // one and brings it to the front, rather than a copy that does not answer.
    void startWhileTheLastCopyEndsIsTheOneCopy()
    {
        QTemporaryDir root;
        QVERIFY(use_private_home(root.path()));
        Child ending(root, QStringLiteral("ending"), QStringLiteral("linger when closed"));
        QTRY_VERIFY_WITH_TIMEOUT(ending.seen().endsWith(QStringLiteral("closing")), 60000);
        Child next(root, QStringLiteral("next"), QStringLiteral("stay until told"));
        QTRY_COMPARE_WITH_TIMEOUT(next.seen(), QStringLiteral("window"), 60000);
        QVERIFY(writeFile(root, QStringLiteral("let-go")));
        QVERIFY2(ending.endsWithin(120000), qPrintable(ending.seen()));

        Child further(root, QStringLiteral("further"), QStringLiteral("close at once"));
        QVERIFY2(further.endsWithin(120000), qPrintable(further.seen()));
        QCOMPARE(further.seen(), QString());
        QVERIFY(writeFile(root, QStringLiteral("end")));
        QVERIFY2(next.endsWithin(120000), qPrintable(next.seen()));
        QCOMPARE(next.seen(), QStringLiteral("window\nclosing"));
    }

private:
    static bool writeFile(const QTemporaryDir &root, const QString &name)
    {
        QFile file(root.filePath(name));
        return file.open(QIODevice::WriteOnly);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        qAddPreRoutine(installStudentDriver);
        return keyloom_run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestHistoryAcrossRuns test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_across_runs.moc"
