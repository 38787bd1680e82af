#pragma once

// Deployment mode, Qt form: the same rule order as the native form, tested
// with Qt's file and settings classes. In a portable copy the preferences
// store neither reads nor writes its file.
bool keyloom_is_portable_deployment();

#include <QString>

// The longest test the time selector takes, in minutes.
inline constexpr int kLongestTestMinutes = 99999;

// The typing page's settings, kept in one record and stored in the per-user
// INI file "UiPreferences.ini" (only by an installed copy). The same file
// counts how often each exam card was played.
struct TypingUiPreferences
{
    QString time_preset = QStringLiteral("1_minute");    // "custom", "1_minute" or "N_minutes" (2..15)
    qint32 time_custom_seconds = 60;                     // 1..99999
    QString backspace_mode = QStringLiteral("one_word"); // "full", "one_word", "deactivate"
    QString highlight_mode = QStringLiteral("none");     // "word", "word_error", "letter", "none"
    bool auto_scroll = false;
    bool show_scrollbar = true;
    bool apply_word_limit = false;
    qint32 word_limit_max = 500; // 50..2000
    qint32 font_size = 18;       // points, 12..32
    QString exercise_id;         // trimmed, at most 256 characters
    bool alt_keys_enabled = false;
    bool exam_settings_mode = true;
};

TypingUiPreferences typing_ui_preferences_defaults();

// True when every field already keeps the rules of its field, i.e. the
// record is its own normalised form; callers skip applying any other record.
bool typing_ui_preferences_is_valid(const TypingUiPreferences &prefs);

// The saved record, validated and normalised, or the defaults.
TypingUiPreferences typing_ui_preferences_load();

// Writes the normalised record (an installed copy only). False, with a trace
// line, when the file could not be written, also when its lock could not be
// taken within a bounded wait; a portable copy, which writes nothing, gives true.
bool typing_ui_preferences_save(const TypingUiPreferences &prefs);
bool typing_ui_preferences_has_saved_data();

// Moves the INI aside (to "<ini>.corrupt.bak") and removes its lock file.
// True when no INI and no lock file remain (or a portable copy, which has
// nothing to reset); false when the INI could be neither moved nor deleted.
bool typing_ui_preferences_reset_persisted_store();

// The INI path, in every deployment mode.
QString typing_ui_preferences_settings_path();

int typing_ui_exam_play_count(const QString &examTitle);
// Adds one play (an installed copy only); false as for the save.
bool typing_ui_increment_exam_play_count(const QString &examTitle);
