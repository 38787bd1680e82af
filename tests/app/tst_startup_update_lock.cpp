// The dialogs and message boxes met while the program starts, through the
// real start-up (splash, events processed before the main loop, the main
// loop) in a child process that talks TLS to a local update service. None
// opens under the splash, at most one mandatory dialog opens, and its button
// ends the program.
#include "app/program_startup.h"
#include "foundation/exercise_catalog.h"
#include "foundation/keyloom_paths_win32.h"
#include "foundation/typing_ui_preferences.h"
#include "home/update_kill_switch.h"
#include "tests/home/update_test_support.h"
#include "tests/support/desktop_url_recorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cstring>

namespace {

const char kChildFlag[] = "--startup-child";
const char kReportVariable[] = "KEYLOOM_TEST_STARTUP_REPORT";
// What the child waits for when its main window first shows: "lock" (a stored
// lock), "lock VERSION" (a lock of that version), "update" (an advertised
// update), "quiet" (nothing: the student closes the program two seconds
// after it shows, unless a window came first) or nothing.
const char kAwaitVariable[] = "KEYLOOM_TEST_STARTUP_AWAIT";

// In the child: watches the start-up from inside. When the main window first
// shows, it processes events until the update answer has been met, as the
// start-up does before its main loop when the answer comes early; it answers
// each dialog and message box it sees and writes one line per window to the
// report file: its kind, whether the splash was on screen, and whether it
// opened over another of its kind.
class StartupWatcher : public QObject
{
public:
    explicit StartupWatcher(QObject *application) : QObject(application)
    {
        application->installEventFilter(this);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &StartupWatcher::answerDialogs);
        timer->start(20);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_waited && qobject_cast<QMainWindow *>(watched)) {
            m_waited = true;
            if (qEnvironmentVariable(kAwaitVariable) == QLatin1String("quiet"))
                QTimer::singleShot(2000, this, [this] {
                    if (m_answered.isEmpty())
                        closeMainWindow();
                });
            QElapsedTimer clock;
            clock.start();
            while (!answerMet() && clock.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool answerMet()
    {
        const QString await = qEnvironmentVariable(kAwaitVariable);
        if (await.startsWith(QLatin1String("lock"))) {
            QString version;
            return isUpdateKillSwitchActive(&version) &&
                   (await == QLatin1String("lock") || await == QStringLiteral("lock ") + version);
        }
        if (await != QLatin1String("update"))
            return true;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (label && label->text().startsWith(QLatin1String("New Version:")))
                return true;
        }
        return false;
    }

    // The visible top-level windows that pass the test, newest last.
    static QList<QWidget *> shown(const std::function<bool(QWidget *)> &kind)
    {
        QList<QWidget *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && kind(widget))
                found << widget;
        return found;
    }

    static void report(const QString &line)
    {
        QFile file(qEnvironmentVariable(kReportVariable));
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    void answerDialogs()
    {
        const QString splash = shown([](QWidget *w) { return w->objectName() == "StartupSplash"; }).isEmpty()
                                   ? QStringLiteral("0")
                                   : QStringLiteral("1");
        const auto named = [](const char *name) {
            return [name](QWidget *w) { return w->objectName() == QLatin1String(name); };
        };
        const struct
        {
            QString kind;
            QList<QWidget *> windows;
        } kinds[] = {
            {QStringLiteral("mandatory"), shown(named("mandatoryUpdateDialog"))},
            {QStringLiteral("soft"), shown(named("softUpdateDialog"))},
            {QString(), shown([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; })},
        };
        for (const auto &kind : kinds) {
            if (kind.windows.isEmpty() || m_answered.contains(kind.windows.last()))
                continue;
            QWidget *window = kind.windows.last();
            m_answered << window;
            report((kind.kind.isEmpty() ? window->windowTitle() : kind.kind) + QStringLiteral(" splash=") +
                   splash + (kind.windows.size() > 1 ? QStringLiteral(" over another") : QString()));
            if (kind.kind == QLatin1String("mandatory")) {
                // Its button ends the program.
                window->findChild<QPushButton *>(QStringLiteral("mandatoryUpdatePrimary"))->click();
                return;
            }
            if (kind.kind == QLatin1String("soft"))
                window->findChild<QPushButton *>(QStringLiteral("softUpdateSecondary"))->click();
            else
                static_cast<QMessageBox *>(window)->done(QMessageBox::Ok);
            // The student then closes the program.
            QTimer::singleShot(100, [] { closeMainWindow(); });
            return;
        }
    }

    static void closeMainWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(widget))
                widget->close();
    }

    bool m_waited = false;
    QList<QPointer<QWidget>> m_answered;
};

void installStartupWatcher()
{
    new StartupWatcher(QCoreApplication::instance());
    // The mandatory dialog's button opens its download address: no browser here.
    (new DesktopUrlRecorder)->setParent(QCoreApplication::instance());
}

} // namespace

class TestStartupUpdateLock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    TestHttpsServer *m_server = nullptr;
    int m_status = 200;
    QByteArray m_body;

private slots:
    void initTestCase()
    {
        // The child's single-instance names follow its private data folder.
        m_server = update_test::startUpdateService(m_home, this);
        QVERIFY(m_server);
        m_server->setHandler([this](const TestHttpRequest &request) {
            if (request.path == "/api/v1/check-update")
                return TestHttpReply::json(m_body, m_status);
            return TestHttpReply::json("{}", 404);
        });
        qputenv("KL_API_BASE_URL", m_server->url(QStringLiteral("/api/v1")).toEncoded());
    }

    // Runs the program in a child process until it ends (at most 30 s): what
    // its watcher saw, one line per window; false when it had to be killed.
    bool runProgram(const QString &await, QString *seen, int *exitCode,
                    const QString &program = QCoreApplication::applicationFilePath())
    {
        const QString reportPath = m_home.filePath(QStringLiteral("report.txt"));
        QFile::remove(reportPath);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kReportVariable), reportPath);
        environment.insert(QString::fromLatin1(kAwaitVariable), await);
        child.setProcessEnvironment(environment);
        child.start(program, {QString::fromLatin1(kChildFlag)});
        if (!child.waitForStarted())
            return false;
        // The service answers from this process's event loop.
        const bool ended = QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QFile report(reportPath);
        *seen = report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()).trimmed() : QString();
        *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        return ended;
    }

    void updateDialogsDuringStartup_data()
    {
        const QString address = QStringLiteral("https://downloads.invalid/keyloom");
        QTest::addColumn<bool>("storedLock");
        QTest::addColumn<QString>("storedAddress");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("await");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("stored lock, service failing") << true << address << 500 << QByteArray("{}") << "lock"
                                                      << "mandatory";
        QTest::newRow("fresh mandatory answer")
            << false << QString() << 200
            << QByteArray("{\"is_mandatory_update\":true,\"latest_version\":\"6.0\",\"download_url\":\"" +
                          address.toUtf8() + "\"}")
            << "lock"
            << "mandatory";
        // The answer and the stored lock each ask for the dialog: one opens.
        QTest::newRow("stored lock and a fresh mandatory answer")
            << true << address << 200
            << QByteArray("{\"is_mandatory_update\":true,\"latest_version\":\"7.0\",\"download_url\":\"" +
                          address.toUtf8() + "\"}")
            << "lock 7.0"
            << "mandatory";
        // Nothing to download: no lock, and a stored one is not enforced.
        QTest::newRow("stored lock without a download address, service failing")
            << true << QString() << 500 << QByteArray("{}") << "quiet" << QString();
        QTest::newRow("mandatory answer without a usable version")
            << false << QString() << 200
            << QByteArray(
                   "{\"is_mandatory_update\":1e308,\"latest_version\":\"99999999999999999999999.1e308\","
                   "\"download_url\":\"" +
                   address.toUtf8() + "\"}")
            << "quiet" << QString();
        QTest::newRow("optional update with its dialog")
            << false << QString() << 200
            << QByteArray("{\"is_mandatory_update\":false,\"is_update_available\":true,"
                          "\"show_soft_update_popup\":true,\"latest_version\":\"6.1\","
                          "\"download_url\":\"https://downloads.invalid/updates/update.zip\"}")
            << "update"
            << "soft";
    }

    void updateDialogsDuringStartup()
    {
        QFETCH(bool, storedLock);
        QFETCH(QString, storedAddress);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, await);
        QFETCH(QString, dialog);
        m_status = status;
        m_body = body;
        QVERIFY(setUpdateKillSwitchActive(storedLock, QStringLiteral("6.0"), storedAddress));
        QString seen;
        int exitCode = -1;
        const bool ended = runProgram(await, &seen, &exitCode);
        QVERIFY2(
            seen == (dialog.isEmpty() ? QString() : dialog + QStringLiteral(" splash=0")) && ended,
            qPrintable(QStringLiteral("dialogs seen: \"%1\"; the program %2")
                           .arg(seen, ended ? QStringLiteral("ended")
                                            : QStringLiteral("kept running after the dialog was answered"))));
        QCOMPARE(exitCode, 0);
        // The lock outlives the quit: the next start is blocked again.
        QCOMPARE(isUpdateKillSwitchActive(), dialog == QLatin1String("mandatory"));
    }

    void exerciseBoxesDuringStartup_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("box");
        QTest::newRow("damaged last-used exercise") << "damaged"
                                                    << "Exercise Load Error";
        QTest::newRow("no exercises folder") << "bare"
                                             << "Exercise Catalog";
    }

    // A box about the exercises that start-up raises opens over the main
    // window once the splash has handed over, not hidden under the splash.
    void exerciseBoxesDuringStartup()
    {
        QFETCH(QString, setup);
        QFETCH(QString, box);
        m_status = 500;
        QVERIFY(setUpdateKillSwitchActive(false, QString(), QString()));
        const TypingUiPreferences saved = typing_ui_preferences_load();
        const auto restore = qScopeGuard([&] { typing_ui_preferences_save(saved); });
        QString program = QCoreApplication::applicationFilePath();
        if (setup == QLatin1String("damaged")) {
            // The student's own exercise, overwritten after its header, was the last one used.
            const QString userDir =
                QString::fromStdString(KeyloomWideToUtf8Win32(KeyloomLocalDataFileWin32(L"user_exercises")));
            ExerciseCatalog catalog;
            QVERIFY(
                catalog.load(QCoreApplication::applicationDirPath() + QStringLiteral("/exercises"), userDir));
            const std::optional<QString> id = catalog.appendUserExercise(
                userDir, QStringLiteral("english"), QStringLiteral("Damaged"), QStringLiteral("Some words."));
            QVERIFY(id.has_value());
            QFile file(catalog.datPathForExerciseId(*id).value());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(22));
            file.write(QByteArray(int(file.size()) - 22, 'A'));
            file.close();
            TypingUiPreferences last = saved;
            last.exercise_id = *id;
            QVERIFY(typing_ui_preferences_save(last));
        } else {
            // A copy of the program in a folder of its own, without exercises.
            const QString folder = m_home.filePath(QStringLiteral("bare"));
            QVERIFY(QDir().mkpath(folder));
            program = folder + QStringLiteral("/") + QFileInfo(program).fileName();
            QFile::remove(program);
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        }
        QString seen;
        int exitCode = -1;
        const bool ended = runProgram(QString(), &seen, &exitCode, program);
        QVERIFY2(
            seen == box + QStringLiteral(" splash=0") && ended,
            qPrintable(QStringLiteral("boxes seen: \"%1\"; the program %2")
                           .arg(seen, ended ? QStringLiteral("ended") : QStringLiteral("kept running"))));
        QCOMPARE(exitCode, 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        qAddPreRoutine(installStartupWatcher);
        // The start-up's TLS set-up trusts the parent's local service.
        if (!keyloom_shared_test_certificates().isValid())
            return 3;
        return keyloom_run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestStartupUpdateLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_update_lock.moc"
