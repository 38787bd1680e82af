#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The daily typing-debug log: one plain-text file per local day,
// "DebugLog_dd-MM-yyyy.txt" in Vantrel/Logs under the generic data location,
// five lines per evaluated test. Files older than a day are removed after
// each write. Nothing here ever reaches the student: a folder that cannot be
// written only loses the entry.
//
// A day's file stays within kTypingDebugLogMaxBytes: an entry that would take
// it past is not written. The raw input and the evaluated text of an entry
// keep their first kTypingDebugLogMaxFieldChars characters (a key held down
// gives megabytes of one letter) and say how many were left out.
inline constexpr qint64 kTypingDebugLogMaxBytes = 4 * 1024 * 1024;
inline constexpr int kTypingDebugLogMaxFieldChars = 64 * 1024;

QString typing_debug_logs_dir_path();

// Appends the entry for the current local time, then starts the clean-up of
// the folder on the global thread pool.
void append_typing_debug_log_entry(const QString &exerciseLabel, const QString &rawInput,
                                   const QString &evaluatedText);

// The same into a given folder at a given time; true when the entry was
// written (not when the day's file has no room left for it). The clean-up
// is started either way.
bool append_typing_debug_log_entry_at(const QString &folder, const QDateTime &now,
                                      const QString &exerciseLabel, const QString &rawInput,
                                      const QString &evaluatedText);

// The typed words with each mistake tagged: "typed[expected]", "extra[]",
// "[missed]".
QString build_evaluated_tagged_plain_for_debug_log(const QList<QVariant> &rows);

// Deletes every *.txt file in the folder last modified more than 24 hours
// before now. Every append starts it on the global thread pool with the
// time that stamped the entry.
void cleanup_typing_debug_logs_older_than_24h(const QString &folder, const QDateTime &now);
