/*
 * Tests where a portable copy keeps the profile, which permissions its folders and file get, and
 * that a purge removes name, identity and token together. The environment has to say portable
 * before the first call to the store, so main() sets it ahead of the application, and passes the
 * private home on so that whole paths can be compared.
 */
#include "foundation/typing_ui_preferences.h"
#include "online/online_profile_facade.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"
#include "tests/support/online_test_student.h"
#include "tests/support/private_home.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Keeps only the nine permission bits. A path that cannot be read gives -1, which no expected mode
// equals, so a missing folder fails the check.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// A portable copy keeps the student's profile only for one run, in a private
// per-user folder.
class TestOnlineProfilePortable : public QObject
{
    Q_OBJECT

public:
    explicit TestOnlineProfilePortable(const QString &home) : m_home(home) {}

private:
    QString m_home;

private slots:
    void initTestCase()
    {
        // Without this the tests below would run on the paths of an installed copy; a failure here
        // stops them all.
        QVERIFY(keyloom_is_portable_deployment());
        useTestMachineIdentity();
    }

    void sessionRootIsPrivateAndPerUser()
    {
        const QString root = onlineEphemeralProfileRoot();
        QCOMPARE(root, m_home + QStringLiteral("/XDG_RUNTIME_DIR/Keyloom/portable_profile_session"));
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(modeOf(m_home + QStringLiteral("/XDG_RUNTIME_DIR/Keyloom")), 0700);
        QCOMPARE(onlineProfileFilePath(), root + QStringLiteral("/online/profile.json"));
        QCOMPARE(modeOf(root + QStringLiteral("/online")), 0700);

        // Without a runtime folder the user's cache folder takes its place.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString cacheRoot = onlineEphemeralProfileRoot();
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
        // variable unset for the next test.
        qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(cacheRoot, m_home + QStringLiteral("/XDG_CACHE_HOME/Keyloom/portable_profile_session"));
        QCOMPARE(modeOf(cacheRoot), 0700);
        QVERIFY2(!cacheRoot.startsWith(QDir::tempPath() + QStringLiteral("/Keyloom")),
                 "never a fixed name in the shared temporary folder");
    }

    void profileLivesForOneRun()
    {
        QVERIFY(OnlineProfileFacade::saveIdentity(QStringLiteral("Asha"), QStringLiteral("9876543210")));
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("tok")));
        QVERIFY(onlineProfileExists());
        QCOMPARE(onlineLoadDashboardProfileName(), QStringLiteral("Asha"));
        const QString root = onlineEphemeralProfileRoot();
        // The dashboard values lie under the same root as the profile, so removing that one folder
        // clears both.
        QVERIFY(QFile::exists(root + QStringLiteral("/dashboard_profile.ini")));
        QCOMPARE(modeOf(onlineProfileFilePath()), 0600);

        onlinePurgeEphemeralProfileStorage();
        // Checked first and on the path noted earlier, because the calls below ask for the profile
        // path, whose folder the test above finds in place right after such a call.
        QVERIFY(!QDir(root).exists());
        QVERIFY(!onlineProfileExists());
        QCOMPARE(onlineLoadDashboardProfileName(), QString());
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        QCOMPARE(onlineResolveDisplayProfileName(), QStringLiteral("Student (Guest)"));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!use_private_home(home.path()))
        return 1;
    qputenv("KEYLOOM_PORTABLE", "1");
    qunsetenv("KEYLOOM_INSTALLED");
    QCoreApplication app(argc, argv);
    TestOnlineProfilePortable test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_profile_portable.moc"
