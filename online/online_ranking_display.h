#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Tolerant readers of an OnlineRankingData map and of its entry maps (the
// student, a neighbour, a top performer), and the texts the leaderboard shows
// from them. Every value is looked up under an ordered list of alias keys;
// nothing here fails on a missing or malformed value.

// The first key whose value is present, not null and non-empty after
// trimming gives that trimmed text; else an empty string.
QString rankingEntryString(const QVariantMap &entry, const QStringList &keys);
// Name, else roll number, else "Student".
QString rankingEntryName(const QVariantMap &entry);
// "rank" as int; 0 when missing or not a number.
int rankingEntryRank(const QVariantMap &entry);
// The first key whose value converts to a double.
double rankingEntryDouble(const QVariantMap &entry, const QStringList &keys, bool *found);
// The student's own line: flagged is_you / is_current_student, or ranked like him.
bool rankingEntryIsYou(const QVariantMap &entry, int studentRank);

// The local dashboard name, else the service's, else the profile store's.
QString resolveOnlineDisplayName(const QVariantMap &studentEntry);
bool studentHasRankingAttempt(const QVariantMap &studentEntry, const QVariantMap &root);
QVariantMap buildRankingStudentFallback(const QVariantMap &root);
bool rankingStudentHasIdentity(const QVariantMap &student);
QVariantMap rankingStudentMap(const QVariantMap &root);

// "41.0 WPM", "96.5%", "—" when no key gives a number.
QString formatRankingGrossSpeed(const QVariantMap &entry);
QString formatRankingAccuracy(const QVariantMap &entry);
QString formatRankingNetSpeed(const QVariantMap &entry);
// "• Rank #4 (name) — 41.0 WPM — 95.5%"; "●" marks the student's own line.
QString formatNeighborLine(const QVariantMap &entry, bool isYou);
// The goal line above the neighbour lines; empty when there is none.
QString rankingGoalText(int rank, bool attempted, const QVariantList &neighbours);

// A date value of the service in local time; invalid when none parses.
QDateTime parseApiDateTimeValue(const QVariant &value);
QDateTime resolveStudentTestDateTime(const QVariantMap &studentEntry, const QVariantMap &root);
// "Top Rankers  |  Last Attempted: %1  |  %2".
QString onlineLeaderboardTitleText(const QString &examText, const QString &dateText);
