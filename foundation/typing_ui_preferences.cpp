/*
 * Keeps the typing screen's preferences and the play count of each exam in one INI file, and
 * decides whether this copy of the program is portable. Portable copies neither read nor write the
 * file: loading gives defaults, and writing reports success without storing. For installed copies
 * the path is first cleared of anything unfit to open, a write then checks the lock, and values
 * are normalised on their way in and out. The schema number in the file decides which values a
 * load reads. The portable answer is cached for the process and shared by the operations.
 */
#include "foundation/typing_ui_preferences.h"

#include "foundation/deployment_rules.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "platform/regular_file.h"
#include "platform/settings_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QVariant>

#include <limits>

namespace {

// Takes the forms a registry value may arrive in: a true Bool, the number 1, or the text "1" with
// blanks around it. An absent value, the number 2 or the text "true" does not count as set.
bool registry_install_flag_is_set(const QVariant &value)
{
    if (!value.isValid())
        return false;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    bool ok = false;
    if (value.toUInt(&ok) == 1 && ok)
        return true;
    return value.toString().trimmed() == QLatin1String("1");
}

// One hive is enough: a flag of 0 for the current user does not stop the machine-wide flag from
// counting.
bool registry_reports_installed_deployment()
{
    const QString key = QStringLiteral("Software\\Keyloom\\Install");
    for (KeyloomRegistryHive hive : {KeyloomRegistryHive::CurrentUser, KeyloomRegistryHive::LocalMachine}) {
        const QVariant value =
            KeyloomRegistryValueAsVariant(KeyloomRegistryRead(hive, key, QStringLiteral("installed")));
        if (registry_install_flag_is_set(value))
            return true;
    }
    return false;
}

// Backslashes are turned into slashes explicitly: the native separator on
// Linux is already '/', so QDir::fromNativeSeparators would leave them.
QString lowered_with_slashes(const QString &folder)
{
    return QDir::fromNativeSeparators(folder).replace('\\', '/').toLower();
}

bool path_looks_like_windows_program_files(const QString &lowered)
{
    // Both slashes belong to the match, so the program must lie inside such a folder: "C:\Program
    // Files\Keyloom" arrives as "c:/program files/keyloom" and matches, while "c:/program files"
    // alone does not.
    return lowered.contains(QLatin1String("/program files/")) ||
           lowered.contains(QLatin1String("/program files (x86)/"));
}

bool path_looks_like_installed_windows_layout(const QString &lowered)
{
    return lowered.contains(QLatin1String("/programdata/")) ||
           lowered.contains(QLatin1String("/appdata/local/programs/"));
}

bool forcing_variable_is_true(const char *name)
{
    return keyloom_forcing_value_is_true(qgetenv(name).toStdString());
}

// Supplies only the answers; which probe outranks another is settled in keyloom_decide_portable().
// As the probes are functions, one that is not called costs no file or registry access. Some
// capture programFolder by reference, so they must not outlive this call.
bool compute_portable(const QString &programFolder)
{
    DeploymentProbes probes;
    probes.forcedPortable = [] { return forcing_variable_is_true("KEYLOOM_PORTABLE"); };
    probes.forcedInstalled = [] { return forcing_variable_is_true("KEYLOOM_INSTALLED"); };
    // With an empty folder the marker probes would look for "/portable.mode" and "/installed.mode"
    // in the root of the file system, where an answer says nothing about this program.
    probes.programFolderUnknown = [&] { return programFolder.isEmpty(); };
    // A folder of the marker's name counts too (QFileInfo::exists).
    probes.portableMarker = [&] {
        return QFileInfo::exists(programFolder + QStringLiteral("/portable.mode"));
    };
    probes.installedMarker = [&] {
        return QFileInfo::exists(programFolder + QStringLiteral("/installed.mode"));
    };
    probes.registryInstalled = [] { return registry_reports_installed_deployment(); };
    probes.folderLooksInstalled = [&] {
        const QString lowered = lowered_with_slashes(programFolder);
        return path_looks_like_windows_program_files(lowered) ||
               path_looks_like_installed_windows_layout(lowered);
    };
    return keyloom_decide_portable(probes);
}

} // namespace

bool keyloom_is_portable_deployment()
{
    // The mutex guards both statics and is held during the computation, so two threads cannot
    // decide at the same time. Once cached, a changed variable, marker or registry value has no
    // effect until the program is started again.
    static QMutex mutex;
    static bool cached = false;
    static bool kPortable = false;

    QMutexLocker lock(&mutex);
    if (cached)
        return kPortable;
    // Before the application object exists Qt knows no program folder; a
    // decision cached then would call every copy portable for the whole
    // process. Such an early answer is taken from the executable's path and
    // not kept.
    if (QCoreApplication::instance() == nullptr) {
        // An executable path that cannot be found is passed on as an empty folder, which the
        // programFolderUnknown probe then reports.
        const QString exe = QString::fromStdString(KeyloomModuleFileName());
        return compute_portable(exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath());
    }
    kPortable = compute_portable(QCoreApplication::applicationDirPath());
    cached = true;
    return kPortable;
}

namespace {

const char kOrg[] = "Keyloom";
const char kApp[] = "UiPreferences";

// These names are the format of the stored file. If one is changed, values saved under the old
// name are no longer found and the setting falls back. They are also built during static
// initialisation, so initialisers in other source files must not call the functions that use them.
const QString kKeySchemaVersion = QStringLiteral("ui/schema_version");
const QString kGroupExamPlayCounts = QStringLiteral("exam_play_counts");
const QString kKeyTimePreset = QStringLiteral("time/preset");
const QString kKeyTimeCustomSeconds = QStringLiteral("time/custom_seconds");
const QString kKeyBackspaceMode = QStringLiteral("backspace/mode");
const QString kKeyHighlightMode = QStringLiteral("highlight/mode");
const QString kKeyAutoScroll = QStringLiteral("scroll/auto_enabled");
const QString kKeyShowScrollbar = QStringLiteral("scroll/show_enabled");
const QString kKeyApplyWordLimit = QStringLiteral("word_limit/apply_enabled");
const QString kKeyWordLimitMax = QStringLiteral("word_limit/max_words");
const QString kKeyFontSize = QStringLiteral("font/point_size");
const QString kKeyExerciseId = QStringLiteral("exercise/last_id");
const QString kKeyAltKeysEnabled = QStringLiteral("hindi/alt_keys_enabled");
const QString kKeyExamSettingsMode = QStringLiteral("settings_panel/exam_mode_enabled");

constexpr int kSchemaWritten = 4;
constexpr int kSchemaLegacy = 1;
constexpr int kMaxExerciseIdLength = 256;

// Exactly 1 and 4 are accepted. An absent or non-numeric schema reads as 0 and is refused, as are
// 2, 3 and 5.
bool schema_is_usable(int version)
{
    return version == kSchemaLegacy || version == kSchemaWritten;
}

// Lines go out at warning level even when nothing failed, so the level alone does not tell a
// failure; the detail does.
void log_prefs_startup(const QString &stage, const QString &detail)
{
    if (detail.isEmpty())
        qWarning().noquote() << QStringLiteral("[STARTUP_TRACE] stage=%1").arg(stage);
    else
        qWarning().noquote() << QStringLiteral("[STARTUP_TRACE] stage=%1 %2").arg(stage, detail);
}

// Accepts "custom", "1_minute" and "2_minutes" to "15_minutes". For "7_minutes" the suffix is cut
// off and 7 lies in the range, so the preset is returned; "1_minutes", "16_minutes" and an empty
// string become "1_minute".
QString validated_time_preset(const QString &preset)
{
    if (preset == QLatin1String("custom") || preset == QLatin1String("1_minute"))
        return preset;
    const QString suffix = QStringLiteral("_minutes");
    if (preset.endsWith(suffix, Qt::CaseSensitive)) {
        bool ok = false;
        const int minutes = preset.left(preset.size() - suffix.size()).toInt(&ok, 10);
        if (ok && minutes >= 2 && minutes <= 15)
            return preset;
    }
    return QStringLiteral("1_minute");
}

// The comparison is case-sensitive, so "Full" becomes "one_word", just as an empty or unknown mode
// does.
QString validated_backspace_mode(const QString &mode)
{
    static const QSet<QString> kValid{QStringLiteral("full"), QStringLiteral("one_word"),
                                      QStringLiteral("deactivate")};
    return kValid.contains(mode) ? mode : QStringLiteral("one_word");
}

QString validated_highlight_mode(const QString &mode)
{
    static const QSet<QString> kValid{QStringLiteral("word"), QStringLiteral("word_error"),
                                      QStringLiteral("letter"), QStringLiteral("none")};
    return kValid.contains(mode) ? mode : QStringLiteral("none");
}

// Both limits are included. A value outside gets the fallback, not the nearest limit: a font size
// of 40 becomes 18, not 32.
qint32 within_or(qint32 value, qint32 low, qint32 high, qint32 fallback)
{
    return value >= low && value <= high ? value : fallback;
}

QString normalized_exercise_id(const QString &id)
{
    const QString trimmed = id.trimmed();
    // An id that is too long is dropped and not cut, because a shortened id would no longer name
    // the same exercise.
    return trimmed.size() > kMaxExerciseIdLength ? QString() : trimmed;
}

// Each fallback is itself a valid value, so normalising twice gives the same result as once; the
// validity check depends on that. The Boolean settings pass through unchanged.
// typing_ui_preferences_load() repeats the numeric limits, so a changed range has to be changed in
// both places.
TypingUiPreferences normalize_preferences(TypingUiPreferences prefs)
{
    prefs.time_preset = validated_time_preset(prefs.time_preset);
    prefs.time_custom_seconds = within_or(prefs.time_custom_seconds, 1, 99999, 60);
    prefs.backspace_mode = validated_backspace_mode(prefs.backspace_mode);
    prefs.highlight_mode = validated_highlight_mode(prefs.highlight_mode);
    prefs.font_size = within_or(prefs.font_size, 12, 32, 18);
    prefs.word_limit_max = within_or(prefs.word_limit_max, 50, 2000, 500);
    prefs.exercise_id = normalized_exercise_id(prefs.exercise_id);
    return prefs;
}

QString settings_ini_path()
{
    return KeyloomUserSettingsFilePath(QLatin1String(kOrg), QLatin1String(kApp));
}

// Far larger than a preferences file with the play counts of every exam.
constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

// The INI path for an operation that opens it: a FIFO, device or socket at it
// or at its lock, or an INI far too large to be ours, is moved aside first,
// so that QSettings neither waits on it for ever nor reads it without end.
QString ini_path_ready_for_settings()
{
    const QString path = settings_ini_path();
    // A true result is taken to mean that something was moved; the path is returned either way,
    // and the operation goes on with a fresh file.
    if (!path.isEmpty() && KeyloomPrepareSettingsFile(path, kMaxSettingsFileBytes))
        log_prefs_startup(QStringLiteral("typing_ui_preferences_file_moved_aside"),
                          QStringLiteral("reason=not_a_settings_file path=%1").arg(path));
    return path;
}

// Reading and counting both trim the title here, so " Mock 1 " and "Mock 1" share one count.
QString trimmed_title(const QString &examTitle)
{
    return examTitle.trimmed();
}

// Longest wait for the INI's lock before a write is given up.
constexpr int kLockWaitMs = 2000;

// The outcome of one write, with a trace line when it failed.
bool report_write(const QString &stage, const QString &path, bool lockTaken, QSettings::Status status)
{
    // Without the lock no write was tried, so the status passed along has no meaning and is not
    // looked at.
    if (!lockTaken) {
        log_prefs_startup(stage, QStringLiteral("result=failed reason=lock_unavailable path=%1").arg(path));
        return false;
    }
    if (status != QSettings::NoError) {
        log_prefs_startup(stage, QStringLiteral("result=failed reason=write_error path=%1").arg(path));
        return false;
    }
    return true;
}

} // namespace

TypingUiPreferences typing_ui_preferences_defaults()
{
    return TypingUiPreferences();
}

bool typing_ui_preferences_is_valid(const TypingUiPreferences &prefs)
{
    // Preferences are valid when normalising would change nothing, so an exercise id with outer
    // blanks is invalid. The Boolean settings are not compared, since either value is allowed.
    const TypingUiPreferences normal = normalize_preferences(prefs);
    return normal.time_preset == prefs.time_preset &&
           normal.time_custom_seconds == prefs.time_custom_seconds &&
           normal.backspace_mode == prefs.backspace_mode && normal.highlight_mode == prefs.highlight_mode &&
           normal.font_size == prefs.font_size && normal.word_limit_max == prefs.word_limit_max &&
           normal.exercise_id == prefs.exercise_id;
}

TypingUiPreferences typing_ui_preferences_load()
{
    const QString exitStage = QStringLiteral("typing_ui_preferences_load_exit");
    log_prefs_startup(QStringLiteral("typing_ui_preferences_load_begin"), QString());
    // Each early return below hands back these defaults, so the caller gets usable preferences
    // even when nothing could be read.
    TypingUiPreferences prefs = typing_ui_preferences_defaults();
    if (keyloom_is_portable_deployment()) {
        log_prefs_startup(exitStage, QStringLiteral("reason=portable_defaults"));
        return prefs;
    }
    if (!typing_ui_preferences_has_saved_data()) {
        log_prefs_startup(exitStage, QStringLiteral("reason=first_launch_no_saved_file defaults_only"));
        return prefs;
    }

    const QString path = ini_path_ready_for_settings();
    log_prefs_startup(QStringLiteral("typing_ui_preferences_load_open_ini"),
                      QStringLiteral("path=%1").arg(path));
    QSettings settings(path, QSettings::IniFormat);
    // The check above used its own QSettings object and the file may have changed since, so the
    // schema is read and tested again.
    const int schema = settings.value(kKeySchemaVersion).toInt();
    if (!schema_is_usable(schema)) {
        log_prefs_startup(exitStage, QStringLiteral("reason=unsupported_schema schema=%1").arg(schema));
        return prefs;
    }

    const TypingUiPreferences defaults = typing_ui_preferences_defaults();
    // No default is passed for the text settings: a missing key gives an empty string, which the
    // validators turn into "1_minute", "one_word" and "none".
    prefs.time_preset = validated_time_preset(settings.value(kKeyTimePreset).toString());
    prefs.time_custom_seconds =
        within_or(settings.value(kKeyTimeCustomSeconds, defaults.time_custom_seconds).toInt(), 1, 99999, 60);
    prefs.backspace_mode = validated_backspace_mode(settings.value(kKeyBackspaceMode).toString());
    prefs.highlight_mode = validated_highlight_mode(settings.value(kKeyHighlightMode).toString());
    prefs.auto_scroll = settings.value(kKeyAutoScroll, defaults.auto_scroll).toBool();
    prefs.apply_word_limit = settings.value(kKeyApplyWordLimit, defaults.apply_word_limit).toBool();
    prefs.font_size = within_or(settings.value(kKeyFontSize, defaults.font_size).toInt(), 12, 32, 18);
    // For a file of schema 1 these five settings are not read, even if their keys are present, and
    // keep their defaults.
    if (schema == kSchemaWritten) {
        prefs.show_scrollbar = settings.value(kKeyShowScrollbar, defaults.show_scrollbar).toBool();
        prefs.word_limit_max =
            within_or(settings.value(kKeyWordLimitMax, defaults.word_limit_max).toInt(), 50, 2000, 500);
        prefs.exercise_id = settings.value(kKeyExerciseId).toString().trimmed();
        prefs.alt_keys_enabled = settings.value(kKeyAltKeysEnabled, defaults.alt_keys_enabled).toBool();
        prefs.exam_settings_mode = settings.value(kKeyExamSettingsMode, defaults.exam_settings_mode).toBool();
    }
    // The exercise id was only trimmed above; this step applies its length limit of 256
    // characters.
    prefs = normalize_preferences(prefs);
    log_prefs_startup(exitStage, QStringLiteral("reason=installed_ini_loaded preset=%1 font=%2")
                                     .arg(prefs.time_preset)
                                     .arg(prefs.font_size));
    return prefs;
}

bool typing_ui_preferences_save(const TypingUiPreferences &prefs)
{
    // True means here that nothing failed, not that anything was stored.
    if (keyloom_is_portable_deployment())
        return true;
    const QString stage = QStringLiteral("typing_ui_preferences_save");
    const QString path = ini_path_ready_for_settings();
    // Tested before any value is set, so a lock that stays busy for 2000 ms ends the save with no
    // preference written.
    if (!KeyloomSettingsLockCanBeTaken(path, kLockWaitMs))
        return report_write(stage, path, false, QSettings::NoError);
    // Values out of range are stored as their fallbacks, so the file may differ from what the
    // caller passed in.
    const TypingUiPreferences normal = normalize_preferences(prefs);
    QSettings settings(path, QSettings::IniFormat);
    // A schema 1 file becomes schema 4 here. That fits because the five settings read only under
    // schema 4 are written along with the number. The play counts in the same file are kept, since
    // no group is cleared.
    settings.setValue(kKeySchemaVersion, kSchemaWritten);
    settings.setValue(kKeyTimePreset, normal.time_preset);
    settings.setValue(kKeyTimeCustomSeconds, normal.time_custom_seconds);
    settings.setValue(kKeyBackspaceMode, normal.backspace_mode);
    settings.setValue(kKeyHighlightMode, normal.highlight_mode);
    settings.setValue(kKeyAutoScroll, normal.auto_scroll);
    settings.setValue(kKeyShowScrollbar, normal.show_scrollbar);
    settings.setValue(kKeyApplyWordLimit, normal.apply_word_limit);
    settings.setValue(kKeyWordLimitMax, normal.word_limit_max);
    settings.setValue(kKeyFontSize, normal.font_size);
    settings.setValue(kKeyExerciseId, normal.exercise_id);
    settings.setValue(kKeyAltKeysEnabled, normal.alt_keys_enabled);
    settings.setValue(kKeyExamSettingsMode, normal.exam_settings_mode);
    // setValue() may leave the values in memory; sync() writes them out. The status has to be read
    // after it, or a failed write would go unreported.
    settings.sync();
    return report_write(stage, path, true, settings.status());
}

bool typing_ui_preferences_has_saved_data()
{
    if (keyloom_is_portable_deployment())
        return false;
    const QString stage = QStringLiteral("typing_ui_preferences_has_saved_data");
    const QString path = ini_path_ready_for_settings();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        log_prefs_startup(stage, QStringLiteral("exists=0"));
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    // Counting a played exam stamps the schema too, so a file that holds only play counts passes
    // as saved data; the settings it lacks then fall back during the load.
    if (!settings.contains(kKeySchemaVersion)) {
        log_prefs_startup(stage, QStringLiteral("exists=1 schema_key=0 path=%1").arg(path));
        return false;
    }
    const int schema = settings.value(kKeySchemaVersion).toInt();
    const bool usable = schema_is_usable(schema);
    log_prefs_startup(
        stage, QStringLiteral("exists=1 schema=%1 ok=%2 path=%3").arg(schema).arg(usable ? 1 : 0).arg(path));
    return usable;
}

bool typing_ui_preferences_reset_persisted_store()
{
    if (keyloom_is_portable_deployment())
        return true;
    // The plain path is enough, as nothing below opens the file: it is only renamed or removed.
    const QString path = settings_ini_path();
    if (path.isEmpty())
        return true;

    const QString stage = QStringLiteral("typing_ui_preferences_reset_store");
    // Starts as true so that a file that was never there counts as cleared.
    bool iniGone = true;
    if (QFileInfo::exists(path)) {
        QString backup;
        // Renaming comes first because it keeps the old contents as a backup; the file is deleted
        // only if that fails. The play counts live in the same file, so they start again from 0
        // after either.
        if (KeyloomMoveFileAside(path, &backup)) {
            log_prefs_startup(stage, QStringLiteral("renamed_to=%1").arg(backup));
        } else {
            iniGone = QFile::remove(path);
            log_prefs_startup(stage, QStringLiteral("removed=%1").arg(iniGone ? 1 : 0));
        }
    }

    bool lockGone = true;
    // This literal repeats the value of kApp, so the two have to be changed together. A lock file
    // left behind could make later writes fail with reason=lock_unavailable.
    const QString lock = QFileInfo(path).absoluteDir().filePath(QStringLiteral("UiPreferences.ini.lock"));
    if (QFileInfo::exists(lock))
        lockGone = QFile::remove(lock);
    // The caller applies the defaults and would otherwise believe a store
    // that still holds the rejected file was cleared.
    return iniGone && lockGone;
}

QString typing_ui_preferences_settings_path()
{
    return settings_ini_path();
}

int typing_ui_exam_play_count(const QString &examTitle)
{
    const QString title = trimmed_title(examTitle);
    if (keyloom_is_portable_deployment() || title.isEmpty())
        return 0;
    // The schema is not tested here, so counts are returned even from a file whose preferences a
    // load would refuse.
    QSettings settings(ini_path_ready_for_settings(), QSettings::IniFormat);
    settings.beginGroup(kGroupExamPlayCounts);
    const int count = settings.value(title, 0).toInt();
    // An exam without an entry gives 0, and a negative entry is also shown as 0.
    return count < 0 ? 0 : count;
}

bool typing_ui_increment_exam_play_count(const QString &examTitle)
{
    const QString title = trimmed_title(examTitle);
    // With nothing to count this is reported as success, so the caller sees false only for a write
    // that failed.
    if (keyloom_is_portable_deployment() || title.isEmpty())
        return true;
    const QString stage = QStringLiteral("typing_ui_increment_exam_play_count");
    const QString path = ini_path_ready_for_settings();
    if (!KeyloomSettingsLockCanBeTaken(path, kLockWaitMs))
        return report_write(stage, path, false, QSettings::NoError);
    QSettings settings(path, QSettings::IniFormat);
    // A file written by a newer version keeps its schema number: stamping 4
    // over it would make that version read its own file as an older one.
    bool numeric = false;
    const int stored = settings.value(kKeySchemaVersion).toInt(&numeric);
    // A missing or non-numeric schema, or one up to 4, becomes 4, while 5 stays 5. A schema 1 file
    // may be raised this way because the settings it lacks get their defaults when loaded.
    if (!numeric || stored <= kSchemaWritten)
        settings.setValue(kKeySchemaVersion, kSchemaWritten);
    // The group is opened only after the schema is handled; inside it the schema key would be
    // looked up and stored under "exam_play_counts".
    settings.beginGroup(kGroupExamPlayCounts);
    const int count = settings.value(title, 0).toInt();
    // A missing entry goes from 0 to 1, 7 becomes 8, and a negative entry such as -3 restarts at
    // 1. At 2147483647 the count stays put, since adding 1 would overflow a signed int.
    int next = count;
    if (count < 0)
        next = 1;
    else if (count < std::numeric_limits<qint32>::max())
        next = count + 1;
    settings.setValue(title, next);
    settings.endGroup();
    settings.sync();
    return report_write(stage, path, true, settings.status());
}
