// The update dialogs met while the program starts, through the real start-up
// (splash, events processed before the main loop, the main loop) in a child
// process that talks TLS to a local update service. The mandatory dialog's
// button ends the program; no update dialog opens under the splash.
#include "app/program_startup.h"
#include "home/update_kill_switch.h"
#include "tests/home/update_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstring>

namespace {

const char kChildFlag[] = "--startup-child";
const char kReportVariable[] = "KEYLOOM_TEST_STARTUP_REPORT";

// In the child: watches the start-up from inside. When the main window first
// shows, it processes events until the update answer has been met (a stored
// lock or an advertised update), as the start-up does before its main loop
// when the answer comes early; it answers each update dialog it sees and
// writes one line per dialog to the report file.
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
        if (isUpdateKillSwitchActive())
            return true;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (label && label->text().startsWith(QLatin1String("New Version:")))
                return true;
        }
        return false;
    }

    static QWidget *shown(const QString &objectName)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == objectName && widget->isVisible())
                return widget;
        return nullptr;
    }

    static void report(const QString &line)
    {
        QFile file(qEnvironmentVariable(kReportVariable));
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    void answerDialogs()
    {
        const QString splash =
            shown(QStringLiteral("StartupSplash")) ? QStringLiteral("1") : QStringLiteral("0");
        if (QWidget *dialog = shown(QStringLiteral("mandatoryUpdateDialog"))) {
            if (dialog == m_answered)
                return;
            m_answered = dialog;
            report(QStringLiteral("mandatory splash=") + splash);
            dialog->findChild<QPushButton *>(QStringLiteral("mandatoryUpdatePrimary"))->click();
        } else if (QWidget *dialog = shown(QStringLiteral("softUpdateDialog"))) {
            if (dialog == m_answered)
                return;
            m_answered = dialog;
            report(QStringLiteral("soft splash=") + splash);
            dialog->findChild<QPushButton *>(QStringLiteral("softUpdateSecondary"))->click();
            // The student then closes the program.
            QTimer::singleShot(100, [] {
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (qobject_cast<QMainWindow *>(widget))
                        widget->close();
            });
        }
    }

    bool m_waited = false;
    QPointer<QWidget> m_answered;
};

void installStartupWatcher()
{
    new StartupWatcher(QCoreApplication::instance());
}

} // namespace

class TestStartupUpdateLock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    TestCertificates m_certificates;
    TestHttpsServer *m_server = nullptr;
    int m_status = 200;
    QByteArray m_body;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The child's single-instance names follow its private data folder.
        update_test::useHome(m_home.path());
        QVERIFY(update_test::trustTestCertificates(&m_certificates));
        m_server = new TestHttpsServer(m_certificates, this);
        QVERIFY(m_server->listenLocally());
        m_server->setHandler([this](const TestHttpRequest &request) {
            if (request.path == "/api/v1/check-update")
                return update_test::reply(m_status, m_body);
            return update_test::reply(404, "{}");
        });
        qputenv("KL_API_BASE_URL", m_server->url(QStringLiteral("/api/v1")).toEncoded());
    }

    void updateDialogsDuringStartup_data()
    {
        QTest::addColumn<bool>("storedLock");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("stored lock, service failing") << true << 500 << QByteArray("{}") << "mandatory";
        QTest::newRow("fresh mandatory answer")
            << false << 200 << QByteArray("{\"is_mandatory_update\":true,\"latest_version\":\"6.0\"}")
            << "mandatory";
        QTest::newRow("optional update with its dialog")
            << false << 200
            << QByteArray("{\"is_mandatory_update\":false,\"is_update_available\":true,"
                          "\"show_soft_update_popup\":true,\"latest_version\":\"6.1\","
                          "\"download_url\":\"https://downloads.invalid/updates/update.zip\"}")
            << "soft";
    }

    void updateDialogsDuringStartup()
    {
        QFETCH(bool, storedLock);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, dialog);
        m_status = status;
        m_body = body;
        // No download address: the button opens no browser here.
        QVERIFY(setUpdateKillSwitchActive(storedLock, QStringLiteral("6.0"), QString()));
        const QString reportPath = m_home.filePath(QStringLiteral("report.txt"));
        QFile::remove(reportPath);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kReportVariable), reportPath);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
        QVERIFY(child.waitForStarted());
        // The service answers from this process's event loop.
        const bool ended = QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QFile report(reportPath);
        const QString seen =
            report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()).trimmed() : QString();
        QVERIFY2(
            seen == dialog + QStringLiteral(" splash=0") && ended,
            qPrintable(QStringLiteral("dialogs seen: \"%1\"; the program %2")
                           .arg(seen, ended ? QStringLiteral("ended")
                                            : QStringLiteral("kept running after the dialog was answered"))));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The lock outlives the quit: the next start is blocked again.
        QCOMPARE(isUpdateKillSwitchActive(), dialog == QLatin1String("mandatory"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        qAddPreRoutine(installStartupWatcher);
        return keyloom_run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestStartupUpdateLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_update_lock.moc"
