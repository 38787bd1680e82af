/*
 * Keeps the update lock (killed or not, version, address, time written) on disk as two copies of
 * one sealed blob. Saving trims the texts, adds an HMAC, seals the JSON with DPAPI and writes both
 * copies; loading undoes this for each copy and picks one by the time written. Only when neither
 * copy decodes does a load turn to the legacy registry values, and a lock found there is saved
 * through the same path. saveAndVerify and clear also read the pair back, so a write that merely
 * reports success is not enough for them.
 */
#include "home/ota_kill_switch_store.h"

#include "foundation/crypto_utils.h"
#include "foundation/keyloom_atomic_double_store_win32.h"
#include "foundation/keyloom_paths_win32.h"
#include "home/update_check_client.h"
#include "platform/registry.h"
#include "platform/regular_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#ifndef KEYLOOM_OTA_LOCK_HMAC_LABEL
#error "KEYLOOM_OTA_LOCK_HMAC_LABEL must be supplied by the build"
#endif

namespace {

// sizeof counts the closing null, hence 29 + 1. The label is hashed into the HMAC key, so another
// label makes every lock stored under this one fail its check.
static_assert(sizeof KEYLOOM_OTA_LOCK_HMAC_LABEL == 29 + 1, "the lock label is 29 characters");

constexpr int kPayloadVersion = 1;
constexpr int kSaveAttempts = 3;
constexpr qint64 kMaxLockFileBytes = 64 * 1024;

const char kLegacyRegistryPath[] = "Software\\Keyloom\\Security";
const char kLegacyFlatKeyKilled[] = "update_is_killed";
const char kLegacyFlatKeyLatest[] = "update_latest_version";
const char kLegacyFlatKeyUrl[] = "update_download_url";
const char kLegacyNestedKeyKilled[] = "update/is_killed";
const char kLegacyNestedKeyLatest[] = "update/latest_version";
const char kLegacyNestedKeyUrl[] = "update/download_url";

// Holds the writer a test puts in place of the real one; while it is empty, writePair uses the
// atomic double store.
ota_kill_switch_test_seams::PairWriter &pairWriterOverride()
{
    static ota_kill_switch_test_seams::PairWriter writer;
    return writer;
}

void logOtaStore(const QString &stage, const QString &detail = QString())
{
    if (detail.isEmpty())
        qWarning().noquote() << QStringLiteral("[OTA_STORE] stage=%1").arg(stage);
    else
        qWarning().noquote() << QStringLiteral("[OTA_STORE] stage=%1 %2").arg(stage, detail);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray otaHmacKey()
{
    static const QByteArray kKey =
        QCryptographicHash::hash(QByteArrayLiteral(KEYLOOM_OTA_LOCK_HMAC_LABEL), QCryptographicHash::Sha256);
    return kKey;
}

// The text the HMAC covers, for example "v=1|is_killed=0|latest=|url=|written_ts=100" for a
// released lock. Saving and loading both build it here; a change to its form makes locks already
// stored fail their check and count as unreadable.
QString canonicalPayloadString(int v, bool killed, const QString &latest, const QString &url,
                               qint64 writtenTs)
{
    // Each value takes the lowest placeholder still in the text, so a "%1" in
    // a version or address is never substituted again.
    return QStringLiteral("v=%1|is_killed=%2|latest=%3|url=%4|written_ts=%5")
        .arg(QString::number(v), killed ? QStringLiteral("1") : QStringLiteral("0"), latest, url,
             QString::number(writtenTs));
}

QString hmacHex(const OtaKillSwitchState &state)
{
    const QString canonical = canonicalPayloadString(kPayloadVersion, state.isKilled, state.latestVersion,
                                                     state.downloadUrl, state.writtenTs);
    return QString::fromLatin1(CryptoUtils::hmacSha256(otaHmacKey(), canonical.toUtf8()).toHex());
}

bool buildEncryptedBlob(const OtaKillSwitchState &source, QByteArray *out)
{
    OtaKillSwitchState state = source;
    // Trimmed before the HMAC is taken, because decodePayloadJson trims before it computes its
    // own. Signed untrimmed, a version with a blank at its end would never verify.
    state.latestVersion = state.latestVersion.trimmed();
    state.downloadUrl = state.downloadUrl.trimmed();
    QJsonObject payload;
    payload.insert(QStringLiteral("v"), kPayloadVersion);
    payload.insert(QStringLiteral("is_killed"), state.isKilled);
    payload.insert(QStringLiteral("latest_version"), state.latestVersion);
    payload.insert(QStringLiteral("download_url"), state.downloadUrl);
    payload.insert(QStringLiteral("written_ts"), state.writtenTs);
    payload.insert(QStringLiteral("hmac"), hmacHex(state));
    const QByteArray text = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return CryptoUtils::dpapiProtectUtf8Payload(text.toStdString(), out) && !out->isEmpty();
}

// Recomputes the HMAC from the fields as read and compares it with the stored one. `out` is
// written only after they match, so a refused payload leaves it as it was.
bool decodePayloadJson(const QJsonObject &object, OtaKillSwitchState *out)
{
    // A missing or non-numeric version reads as 0 and is refused like a foreign one.
    if (object.value(QStringLiteral("v")).toInt(0) != kPayloadVersion)
        return false;
    OtaKillSwitchState read;
    // Read through a variant as 64 bits, since toInt covers only 32-bit values and the seconds are
    // kept as qint64.
    read.writtenTs = object.value(QStringLiteral("written_ts")).toVariant().toLongLong();
    read.isKilled = object.value(QStringLiteral("is_killed")).toBool(false);
    read.latestVersion = object.value(QStringLiteral("latest_version")).toString().trimmed();
    read.downloadUrl = object.value(QStringLiteral("download_url")).toString().trimmed();
    const QString stored = object.value(QStringLiteral("hmac")).toString().trimmed();
    if (stored.compare(hmacHex(read), Qt::CaseInsensitive) != 0) {
        logOtaStore(QStringLiteral("hmac_verify_failed"));
        return false;
    }
    *out = read;
    return true;
}

bool decodeEncryptedBlob(const QByteArray &blob, OtaKillSwitchState *out)
{
    std::string text;
    if (!CryptoUtils::dpapiUnprotectToUtf8(blob, &text) || text.empty()) {
        logOtaStore(QStringLiteral("dpapi_unwrap_failed"));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        logOtaStore(QStringLiteral("json_parse_failed"), error.errorString());
        return false;
    }
    return decodePayloadJson(document.object(), out);
}

// A lock file is a sealed JSON object of a few hundred bytes. A FIFO or a
// device in its place (a read would wait, or never end) is moved aside; the
// next write puts the lock back.
bool tryDecodeFile(const std::wstring &path, OtaKillSwitchState *out)
{
    const QString name = QString::fromStdWString(path);
    QByteArray blob;
    if (KeyloomReadRegularFile(name, kMaxLockFileBytes, &blob) != KeyloomFileRead::Read) {
        if (KeyloomMoveSpecialFileAside(name))
            logOtaStore(QStringLiteral("special_file_moved_aside"), name);
        return false;
    }
    // An empty file can be read but holds no lock; it counts as undecodable, and no failed
    // unsealing is logged for it.
    if (blob.isEmpty())
        return false;
    return decodeEncryptedBlob(blob, out);
}

struct DecodedPair
{
    bool primaryOk = false;
    bool backupOk = false;
    OtaKillSwitchState primary;
    OtaKillSwitchState backup;

    // To be asked before chosen(): when neither copy decoded, chosen() returns the untouched
    // backup, which looks like a released lock.
    bool any() const { return primaryOk || backupOk; }
    // The backup wins only when the primary is unreadable or the backup is strictly newer.
    const OtaKillSwitchState &chosen() const
    {
        if (primaryOk && (!backupOk || primary.writtenTs >= backup.writtenTs))
            return primary;
        return backup;
    }
};

// Both copies are read even when the primary decodes, because chosen() needs both times: with the
// primary at 100 and the backup at 101 the backup is taken, with both at 100 the primary.
DecodedPair decodeBoth()
{
    DecodedPair pair;
    pair.primaryOk = tryDecodeFile(KeyloomOtaStatePathWin32(), &pair.primary);
    pair.backupOk = tryDecodeFile(KeyloomOtaStateBackupPathWin32(), &pair.backup);
    return pair;
}

// Both files get the same bytes and so the same time written, which makes the primary the one
// chosen after a complete write.
bool writePair(const QByteArray &blob)
{
    const std::wstring primary = KeyloomOtaStatePathWin32();
    const std::wstring backup = KeyloomOtaStateBackupPathWin32();
    const auto size = static_cast<std::uint64_t>(blob.size());
    const ota_kill_switch_test_seams::PairWriter &writer = pairWriterOverride();
    if (writer)
        return writer(primary, blob.constData(), size, backup, blob.constData(), size);
    return KeyloomAtomicWritePairWin32DoubleStore(primary, blob.constData(), size, backup, blob.constData(),
                                                  size);
}

QVariant legacyValue(const char *name)
{
    // "update/is_killed" is the value "is_killed" of the subkey "update".
    const QString full = QLatin1String(name);
    const int slash = full.lastIndexOf(QLatin1Char('/'));
    QString key = QLatin1String(kLegacyRegistryPath);
    QString value = full;
    if (slash >= 0) {
        key += QLatin1Char('\\') + full.left(slash);
        value = full.mid(slash + 1);
    }
    return KeyloomRegistryValueAsVariant(KeyloomRegistryRead(KeyloomRegistryHive::CurrentUser, key, value));
}

// Brings over a lock from the registry only if it says killed. True means that it was also saved
// to the files; on a failed save `out` still holds the killed state, and load relies on that.
bool tryImportLegacyRegistry(OtaKillSwitchState *out)
{
    const QVariant flat = legacyValue(kLegacyFlatKeyKilled);
    const QVariant nested = legacyValue(kLegacyNestedKeyKilled);
    if (!flat.isValid() && !nested.isValid())
        return false;
    // The flat value decides by being there, not by what it says: flat 0 beside nested 1 imports
    // nothing. The version and address then come from the same layout as the flag, never mixed.
    const bool useFlat = flat.isValid();
    out->isKilled = (useFlat ? flat : nested).toBool();
    if (!out->isKilled)
        return false;
    // Held to the bounds of an answer's texts, as a stored lock is read: a
    // text beyond them is no version or address the service gave, and is
    // neither saved nor logged.
    const QString latest =
        legacyValue(useFlat ? kLegacyFlatKeyLatest : kLegacyNestedKeyLatest).toString().trimmed();
    const QString url = legacyValue(useFlat ? kLegacyFlatKeyUrl : kLegacyNestedKeyUrl).toString().trimmed();
    // A text that fails its check becomes empty, but the lock itself is still imported.
    out->latestVersion = isUsableUpdateVersionText(latest) ? latest : QString();
    out->downloadUrl = isUsableUpdateAddress(url) ? url : QString();
    out->writtenTs = nowSeconds();
    logOtaStore(QStringLiteral("legacy_registry_import"),
                QStringLiteral("has_flat=%1 has_legacy=%2 latest=%3")
                    .arg(useFlat ? 1 : 0)
                    .arg(nested.isValid() ? 1 : 0)
                    .arg(out->latestVersion));
    if (!OtaKillSwitchStore::save(*out)) {
        logOtaStore(QStringLiteral("legacy_registry_import_persist_failed"));
        return false;
    }
    return true;
}

} // namespace

// Writes both copies without reading them back. A positive writtenTs is kept as given; zero or
// less is replaced by the current time, in a copy, so the caller's state does not change.
bool OtaKillSwitchStore::save(const OtaKillSwitchState &state)
{
    OtaKillSwitchState stamped = state;
    if (stamped.writtenTs <= 0)
        stamped.writtenTs = nowSeconds();
    QByteArray blob;
    if (!buildEncryptedBlob(stamped, &blob)) {
        logOtaStore(QStringLiteral("encrypt_failed"));
        return false;
    }
    if (!writePair(blob)) {
        logOtaStore(QStringLiteral("atomic_write_failed"),
                    QStringLiteral("primary=%1 backup=%2")
                        .arg(QString::fromStdWString(KeyloomOtaStatePathWin32()),
                             QString::fromStdWString(KeyloomOtaStateBackupPathWin32())));
        return false;
    }
    logOtaStore(QStringLiteral("write_ok"), QStringLiteral("is_killed=%1 latest=%2 bytes=%3")
                                                .arg(stamped.isKilled ? 1 : 0)
                                                .arg(stamped.latestVersion)
                                                .arg(blob.size()));
    return true;
}

// Saves and reads back up to three times, judging by the same choice between copies that load
// makes. A failed save, an unreadable pair and a mismatch each use up one attempt.
bool OtaKillSwitchStore::saveAndVerify(const OtaKillSwitchState &state)
{
    for (int attempt = 1; attempt <= kSaveAttempts; ++attempt) {
        if (!save(state)) {
            logOtaStore(QStringLiteral("save_retry_failed"), QStringLiteral("attempt=%1").arg(attempt));
            continue;
        }
        const DecodedPair pair = decodeBoth();
        if (!pair.any()) {
            logOtaStore(QStringLiteral("verify_read_failed"), QStringLiteral("attempt=%1").arg(attempt));
            continue;
        }
        const OtaKillSwitchState &read = pair.chosen();
        // The version and address count only for a killed state; for a released one the flag is
        // enough. They are compared trimmed because they were stored trimmed, and the time written
        // is not compared.
        bool same = read.isKilled == state.isKilled;
        if (same && state.isKilled)
            same = read.latestVersion == state.latestVersion.trimmed() &&
                   read.downloadUrl == state.downloadUrl.trimmed();
        if (same) {
            logOtaStore(QStringLiteral("save_verify_ok"), QStringLiteral("attempt=%1").arg(attempt));
            return true;
        }
        logOtaStore(QStringLiteral("verify_mismatch"),
                    QStringLiteral("attempt=%1 expected_is_killed=%2 actual_is_killed=%3 expected_latest=%4 "
                                   "actual_latest=%5")
                        .arg(attempt)
                        .arg(state.isKilled ? 1 : 0)
                        .arg(read.isKilled ? 1 : 0)
                        .arg(state.latestVersion, read.latestVersion));
    }
    logOtaStore(QStringLiteral("save_verify_exhausted"),
                QStringLiteral("is_killed=%1 retries=%2").arg(state.isKilled ? 1 : 0).arg(kSaveAttempts));
    return false;
}

// Writes a released state instead of deleting the files. With no file that decodes, the next load
// would turn to the legacy registry, and a killed value still there would bring the lock back.
bool OtaKillSwitchStore::clear()
{
    OtaKillSwitchState state;
    state.writtenTs = nowSeconds();
    return saveAndVerify(state);
}

// False only for a null `out`. True does not mean that a lock was found: with nothing stored,
// `out` is the default state, so callers must look at isKilled. A load may also write, when it
// imports from the registry.
bool OtaKillSwitchStore::load(OtaKillSwitchState *out)
{
    if (out == nullptr)
        return false;
    *out = OtaKillSwitchState();
    const DecodedPair pair = decodeBoth();
    if (pair.any()) {
        *out = pair.chosen();
        logOtaStore(QStringLiteral("load_ok"), QStringLiteral("primary_ok=%1 backup_ok=%2 is_killed=%3")
                                                   .arg(pair.primaryOk ? 1 : 0)
                                                   .arg(pair.backupOk ? 1 : 0)
                                                   .arg(out->isKilled ? 1 : 0));
        return true;
    }
    // An import that could not be saved returns false with isKilled set. The lock then still holds
    // for this caller and no miss is logged; while neither file decodes, a later load tries the
    // import again.
    if (tryImportLegacyRegistry(out))
        logOtaStore(QStringLiteral("load_ok_from_legacy_registry"),
                    QStringLiteral("is_killed=%1").arg(out->isKilled ? 1 : 0));
    else if (!out->isKilled)
        logOtaStore(QStringLiteral("load_miss"), QStringLiteral("is_killed=0"));
    return true;
}

namespace ota_kill_switch_test_seams {

// An empty writer brings the real double store back.
void setPairWriter(PairWriter writer)
{
    pairWriterOverride() = std::move(writer);
}

} // namespace ota_kill_switch_test_seams
