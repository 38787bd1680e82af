/*
 * Tests the profile store on real files in a private home: the identity and the login token in
 * profile.json, and the dashboard's name and mobile number in QSettings. A test puts raw bytes or
 * JSON at the profile path, calls the store, and then reads the file again without the store's
 * help. The store replaces the file when it writes, so a changed inode shows a write, and equal
 * bytes show that nothing was touched. The student is reset before each test, and many checks
 * depend on starting without a profile.
 */
#include "online/online_identity.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"
#include "tests/support/online_test_student.h"
#include "tests/support/private_home.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected value comes from the library's own function, so these tests show when a roll number
// is derived and from which hwid, not how it is worked out.
QString derivedRoll(const QString &hwid)
{
    return onlineRollNumberDisplayFormat(hwid);
}

// Returns the bytes unparsed, so that a test can compare the file exactly or search it for text
// that must not be there. A missing file reads like an empty one.
QByteArray readRaw()
{
    QFile file(onlineProfileFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readJson()
{
    return QJsonDocument::fromJson(readRaw()).object();
}

// Writes in place, unlike the store, so an existing file keeps its inode. The QFile closes at the
// end of the function, and the store then sees all the bytes.
void writeRaw(const QByteArray &bytes)
{
    QFile file(onlineProfileFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writeJson(const QJsonObject &object)
{
    writeRaw(QJsonDocument(object).toJson());
}

// A file replaced by another gets a different inode, while one rewritten in place keeps its own. A
// path that cannot be read gives 0, so two missing files compare as equal.
ino_t inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Gives the permission bits, or -1 for a path that cannot be read, which no expected mode equals.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Opens the dashboard values by organisation and application name, past the store. QSettings can
// be neither copied nor moved; returning it works because C++17 builds the unnamed object directly
// at the caller. A change made through such a temporary is written when it is destroyed.
QSettings dashboardSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Keyloom"),
                     QStringLiteral("Dashboard"));
}

} // namespace

class TestOnlineProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetOnlineStudent(); }

    void installedPathsArePrivate()
    {
        const QString path = onlineProfileFilePath();
        QVERIFY2(path.endsWith(QStringLiteral("/XDG_DATA_HOME/Keyloom/online/profile.json")), qPrintable(path));
        // Nothing has been saved in this test, so the folder has to be there, and private, once
        // the path has been asked for.
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
    }

    void noProfileFallsBackToGuestAndDerivedRoll()
    {
        QVERIFY(!onlineProfileExists());
        QCOMPARE(onlineResolveDisplayProfileName(), QStringLiteral("Student (Guest)"));
        QCOMPARE(onlineResolveDashboardRollNumber(), derivedRoll(kTestMachineHwid));
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        // Clearing a token that is not there counts as success.
        QVERIFY(onlineProfileClearAuthToken());

        OnlineStudentProfile identity;
        // A sync needs no saved profile: the guest name, this machine's hwid and the roll number
        // derived from it make a complete identity.
        QVERIFY(onlineResolveStudentSyncIdentity(&identity));
        QCOMPARE(identity.name, QStringLiteral("Student (Guest)"));
        QCOMPARE(identity.hwid, kTestMachineHwid);
        QCOMPARE(identity.roll_number, derivedRoll(kTestMachineHwid));
        QVERIFY2(!QFile::exists(onlineProfileFilePath()), "resolving the identity writes nothing");

        // With no device id there is nothing to derive from: the roll number shows as "Unassigned"
        // and no sync identity can be built.
        onlineSetMachineIdentitySource(
            {[] { return QByteArray(); }, [] { return QString(); }, [] { return QString(); }});
        QCOMPARE(onlineResolveDashboardRollNumber(), QStringLiteral("Unassigned"));
        QVERIFY(!onlineResolveStudentSyncIdentity(&identity));
    }

    void loadNormalises_data()
    {
        QTest::addColumn<QString>("json"); // the stored object
        // The return value the load must give. It can be false while fields are still filled, as
        // in the row with the blank name.
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("roll"); // "derived" = from the stored hwid
        // Whether the load has to write the corrected values back to the file.
        QTest::addColumn<bool>("rewritten");

        QTest::newRow("lower-case name")
            << R"({"name":"asha","hwid":"H1","roll_number":"20241234"})" << true << "ASHA"
            << "20241234" << true;
        QTest::newRow("nothing to change")
            << R"({"name":"ASHA","hwid":"H1","roll_number":"20241234"})" << true << "ASHA"
            << "20241234" << false;
        QTest::newRow("prefix with hwid is re-derived")
            << R"({"name":"ASHA","hwid":"H1","roll_number":"RVX-20241234"})" << true << "ASHA"
            << "derived" << true;
        QTest::newRow("prefix without hwid keeps the digits")
            << R"({"name":"ASHA","roll_number":"RVX-20241234"})" << true << "ASHA"
            << "20241234" << true;
        // Case and blanks do not matter: "rvx 2024 1234" loses its prefix and its spaces and
        // becomes 20241234. There is no hwid to derive from, so these digits stay.
        QTest::newRow("lower-case prefix and spaces")
            << R"({"name":"ASHA","roll_number":"rvx 2024 1234"})" << true << "ASHA"
            << "20241234" << true;
        // Seven digits are too few, so the hwid gives a new number; the nine digits in the next
        // row are left alone.
        QTest::newRow("seven digits with hwid")
            << R"({"name":"ASHA","hwid":"H1","roll_number":"2024123"})" << true << "ASHA"
            << "derived" << true;
        QTest::newRow("nine digits stay")
            << R"({"name":"ASHA","hwid":"H1","roll_number":"202412345"})" << true << "ASHA"
            << "202412345" << false;
        // The digits are right, but the member is a JSON number and not a string, so it is not
        // taken and the hwid decides.
        QTest::newRow("roll as a number")
            << R"({"name":"ASHA","hwid":"H1","roll_number":20241234})" << true << "ASHA"
            << "derived" << true;
        // The missing name makes the load fail, yet the valid roll number is still handed out and
        // the file is not touched.
        QTest::newRow("blank name") << R"({"name":"   ","hwid":"H1","roll_number":"20241234"})" << false << ""
                                    << "20241234" << false;
        // Blanks around the mobile number are no reason by themselves to write the file again.
        QTest::newRow("spaces around mobile alone")
            << R"({"name":"ASHA","mobile":" 98 ","roll_number":"20241234"})" << true << "ASHA"
            << "20241234" << false;
        QTest::newRow("not an object") << "[1,2]" << false << ""
                                       << "" << false;
        QTest::newRow("not JSON") << "{name" << false << ""
                                  << "" << false;
    }

    void loadNormalises()
    {
        QFETCH(QString, json);
        QFETCH(bool, complete);
        QFETCH(QString, name);
        QFETCH(QString, roll);
        QFETCH(bool, rewritten);
        // Uses H1, the hwid stored in the rows, and not the test machine's own, which would give
        // the wrong expectation.
        if (roll == QLatin1String("derived"))
            roll = derivedRoll(QStringLiteral("H1"));

        writeRaw(json.toUtf8());
        const QString path = onlineProfileFilePath();
        // Inode and bytes are taken before the load, since the load itself may replace the file.
        const ino_t before = inodeOf(path);
        const QByteArray bytesBefore = readRaw();

        OnlineStudentProfile profile;
        QCOMPARE(onlineProfileLoad(&profile), complete);
        QCOMPARE(profile.name, name);
        QCOMPARE(profile.roll_number, roll);
        QCOMPARE(inodeOf(path) != before, rewritten);
        if (rewritten) {
            const QJsonObject stored = readJson();
            QCOMPARE(stored.value(QStringLiteral("name")).toString(), name);
            QCOMPARE(stored.value(QStringLiteral("roll_number")).toString(), roll);
            // A second load finds nothing to change.
            const ino_t after = inodeOf(path);
            QVERIFY(onlineProfileLoad(&profile));
            QCOMPARE(inodeOf(path), after);
        } else {
            // The same inode does not rule out a write in place, so the bytes are compared as
            // well.
            QCOMPARE(readRaw(), bytesBefore);
        }
    }

    void tokenIsSealedBesideTheOtherMembers()
    {
        // The additional member shows whether saving, persisting and clearing keep what they do
        // not know.
        writeJson({{"name", "ASHA"}, {"roll_number", "20241234"}, {"custom", 7}});
        const QString secret = QStringLiteral("tok-SECRET-4711");
        // The token arrives with blanks, quotes and the Bearer prefix around it; only the bare
        // token may be stored and returned.
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("  \"Bearer %1\" ").arg(secret)));
        QCOMPARE(onlineProfileLoadAuthToken(), secret);

        const QByteArray raw = readRaw();
        // Searches the whole file, so the token may not turn up in clear under any other member
        // either.
        QVERIFY2(!raw.contains(secret.toUtf8()), raw.constData());
        const QJsonObject stored = readJson();
        QVERIFY(!stored.contains(QStringLiteral("auth_token")));
        QVERIFY(stored.value(QStringLiteral("auth_token_sealed")).isString());
        QCOMPARE(stored.value(QStringLiteral("custom")).toInt(), 7);
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("ASHA"));

        // Persisting the identity keeps the token.
        OnlineStudentProfile profile{QStringLiteral("Ravi"), QStringLiteral("9876543210"), kTestMachineHwid,
                                     QStringLiteral("20245404")};
        // The identity is written into the object already on disk, which is why the sealed token
        // is still there afterwards.
        QVERIFY(onlineProfilePersist(profile));
        QCOMPARE(onlineProfileLoadAuthToken(), secret);
        QCOMPARE(readJson().value(QStringLiteral("name")).toString(), QStringLiteral("RAVI"));

        // An empty token writes nothing.
        const QByteArray sealed = readRaw();
        // Blanks and quotes are stripped before the check, so this input is empty and must not
        // overwrite the token that is stored.
        QVERIFY(!onlineProfileSaveAuthToken(QStringLiteral("  \"\"  ")));
        QCOMPARE(readRaw(), sealed);

        QVERIFY(onlineProfileClearAuthToken());
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        QVERIFY(!readJson().contains(QStringLiteral("auth_token_sealed")));
        // Clearing takes out the token's member and leaves the others.
        QCOMPARE(readJson().value(QStringLiteral("custom")).toInt(), 7);
        const ino_t cleared = inodeOf(onlineProfileFilePath());
        const QByteArray clearedBytes = readRaw();
        // The second clear finds no token and reports success without writing: had it replaced the
        // file with equal content, the inode would differ.
        QVERIFY(onlineProfileClearAuthToken());
        QCOMPARE(inodeOf(onlineProfileFilePath()), cleared);
        QCOMPARE(readRaw(), clearedBytes);
    }

    void tokenAloneBeforeAnyIdentity()
    {
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("t1")));
        // Only the sealed member is written, with no empty name or roll number beside it, so the
        // file does not count as a profile yet.
        QCOMPARE(readJson().keys(), QStringList{QStringLiteral("auth_token_sealed")});
        QVERIFY(!onlineProfileExists());
    }

    void clearTokenOfAnOlderFileIsResealed()
    {
        writeJson({{"name", "ASHA"}, {"roll_number", "20241234"}, {"auth_token", " \"old-clear-token\" "}});
        // Reading is what changes the file: the load strips blanks and quotes, returns the token
        // and replaces the clear member with a sealed one.
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("old-clear-token"));
        const QByteArray raw = readRaw();
        QVERIFY2(!raw.contains("old-clear-token"), raw.constData());
        QVERIFY(!readJson().contains(QStringLiteral("auth_token")));
        // This second read has only the sealed member to go by, so it shows that the resealed
        // token opens again.
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("old-clear-token"));
        QCOMPARE(readJson().value(QStringLiteral("name")).toString(), QStringLiteral("ASHA"));
    }

    void sealedTokenFromElsewhereReadsAsAbsent()
    {
        writeJson(
            {{"name", "ASHA"}, {"roll_number", "20241234"}, {"auth_token_sealed", "AATUtr33ESFmHisoOe=="}});
        // A sealed value that cannot be opened gives an empty token and no error. Clearing still
        // removes it, and the identity beside it stays valid.
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        QVERIFY(onlineProfileClearAuthToken());
        QVERIFY(!readJson().contains(QStringLiteral("auth_token_sealed")));
        QVERIFY(onlineProfileExists());
    }

    void fileIsReplacedAtomicallyWithPrivateMode()
    {
        const QString path = onlineProfileFilePath();
        OnlineStudentProfile profile{QStringLiteral("Asha"), QString(), kTestMachineHwid,
                                     QStringLiteral("20245404")};
        QVERIFY(onlineProfilePersist(profile));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
        // Both inodes are taken while a file is in place, so a difference means that a new file
        // took over the name.
        const ino_t first = inodeOf(path);
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("t2")));
        QVERIFY2(inodeOf(path) != first, "the file is replaced, never rewritten in place");
        // The new file does not inherit the old one's mode, so the mode is checked again after the
        // replacement.
        QCOMPARE(modeOf(path), 0600);
        // A temporary file or a backup left behind would make this list longer.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"profile.json"});

        // A persist without a name or roll number touches nothing.
        const QByteArray bytes = readRaw();
        // First a name of blanks with a roll number, then a name without a roll number: each of
        // the two is required by itself.
        QVERIFY(
            !onlineProfilePersist({QStringLiteral("  "), QString(), kTestMachineHwid, QStringLiteral("1")}));
        QVERIFY(!onlineProfilePersist({QStringLiteral("A"), QString(), kTestMachineHwid, QString()}));
        QCOMPARE(readRaw(), bytes);
    }

    void damagedFileIsKeptAside()
    {
        // JSON that breaks off inside a member name, so it cannot be parsed.
        writeRaw("{\"name\":\"ASHA\",\"roll_");
        // The save cannot add to a damaged object, so it keeps the old bytes under the backup name
        // and starts a new file with the token.
        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("t3")));
        QFile backup(onlineProfileFilePath() + QStringLiteral(".corrupt.bak"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), QByteArray("{\"name\":\"ASHA\",\"roll_"));
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("t3"));
    }

    // A FIFO in the file's place is never waited on, and a file far larger
    // than any profile is not read, even when it parses: both read as
    // damaged, and the next write keeps them aside.
    void fifoOrHugeFileReadsAsDamaged_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("2 MiB of valid JSON") << false;
    }

    void fifoOrHugeFileReadsAsDamaged()
    {
        QFETCH(bool, fifo);
        const QString path = onlineProfileFilePath();
        const QByteArray pathBytes = QFile::encodeName(path);
        // A complete profile that parses, so nothing but its size can make it read as damaged.
        const QByteArray huge = "{\"name\":\"ASHA\",\"roll_number\":\"20241234\",\"pad\":\"" +
                                QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        if (fifo)
            QCOMPARE(::mkfifo(pathBytes.constData(), 0600), 0);
        else
            writeRaw(huge);

        // Opening a FIFO for reading can block until a writer comes, so the call runs on a thread
        // of its own and the test waits 5 seconds at most.
        std::future<bool> exists = std::async(std::launch::async, [] { return onlineProfileExists(); });
        const bool finished = exists.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // A future from std::async waits for its thread when it is destroyed, so with a blocked
        // reader the failing QVERIFY2 below could not return from the test.
        if (!finished) {
            // Free the waiting reader before failing.
            const int writer = ::open(pathBytes.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        QVERIFY2(finished, "reading the profile waited on a FIFO");
        // Comes after the check above, because get() waits without a limit.
        QVERIFY(!exists.get());
        QCOMPARE(onlineProfileLoadAuthToken(), QString());
        QCOMPARE(onlineResolveDisplayProfileName(), QStringLiteral("Student (Guest)"));

        QVERIFY(onlineProfileSaveAuthToken(QStringLiteral("t4")));
        QCOMPARE(onlineProfileLoadAuthToken(), QStringLiteral("t4"));
        const QString backup = path + QStringLiteral(".corrupt.bak");
        struct stat info;
        // Looks at the backup without opening it, since an open could block on the FIFO.
        QCOMPARE(::lstat(QFile::encodeName(backup).constData(), &info), 0);
        if (fifo) {
            QVERIFY(S_ISFIFO(info.st_mode));
        } else {
            QFile kept(backup);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The whole content is kept, not only the part up to the read limit.
            QCOMPARE(kept.readAll(), huge);
        }
        // Taken away so that the next row does not find the backup of this one.
        QFile::remove(backup);
    }

    // What is written always reads back: a profile past the read limit is
    // not written, and the file stays as it was.
    void profileTooLargeToReadBackIsNotWritten()
    {
        OnlineStudentProfile profile{QStringLiteral("ASHA"), QString(), QStringLiteral("HW"),
                                     QStringLiteral("20245404")};
        QVERIFY(onlineProfilePersist(profile));
        const QByteArray before = readRaw();
        QJsonObject object = onlineProfileReadObject();
        // The note alone takes 1024 * 1024 = 1048576 bytes, so with the other members the object
        // is larger than 1 MiB, and the write has to be refused.
        object.insert(QStringLiteral("note"), QString(1024 * 1024, QLatin1Char('x')));
        QVERIFY(!onlineProfileWriteObject(object));
        QCOMPARE(readRaw(), before);
        // The small profile saved first can still be loaded after the refusal.
        QVERIFY(onlineProfileLoad(&profile));
    }

    void dashboardValuesWin()
    {
        // File and dashboard hold different names and numbers, so each check below shows which of
        // the two a value came from.
        writeJson(
            {{"name", "FILE NAME"}, {"mobile", "1111111111"}, {"hwid", "H1"}, {"roll_number", "20241234"}});
        QVERIFY(onlineSaveDashboardProfileName(QStringLiteral("  asha k  ")));
        QVERIFY(onlineSaveDashboardProfileMobile(QStringLiteral("9876543210")));
        QCOMPARE(onlineLoadDashboardProfileName(), QStringLiteral("asha k"));
        QCOMPARE(onlineResolveDisplayProfileName(), QStringLiteral("asha k"));

        OnlineStudentProfile identity;
        QVERIFY(onlineResolveStudentSyncIdentity(&identity));
        // For the sync the dashboard name is put in upper case, while the display keeps "asha k"
        // as it was entered.
        QCOMPARE(identity.name, QStringLiteral("ASHA K"));
        QCOMPARE(identity.mobile, QStringLiteral("9876543210"));
        // Hwid and roll number still come from the file; only name and mobile number are taken
        // from the dashboard.
        QCOMPARE(identity.hwid, QStringLiteral("H1"));
        QCOMPARE(identity.roll_number, QStringLiteral("20241234"));

        // Nine digits are refused and the saved number stays.
        QVERIFY(!onlineSaveDashboardProfileMobile(QStringLiteral("987654321")));
        QCOMPARE(onlineLoadDashboardProfileMobile(), QStringLiteral("9876543210"));
        QVERIFY(!onlineSaveDashboardProfileName(QStringLiteral("   ")));
        // An empty number is a valid value that clears the saved one, whereas the blank name above
        // is refused and changes nothing.
        QVERIFY(onlineSaveDashboardProfileMobile(QString()));
        QCOMPARE(onlineLoadDashboardProfileMobile(), QString());
        QCOMPARE(dashboardSettings().value(QStringLiteral("UserProfile/Name")).toString(),
                 QStringLiteral("asha k"));

        // Without a dashboard name the file's name shows, in upper case.
        dashboardSettings().remove(QStringLiteral("UserProfile/Name"));
        QCOMPARE(onlineResolveDisplayProfileName(), QStringLiteral("FILE NAME"));
        QCOMPARE(onlineResolveDashboardRollNumber(), QStringLiteral("20241234"));
    }

    // The store saves a mobile number only by the profile entry's rule (10
    // digits or none), through either of its two writers; a refused number
    // writes nothing and the saved one stays.
    void dashboardMobileTakesOnlyTheEntryRule_data()
    {
        QTest::addColumn<QString>("mobile");
        // What the dashboard must hold after the call. The starting number 1111111111 in this
        // column means that the input was refused.
        QTest::addColumn<QString>("stored");
        QTest::newRow("ten digits, trimmed") << " 9876543210 " << "9876543210";
        QTest::newRow("none clears") << "" << "";
        QTest::newRow("five digits") << "12345" << "1111111111";
        QTest::newRow("eleven digits") << "98765432101" << "1111111111";
        QTest::newRow("ten characters with a blank") << "98765 3210" << "1111111111";
        QTest::newRow("ten characters with a letter") << "987654321a" << "1111111111";
    }

    void dashboardMobileTakesOnlyTheEntryRule()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, stored);
        // Input and result agree only in the accepted rows: " 9876543210 " is stored as
        // 9876543210, which gives true, while "12345" leaves 1111111111 in place, which gives
        // false.
        const bool accepted = stored == mobile.trimmed();

        QVERIFY(onlineSaveDashboardProfile(QStringLiteral("Asha"), QStringLiteral("1111111111")));
        QCOMPARE(onlineSaveDashboardProfileMobile(mobile), accepted);
        QCOMPARE(onlineLoadDashboardProfileMobile(), stored);

        // Sets the starting values again, because the first writer may have changed the number.
        QVERIFY(onlineSaveDashboardProfile(QStringLiteral("Asha"), QStringLiteral("1111111111")));
        QCOMPARE(onlineSaveDashboardProfile(QStringLiteral("Ravi"), mobile), accepted);
        QCOMPARE(onlineLoadDashboardProfileMobile(), stored);
        // Name and number are saved together or not at all: a refused number also keeps "Ravi"
        // from replacing "Asha".
        QCOMPARE(onlineLoadDashboardProfileName(), accepted ? QStringLiteral("Ravi") : QStringLiteral("Asha"));
    }

    void purgeLeavesAnInstalledCopyAlone()
    {
        QVERIFY(onlineProfilePersist(
            {QStringLiteral("A"), QString(), kTestMachineHwid, QStringLiteral("20245404")}));
        // The purge is meant for the session folder of a portable copy; called in an installed one
        // it must leave the profile in place.
        onlinePurgeEphemeralProfileStorage();
        QVERIFY(onlineProfileExists());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object and the first store call, so that the profile, the
    // settings and the backups all end up in the temporary folder.
    if (!use_private_home(home.path()))
        return 1;
    QCoreApplication app(argc, argv);
    TestOnlineProfileStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_profile_store.moc"
