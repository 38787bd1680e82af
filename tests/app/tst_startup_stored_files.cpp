// The program's stored files replaced by what a hostile or unlucky machine
// leaves there (a FIFO, a link to /dev/zero), through the real start-up in a
// child process: the window comes up and answers, a whole test is submitted,
// its result dashboard opens and its history row is stored, and the program
// ends normally when its window is closed.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "home/typing_session_store.h"
#include "platform/regular_file.h"
#include "tests/app/child_student.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kChildFlag[] = "--stored-files-child";

// In the child: once the main window is ready, takes a test as a student
// would and reports each step; any message box is reported and answered.
class StoredFilesStudent : public StudentDriver
{
    void step() override
    {
        if (answerMessageBox())
            return;
        MainWindow *main = shownMainWindow();
        if (!main || !main->startupReady() || m_done)
            return;
        if (!m_started)
            childReport(QStringLiteral("window"));
        m_started = true;
        // The result closed, a turn of the event loop before the window
        // closes: a message held until then is shown, answered and reported.
        if (!m_tested) {
            m_tested = m_test.step(main);
            return;
        }
        QThreadPool::globalInstance()->waitForDone(10000);
        childReport(QStringLiteral("history=%1").arg(historySessionsToday()));
        m_done = true;
        main->close();
    }

    StudentTakesATest m_test;
    bool m_started = false;
    bool m_tested = false;
    bool m_done = false;
};

void installStudentDriver()
{
    new StoredFilesStudent;
}

} // namespace

class TestStartupStoredFiles : public QObject
{
    Q_OBJECT

    struct ChildRun
    {
        bool ended = false;
        bool normalExit = false; // ended with code 0
        QString seen;            // the report, one step a line
    };

    // The program in a child process on the private home under root.
    static ChildRun runProgram(const QTemporaryDir &root)
    {
        const QString reportPath = root.filePath(QStringLiteral("report.txt"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildReportVariable), reportPath);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
        ChildRun run;
        if (!child.waitForStarted())
            return run;
        run.ended = child.waitForFinished(40000);
        if (!run.ended) {
            child.kill();
            child.waitForFinished();
        }
        run.normalExit = run.ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        run.seen = childReported(reportPath);
        return run;
    }

private slots:
    void initTestCase()
    {
        // The update check meets a closed port at once.
        qputenv("KL_API_BASE_URL", "https://127.0.0.1:1/api/v1");
    }

    void specialFilesInPlaceOfStoredFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        const QString debugLog = QStringLiteral("XDG_DATA_HOME/Vantrel/Logs/DebugLog_%1.txt")
                                     .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        const QList<QPair<QString, QString>> rows = {
            {"XDG_CONFIG_HOME/Keyloom/UiPreferences.ini", "fifo"},
            {"XDG_CONFIG_HOME/Keyloom/UiPreferences.ini.lock", "fifo"},
            {"XDG_CONFIG_HOME/Keyloom/Dashboard.ini", "fifo"},
            {"XDG_CONFIG_HOME/Keyloom/Dashboard.ini.lock", "fifo"},
            {"XDG_DATA_HOME/Keyloom/user_exercises/manifest.json", "fifo"},
            {"XDG_DATA_HOME/Keyloom/pinned_exams.json", "fifo"},
            {"XDG_DATA_HOME/Keyloom/online/profile.json", "fifo"},
            {"XDG_DATA_HOME/Keyloom/ota_state.bin", "fifo"},
            {"XDG_DATA_HOME/Keyloom/ota_state.bin", "zero"},
            {"XDG_STATE_HOME/Keyloom/ota_state_backup.bin", "fifo"},
            {"XDG_STATE_HOME/Keyloom/ota_state_backup.bin", "zero"},
            {"XDG_DATA_HOME/Keyloom/progress/typing_sessions.sqlite", "fifo"},
            {"XDG_DATA_HOME/Keyloom/progress/typing_sessions.sqlite-journal", "fifo"},
            {"XDG_DATA_HOME/Keyloom/progress/typing_sessions.sqlite-wal", "fifo"},
            {"XDG_DATA_HOME/Keyloom/progress/typing_sessions.sqlite-shm", "zero"},
            {debugLog, "fifo"},
        };
        for (const auto &row : rows)
            QTest::newRow(qPrintable(row.second + QLatin1Char(' ') + row.first.section(QLatin1Char('/'), -1)))
                << row.first << row.second;
    }

    void specialFilesInPlaceOfStoredFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QTemporaryDir root;
        QVERIFY(use_private_home(root.path()));

        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // SQLite's files beside the history stand beside one that holds a result.
        const bool besideHistory = file.contains(QLatin1String("typing_sessions.sqlite-"));
        if (besideHistory)
            QVERIFY(TypingSessionStore::appendSession(QDateTime::currentSecsSinceEpoch(),
                                                      QDateTime::currentDateTimeUtc().date(), 60, 30, 95,
                                                      QStringLiteral("English"), QStringLiteral("offline")));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

        const ChildRun run = runProgram(root);
        QVERIFY2(run.ended,
                 qPrintable(QStringLiteral("the program hung; it got as far as: \"%1\"").arg(run.seen)));
        QCOMPARE(run.seen, QStringLiteral("window\ndashboard\nhistory=%1").arg(besideHistory ? 2 : 1));
        QVERIFY(run.normalExit);
        // The FIFO or link was moved aside, not left for the next start to meet.
        struct stat st
        {
        };
        QVERIFY2(::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode),
                 "a special file is still in the stored file's place");
        QVERIFY(QFileInfo(path + QStringLiteral(".corrupt.bak")).isSymLink() ||
                QFileInfo::exists(path + QStringLiteral(".corrupt.bak")));
    }

    // A protection key that cannot be used (anything but the key in its
    // place, another user's key, a key folder that is a link, a damaged key
    // whose usual backup name is taken) is moved aside and renewed before the
    // window opens, and the student is told that what it protected must be
    // redone; where no key can be made at all, the student is told what that
    // means. Either is said once, and the test is then taken and kept as on
    // any start.
    void unusableProtectionKeyIsRenewedAndSaid_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form :
             {"empty", "short", "long", "fifo", "folder", "link", "backup name taken", "key folder a link",
              "key of another user", "every backup name taken", "no key can be made"})
            QTest::newRow(form) << QString::fromLatin1(form);
    }

    void unusableProtectionKeyIsRenewedAndSaid()
    {
        QFETCH(QString, form);
        QTemporaryDir root;
        QVERIFY(use_private_home(root.path()));
        const QString key = root.filePath(QStringLiteral("XDG_DATA_HOME/Keyloom/protect/user.key"));
        const QString folder = QFileInfo(key).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        const auto earlierBackup = [&](int number) {
            return folder + (number == 0 ? QStringLiteral(".corrupt.bak")
                                         : QStringLiteral(".corrupt.%1.bak").arg(number));
        };
        const auto writeKey = [&](int size) {
            QFile file(key);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, '\x01'));
        };
        if (form == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
        } else if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(key));
        } else if (form == QLatin1String("link")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), key));
        } else if (form == QLatin1String("backup name taken")) {
            writeKey(31);
            QVERIFY(QDir().mkpath(key + QStringLiteral(".corrupt.bak/kept")));
        } else if (form == QLatin1String("key folder a link")) {
            const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().rename(folder, elsewhere));
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (form == QLatin1String("key of another user")) {
            writeKey(32);
            if (::chown(QFile::encodeName(key).constData(), 65534, 65534) != 0)
                QSKIP("giving a file to another user needs root");
        } else if (form == QLatin1String("every backup name taken")) {
            // A file in the key folder's place, and the first ten names it could go to taken.
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            for (int number = 0; number < 10; ++number)
                QVERIFY(QDir().mkpath(earlierBackup(number) + QStringLiteral("/kept")));
        } else if (form == QLatin1String("no key can be made")) {
            // A file in the key folder's place, and every name it could be moved to taken.
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            for (int number = 0; number < kKeyloomBackupNames; ++number)
                QVERIFY(QDir().mkpath(earlierBackup(number) + QStringLiteral("/kept")));
        } else {
            writeKey(form == QLatin1String("short") ? 31 : form == QLatin1String("long") ? 33 : 0);
        }

        const ChildRun run = runProgram(root);
        QVERIFY2(run.ended,
                 qPrintable(QStringLiteral("the program hung; it got as far as: \"%1\"").arg(run.seen)));
        QVERIFY(run.normalExit);
        // Every name taken: the folder that holds them is named to be cleared.
        const bool made = form != QLatin1String("no key can be made");
        const QString said =
            QStringLiteral("message ") + (made ? keyloom_protection_key_renewed_message()
                                               : keyloom_protection_key_backup_names_taken_message(folder));
        QCOMPARE(run.seen.count(said), 1);
        // Whenever the notice shows (over the window, or over the dashboard), the test is kept.
        QString rest = run.seen;
        rest.remove(said);
        QCOMPARE(rest.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"window", "dashboard", "history=1"}));
        if (!made) {
            // Not an unwritable folder: the names, and the folder that holds them.
            QVERIFY(said.contains(QStringLiteral("every backup name")));
            QVERIFY(said.contains(QDir::toNativeSeparators(QFileInfo(folder).path()) + QLatin1Char('\n')));
            return;
        }
        QVERIFY(QFileInfo(key).isFile() && !QFileInfo(key).isSymLink());
        QCOMPARE(QFileInfo(key).size(), qint64(32));
        if (form == QLatin1String("every backup name taken")) {
            // The file went to the next free name; every earlier one is as it was.
            QVERIFY(QFileInfo(earlierBackup(10)).isFile());
            for (int number = 0; number < 10; ++number)
                QVERIFY(QFileInfo::exists(earlierBackup(number) + QStringLiteral("/kept")));
        }
        QCOMPARE(QFileInfo(key).ownerId(), ::geteuid());
        QVERIFY(!QFileInfo(folder).isSymLink());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        qAddPreRoutine(installStudentDriver);
        return keyloom_run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestStartupStoredFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_stored_files.moc"
