#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>

// The mandatory-update lock (the "kill switch" of these names): while
// isKilled is set, every start opens only the undismissable update dialog,
// whether or not the service can be reached.
struct OtaKillSwitchState
{
    bool isKilled = false;
    QString latestVersion;
    QString downloadUrl;
    qint64 writtenTs = 0; // seconds since the epoch (UTC); <= 0 makes save stamp the time
};

// The lock, stored twice (per-user primary, shared backup) as a signed JSON
// record inside the user-bound data-protection envelope; written as a pair,
// read back to verify, read from whichever copy is valid and newer, and
// imported once from the legacy registry location when neither copy reads
// (its texts held to the bounds of an answer's: one beyond them is saved
// as empty).
class OtaKillSwitchStore
{
public:
    OtaKillSwitchStore() = delete;

    static bool save(const OtaKillSwitchState &state);
    // Save, read back and compare; up to three attempts.
    static bool saveAndVerify(const OtaKillSwitchState &state);
    static bool clear();
    // False only for a null out; an absent lock loads as not killed.
    static bool load(OtaKillSwitchState *out);
};

namespace ota_kill_switch_test_seams {

using PairWriter =
    std::function<bool(const std::wstring &primaryPath, const void *primaryData, std::uint64_t primaryLength,
                       const std::wstring &backupPath, const void *backupData, std::uint64_t backupLength)>;

// Replaces the atomic pair writer the store saves through; an empty
// function restores the real one.
void setPairWriter(PairWriter writer);

} // namespace ota_kill_switch_test_seams
