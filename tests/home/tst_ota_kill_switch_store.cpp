/*
 * Exercises the store that keeps a lock record in two sealed files, a primary and a backup. The
 * tests save records through the store, then edit, swap or delete the files directly, load again
 * and check which record comes back. Helpers open an envelope to its JSON and seal it again, so
 * one layer can be damaged while those around it stay intact. Captured log lines show which path a
 * load or save took, since different faults can end in the same state. Files, log and writer hook
 * are shared by the tests and reset before each one.
 */
#include "foundation/crypto_utils.h"
#include "foundation/keyloom_atomic_double_store_win32.h"
#include "foundation/keyloom_paths_win32.h"
#include "home/ota_kill_switch_store.h"
#include "platform/data_protection.h"
#include "platform/registry.h"
#include "tests/home/update_test_support.h"
#include "tests/support/private_home.h"
#include "tests/support/test_files.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

QString primaryPath()
{
    return QString::fromStdWString(KeyloomOtaStatePathWin32());
}

QString backupPath()
{
    return QString::fromStdWString(KeyloomOtaStateBackupPathWin32());
}

// An envelope that does not unseal and text that is no JSON object both give an empty object, so a
// caller sees default values rather than an error.
QJsonObject unwrap(const QString &path)
{
    std::string text;
    if (!CryptoUtils::dpapiUnprotectToUtf8(readFile(path), &text))
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Seals the object as given and does not renew its hmac field. An edited payload therefore still
// unseals and parses, and it is left to the HMAC check to refuse it.
bool rewrap(const QString &path, const QJsonObject &object)
{
    QByteArray envelope;
    return CryptoUtils::dpapiProtectUtf8Payload(
               QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), &envelope) &&
           writeFile(path, envelope);
}

// A ts of 0 makes the store stamp the current time on saving, while a value such as 100 is kept
// and comes back on load.
OtaKillSwitchState locked(const QString &version, const QString &url, qint64 ts)
{
    OtaKillSwitchState state;
    state.isKilled = true;
    state.latestVersion = version;
    state.downloadUrl = url;
    state.writtenTs = ts;
    return state;
}

// Drops the result of load, which is also true when nothing is stored, so callers judge by the
// state and the log.
OtaKillSwitchState loaded()
{
    OtaKillSwitchState state;
    OtaKillSwitchStore::load(&state);
    return state;
}

} // namespace

class TestOtaKillSwitchStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString registryFile() const { return KeyloomRegistryFilePath(KeyloomRegistryHive::CurrentUser); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to come before the first path is used, because init deletes the files at those paths
        // and must hit the private home.
        QVERIFY(use_private_home(m_home.path()));
        update_test::installMessageCapture();
    }

    void init()
    {
        update_test::clearMessages();
        // A test's writer captures that test's local variables by reference, so it must be gone
        // before the next test saves.
        ota_kill_switch_test_seams::setPairWriter(nullptr);
        QFile::remove(primaryPath());
        QFile::remove(backupPath());
        QFile::remove(registryFile());
    }

    void saveTrimsAndStampsTheTime()
    {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(
            OtaKillSwitchStore::save(locked(QStringLiteral("  5.60 "), QStringLiteral(" https://d/x  "), 0)));
        // Compares the sealed bytes, not the payloads, so both files must hold one and the same
        // envelope.
        QCOMPARE(readFile(primaryPath()), readFile(backupPath()));
        QVERIFY(readFile(primaryPath()).startsWith("KLDP\x01"));
        const OtaKillSwitchState state = loaded();
        QVERIFY(state.isKilled);
        QCOMPARE(state.latestVersion, QStringLiteral("5.60"));
        QCOMPARE(state.downloadUrl, QStringLiteral("https://d/x"));
        QVERIFY(state.writtenTs >= before && state.writtenTs <= QDateTime::currentSecsSinceEpoch());
        const QJsonObject payload = unwrap(primaryPath());
        QCOMPARE(payload.value("v").toInt(), 1);
        QCOMPARE(payload.value("hmac").toString().size(), 64);
        QCOMPARE(payload.value("hmac").toString(), payload.value("hmac").toString().toLower());
        // The log line carries the version as the caller passed it, spaces included, while the
        // stored value is trimmed to 5.60.
        QCOMPARE(update_test::messagesWith("[OTA_STORE] stage=write_ok is_killed=1 latest=  5.60 ").size(),
                 1);
        QCOMPARE(update_test::messagesWith("[OTA_STORE] stage=load_ok primary_ok=1 backup_ok=1 is_killed=1")
                     .size(),
                 1);
    }

    // With the backup removed, only the edited copy can supply the lock, so a case-sensitive
    // comparison would leave the state unlocked.
    void upperCaseHmacVerifies()
    {
        QVERIFY(OtaKillSwitchStore::save(locked("6", "https://d", 100)));
        QJsonObject payload = unwrap(primaryPath());
        payload.insert("hmac", payload.value("hmac").toString().toUpper());
        QVERIFY(rewrap(primaryPath(), payload));
        QFile::remove(backupPath());
        QVERIFY(loaded().isKilled);
    }

    // The edited primary claims time 200 against the backup's 100 and would win on age alone.
    // Getting version 6 and time 100 back shows that a copy has to pass its HMAC check before its
    // time counts.
    void editedFieldFailsAndTheOtherCopyIsUsed()
    {
        QVERIFY(OtaKillSwitchStore::save(locked("6", "https://d", 100)));
        QJsonObject payload = unwrap(primaryPath());
        payload.insert("latest_version", "7");
        payload.insert("written_ts", 200); // newer, yet unsigned
        QVERIFY(rewrap(primaryPath(), payload));
        const OtaKillSwitchState state = loaded();
        QCOMPARE(state.latestVersion, QStringLiteral("6"));
        QCOMPARE(state.writtenTs, qint64(100));
        QCOMPARE(update_test::messagesWith("stage=hmac_verify_failed").size(), 1);
        QCOMPARE(update_test::messagesWith("stage=load_ok primary_ok=0 backup_ok=1").size(), 1);
    }

    // The backup wins only if it is strictly newer: 500 against 501 picks the backup, while 500
    // against 500 stays with the primary.
    void choiceBetweenTheCopies_data()
    {
        QTest::addColumn<qint64>("primaryTs");
        QTest::addColumn<qint64>("backupTs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal: primary") << qint64(500) << qint64(500) << "primary";
        QTest::newRow("backup newer by one second") << qint64(500) << qint64(501) << "backup";
        QTest::newRow("primary newer") << qint64(502) << qint64(501) << "primary";
    }

    // A save writes one record to both files, so two different valid copies take three steps: save
    // the primary's record and keep its bytes, save the backup's record over both files, then put
    // the kept bytes back in the primary's place.
    void choiceBetweenTheCopies()
    {
        QFETCH(qint64, primaryTs);
        QFETCH(qint64, backupTs);
        QVERIFY(OtaKillSwitchStore::save(locked("primary", "https://p", primaryTs)));
        const QByteArray primary = readFile(primaryPath());
        QVERIFY(OtaKillSwitchStore::save(locked("backup", "https://b", backupTs)));
        QVERIFY(writeFile(primaryPath(), primary));
        QTEST(loaded().latestVersion, "expected");
    }

    void ignoredFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("version 2") << "v2";
        QTest::newRow("random bytes") << "garbage";
        QTest::newRow("not JSON") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("sealed for another user") << "foreign";
        QTest::newRow("files swapped with unsigned copies") << "swapped";
    }

    void ignoredFiles()
    {
        QFETCH(QString, damage);
        QVERIFY(OtaKillSwitchStore::save(locked("6", "https://d", 100)));
        QJsonObject payload = unwrap(primaryPath());
        // The "empty" row matches none of the branches below and so writes zero bytes.
        QByteArray bytes;
        if (damage == "v2") {
            // An unknown version must be skipped silently: the check further down allows this row
            // no store message but load_miss, so not even a failed HMAC check may be logged.
            payload.insert("v", 2);
            QVERIFY(rewrap(primaryPath(), payload));
            bytes = readFile(primaryPath());
        } else if (damage == "garbage") {
            // Keeps the prefix that saved files start with, so the file cannot be refused for its
            // first bytes alone.
            bytes = "KLDP\x01" + QByteArray(80, '\x5a');
        } else if (damage == "text") {
            // Properly sealed, so unsealing succeeds and the JSON parser is the first to object.
            QVERIFY(CryptoUtils::dpapiProtectUtf8Payload("not json", &bytes));
        } else if (damage == "foreign") {
            // The same record sealed under another user's key.
            unsigned char otherKey[32] = {1, 2, 3};
            QByteArray blob;
            QVERIFY(keyloom_data_protection::seal(
                otherKey, keyloom_data_protection::machineId(), CryptoUtils::keyloomDpapiEntropySha256(),
                QJsonDocument(payload).toJson(QJsonDocument::Compact), &blob));
            bytes = QByteArray("KLDP\x01", 5) + blob;
        } else if (damage == "swapped") {
            payload.insert("is_killed", false);
            payload.remove("hmac");
            QVERIFY(rewrap(primaryPath(), payload));
            bytes = readFile(primaryPath());
        }
        QVERIFY(writeFile(primaryPath(), bytes));
        // Both places get the same damage, otherwise the intact copy would answer as in
        // editedFieldFailsAndTheOtherCopyIsUsed.
        QVERIFY(writeFile(backupPath(), bytes));
        update_test::clearMessages();
        const OtaKillSwitchState state = loaded();
        QVERIFY(!state.isKilled);
        // The unlocked state alone proves little, because the "swapped" payload says unlocked as
        // well. The load_miss line tells a refused record from an accepted one.
        QCOMPARE(update_test::messagesWith("stage=load_miss is_killed=0").size(), 1);
        if (damage == "v2")
            QCOMPARE(update_test::messagesWith("[OTA_STORE]").size(), 1); // only load_miss
        // A later save replaces the damaged copies.
        QVERIFY(OtaKillSwitchStore::saveAndVerify(locked("8", "https://e", 0)));
        QCOMPARE(loaded().latestVersion, QStringLiteral("8"));
    }

    void primaryDeletedBackupUsed()
    {
        QVERIFY(OtaKillSwitchStore::save(locked("6", "https://d", 100)));
        QFile::remove(primaryPath());
        QVERIFY(loaded().isKilled);
    }

    // Starts from a filled state to show that load resets it. Finding no record still counts as
    // success, whereas a null pointer gives false.
    void nothingStored()
    {
        OtaKillSwitchState state = locked("x", "y", 5);
        QVERIFY(OtaKillSwitchStore::load(&state));
        QVERIFY(!state.isKilled);
        QVERIFY(state.latestVersion.isEmpty());
        QCOMPARE(state.writtenTs, qint64(0));
        QCOMPARE(update_test::messagesWith("stage=load_miss is_killed=0").size(), 1);
        QVERIFY(!OtaKillSwitchStore::load(nullptr));
    }

    // Each text follows a [Software\Keyloom\Security] header, so the flat update_ keys land in
    // that section and the nested rows open a section of their own.
    void legacyRegistry_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("version");
        QTest::newRow("flat true") << "update_is_killed=dword:00000001\nupdate_latest_version= 6.1 \n"
                                      "update_download_url=https://d/l\n"
                                   << true << "6.1";
        QTest::newRow("nested true") << "[Software\\Keyloom\\Security\\update]\nis_killed=true\n"
                                        "latest_version=6.2\n"
                                     << true << "6.2";
        // Held to the bounds of an answer's texts: 4,096 digits are no version.
        QTest::newRow("flat true, a version beyond the bounds")
            << "update_is_killed=dword:00000001\nupdate_latest_version=" + QString(4096, '6') +
                   "\nupdate_download_url=https://d/l\n"
            << true << "";
        QTest::newRow("flat false wins over nested true")
            << "update_is_killed=dword:00000000\n[Software\\Keyloom\\Security\\update]\nis_killed=1\n"
            << false << "";
    }

    void legacyRegistry()
    {
        QFETCH(QString, ini);
        QFETCH(bool, killed);
        QDir().mkpath(QFileInfo(registryFile()).path());
        QVERIFY(writeFile(registryFile(), "[Software\\Keyloom\\Security]\n" + ini.toUtf8()));
        // Qt's INI cache answers the first read of a file that appeared after
        // an earlier read of the same path as if it were still missing; at a
        // real start the file is there before the first read.
        KeyloomRegistryRead(KeyloomRegistryHive::CurrentUser, "Software\\Keyloom\\Security", "-");
        const OtaKillSwitchState state = loaded();
        QCOMPARE(state.isKilled, killed);
        QTEST(state.latestVersion, "version");
        // Only a lock is carried over into the files; an unlocked registry answer leaves none
        // behind.
        QCOMPARE(QFile::exists(primaryPath()), killed);
        if (killed) {
            QCOMPARE(update_test::messagesWith("stage=load_ok_from_legacy_registry is_killed=1").size(), 1);
            // The next start reads the files, not the registry.
            QFile::remove(registryFile());
            update_test::clearMessages();
            QTEST(loaded().latestVersion, "version");
            QCOMPARE(update_test::messagesWith("stage=load_ok primary_ok=1 backup_ok=1").size(), 1);
        }
    }

    // Clearing overwrites both files with an unlocked record instead of deleting them. Without
    // files, a load would turn to the registry again, as legacyRegistry shows, and could find an
    // old lock there.
    void clearUnlocks()
    {
        QVERIFY(OtaKillSwitchStore::saveAndVerify(locked("6", "https://d", 0)));
        QVERIFY(OtaKillSwitchStore::clear());
        QVERIFY(QFile::exists(primaryPath()) && QFile::exists(backupPath()));
        QVERIFY(!loaded().isKilled);
        // The default of true makes a failed unwrap or an absent field count as locked, so the
        // check cannot pass by accident.
        QVERIFY(!unwrap(backupPath()).value("is_killed").toBool(true));
    }

    // Every attempt saves and then reads back. First the writer reports success but stores another
    // record, so each of three attempts ends in a mismatch; then the writer itself fails, and
    // three attempts are made again.
    void verifyGivesUpAfterThreeSaves()
    {
        // The writer stores an unlocked record whatever it is given.
        OtaKillSwitchState unlocked;
        unlocked.writtenTs = 1;
        QVERIFY(OtaKillSwitchStore::save(unlocked));
        const QByteArray stale = readFile(primaryPath());
        int writes = 0;
        // Passes the paths on to the real pair writer but swaps in the stale envelope for both
        // copies. That envelope is valid, so the read-back works and differs only in content.
        ota_kill_switch_test_seams::setPairWriter([&](const std::wstring &primary, const void *,
                                                      std::uint64_t, const std::wstring &backup, const void *,
                                                      std::uint64_t) {
            ++writes;
            return KeyloomAtomicWritePairWin32DoubleStore(primary, stale.constData(), stale.size(), backup,
                                                          stale.constData(), stale.size());
        });
        QVERIFY(!OtaKillSwitchStore::saveAndVerify(locked("6", "https://d", 0)));
        QCOMPARE(writes, 3);
        QCOMPARE(update_test::messagesWith("stage=verify_mismatch").size(), 3);
        QCOMPARE(update_test::messagesWith("stage=save_verify_exhausted is_killed=1 retries=3").size(), 1);

        // A writer that fails outright.
        writes = 0;
        update_test::clearMessages();
        ota_kill_switch_test_seams::setPairWriter([&](const std::wstring &, const void *, std::uint64_t,
                                                      const std::wstring &, const void *, std::uint64_t) {
            ++writes;
            return false;
        });
        QVERIFY(!OtaKillSwitchStore::saveAndVerify(locked("6", "https://d", 0)));
        QCOMPARE(writes, 3);
        QCOMPARE(update_test::messagesWith("stage=atomic_write_failed").size(), 3);
        QCOMPARE(update_test::messagesWith("stage=save_retry_failed").size(), 3);
    }
};

QTEST_MAIN(TestOtaKillSwitchStore)
#include "tst_ota_kill_switch_store.moc"
