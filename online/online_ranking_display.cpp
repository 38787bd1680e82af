/*
 * Turns loosely typed ranking data into leaderboard texts, dates and yes/no answers. The low-level
 * readers walk a list of alias keys and take the first usable value, and the formatters and rules
 * build on them, so a missing or malformed value ends in a dash, a zero, an empty text or an
 * invalid date. When the service sends no usable student entry, one is assembled from the root map
 * and the local profile store, under the same keys the formatters read. No state is kept here, but
 * the calls that reach the profile store read its files.
 */
#include "online/online_ranking_display.h"

#include "online/online_profile_store.h"
#include "online/online_student_profile.h"

#include <QLocale>

namespace {

// Stands for "no figure". formatNeighborLine also compares against it to decide whether to leave
// the accuracy out, so both uses must share this one constant.
const QChar kDash(0x2014);

bool holdsValue(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// A key holds a value when it converts to a number (0 counts) or has text.
bool keyHoldsValue(const QVariantMap &map, const QString &key)
{
    if (!map.contains(key))
        return false;
    const QVariant value = map.value(key);
    if (!holdsValue(value))
        return false;
    bool ok = false;
    // The number test lets a numeric 0 count as a value. Text that is no number, such as "n/a",
    // counts as well; a blank string does not.
    value.toDouble(&ok);
    return ok || !value.toString().trimmed().isEmpty();
}

bool anyKeyHoldsValue(const QVariantMap &map, const QStringList &keys)
{
    for (const QString &key : keys)
        if (keyHoldsValue(map, key))
            return true;
    return false;
}

// The found flag, not the number, decides on the dash, so a real 0 shows as "0.0 WPM". The value
// is rounded to one decimal: 95.46 becomes "95.5". In the pattern "%1%" only "%1" is replaced and
// the last percent sign stays.
QString formatOneDecimal(const QVariantMap &entry, const QStringList &keys, const QString &pattern)
{
    bool found = false;
    const double value = rankingEntryDouble(entry, keys, &found);
    return found ? pattern.arg(QString::number(value, 'f', 1)) : QString(kDash);
}

// Empty unless the profile is complete, even if the file holds a roll number but no name.
QString loadedProfileRoll()
{
    OnlineStudentProfile profile;
    if (!onlineProfileLoad(&profile))
        return QString();
    return profile.roll_number.trimmed();
}

} // namespace

QString rankingEntryString(const QVariantMap &entry, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QVariant value = entry.value(key);
        if (!holdsValue(value))
            continue;
        const QString text = value.toString().trimmed();
        // Blank text does not end the search, so an empty "student_name" still lets "name" supply
        // the value.
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString rankingEntryName(const QVariantMap &entry)
{
    QString name = rankingEntryString(entry, {QStringLiteral("student_name"), QStringLiteral("name")});
    if (name.isEmpty())
        name = rankingEntryString(entry, {QStringLiteral("roll_number"), QStringLiteral("roll_no")});
    return name.isEmpty() ? QStringLiteral("Student") : name;
}

int rankingEntryRank(const QVariantMap &entry)
{
    bool ok = false;
    // Zero serves as "no rank" throughout. A negative number passes through unchanged, which is
    // why callers test for a rank above zero.
    const int rank = entry.value(QStringLiteral("rank")).toInt(&ok);
    return ok ? rank : 0;
}

double rankingEntryDouble(const QVariantMap &entry, const QStringList &keys, bool *found)
{
    for (const QString &key : keys) {
        const QVariant value = entry.value(key);
        if (!value.isValid())
            continue;
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Text that is no number moves on to the next alias instead of giving 0. The found pointer
        // may be null; without it a caller cannot tell a real 0 from a missing value.
        if (ok) {
            if (found)
                *found = true;
            return number;
        }
    }
    if (found)
        *found = false;
    return 0;
}

bool rankingEntryIsYou(const QVariantMap &entry, int studentRank)
{
    if (entry.value(QStringLiteral("is_you")).toBool())
        return true;
    if (entry.value(QStringLiteral("is_current_student")).toBool())
        return true;
    const int rank = rankingEntryRank(entry);
    // Both ranks must be above zero, or an unranked entry (0) would match an unranked student (0).
    // A flag that is false or missing does not settle the matter; the ranks are still compared.
    return rank > 0 && studentRank > 0 && rank == studentRank;
}

QString resolveOnlineDisplayName(const QVariantMap &studentEntry)
{
    const QString dashboard = onlineLoadDashboardProfileName();
    if (!dashboard.isEmpty())
        return dashboard;
    const QString service =
        rankingEntryString(studentEntry, {QStringLiteral("student_name"), QStringLiteral("name")});
    return service.isEmpty() ? onlineResolveDisplayProfileName() : service;
}

// Takes the evidence in order of strength: the completion flag, the attempt count, a rank, then
// any figure. The first two can also answer no, so an attempt_count of 0 gives false even when the
// entry has a rank. A speed of 0 counts as a figure and gives true.
bool studentHasRankingAttempt(const QVariantMap &studentEntry, const QVariantMap &root)
{
    if (root.contains(QStringLiteral("has_completed_test"))) {
        const QVariant value = root.value(QStringLiteral("has_completed_test"));
        // The flag is compared as text because QVariant turns any string but an empty one, "0" and
        // "false" into true, so "no" would read as yes. Values outside the two lists fall to
        // toBool; a null gives false.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
            return false;
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
            return true;
        return value.toBool();
    }
    if (root.contains(QStringLiteral("attempt_count"))) {
        bool ok = false;
        const int count = root.value(QStringLiteral("attempt_count")).toInt(&ok);
        // A count that does not convert decides nothing, and the weaker evidence below is tried.
        if (ok)
            return count > 0;
    }
    if (rankingEntryRank(studentEntry) > 0)
        return true;
    if (anyKeyHoldsValue(studentEntry, {QStringLiteral("net_speed"), QStringLiteral("wpm"),
                                        QStringLiteral("speed"), QStringLiteral("gross_speed"),
                                        QStringLiteral("accuracy"), QStringLiteral("marks")}))
        return true;
    return anyKeyHoldsValue(root, {QStringLiteral("student_net_speed"), QStringLiteral("student_wpm"),
                                   QStringLiteral("student_gross_speed"), QStringLiteral("student_accuracy"),
                                   QStringLiteral("student_marks")});
}

// Builds a student entry from the root's own figures plus the local name and roll number. Renaming
// the keys matters: formatRankingNetSpeed does not look for "student_net_speed", so without the
// copy to "net_speed" the speed would show as a dash.
QVariantMap buildRankingStudentFallback(const QVariantMap &root)
{
    QVariantMap entry;
    int rank = root.value(QStringLiteral("rank")).toInt();
    // A missing, non-numeric or zero "rank" gives way to "student_current_rank". If that has none
    // either, the key is left out, and rankingEntryRank then reports 0.
    if (rank < 1)
        rank = root.value(QStringLiteral("student_current_rank")).toInt();
    if (rank > 0)
        entry.insert(QStringLiteral("rank"), rank);
    if (root.contains(QStringLiteral("student_net_speed")))
        entry.insert(QStringLiteral("net_speed"), root.value(QStringLiteral("student_net_speed")));
    else if (root.contains(QStringLiteral("student_wpm")))
        entry.insert(QStringLiteral("net_speed"), root.value(QStringLiteral("student_wpm")));
    const QList<QPair<QString, QString>> copies = {
        {QStringLiteral("student_accuracy"), QStringLiteral("accuracy")},
        {QStringLiteral("student_gross_speed"), QStringLiteral("gross_speed")},
        {QStringLiteral("student_marks"), QStringLiteral("marks")}};
    for (const auto &copy : copies)
        if (root.contains(copy.first))
            entry.insert(copy.second, root.value(copy.first));
    entry.insert(QStringLiteral("student_name"), onlineResolveDisplayProfileName());
    QString roll = loadedProfileRoll();
    if (roll.isEmpty()) {
        // This second source can derive a number from the machine's id when the profile is
        // incomplete. Its placeholder "Unassigned" is kept out of the entry; the text must match
        // the one the profile store returns.
        const QString derived = onlineResolveDashboardRollNumber();
        if (!derived.isEmpty() && derived != QLatin1String("Unassigned"))
            roll = derived;
    }
    if (!roll.isEmpty())
        entry.insert(QStringLiteral("roll_number"), roll);
    // The flag lets rankingEntryIsYou recognise this entry even without a rank.
    entry.insert(QStringLiteral("is_you"), true);
    return entry;
}

bool rankingStudentHasIdentity(const QVariantMap &student)
{
    return !rankingEntryString(student, {QStringLiteral("student_name"), QStringLiteral("name")}).isEmpty() ||
           !rankingEntryString(student, {QStringLiteral("roll_number"), QStringLiteral("roll_no")}).isEmpty();
}

// Three cases: no student map (or a value that is not a map) gives the fallback alone, a student
// with a name or roll number is returned untouched, and one without either is laid over the
// fallback.
QVariantMap rankingStudentMap(const QVariantMap &root)
{
    const QVariantMap student = root.value(QStringLiteral("student")).toMap();
    if (student.isEmpty())
        return buildRankingStudentFallback(root);
    if (rankingStudentHasIdentity(student))
        return student;
    QVariantMap merged = buildRankingStudentFallback(root);
    for (auto it = student.cbegin(); it != student.cend(); ++it) {
        // The service's identity values are blank in this branch, so the local name and roll
        // number from the fallback must stay.
        if (it.key() == QLatin1String("student_name") || it.key() == QLatin1String("name") ||
            it.key() == QLatin1String("roll_number") || it.key() == QLatin1String("roll_no"))
            continue;
        if (!holdsValue(it.value()))
            continue;
        if (it.value().type() == QVariant::String && it.value().toString().trimmed().isEmpty())
            continue;
        // The student's own value wins over the one taken from the root. With 38 in the root's
        // "student_wpm", a student "net_speed" of 41 replaces it, while a blank or null one is
        // skipped above and leaves 38.
        merged.insert(it.key(), it.value());
    }
    return merged;
}

QString formatRankingGrossSpeed(const QVariantMap &entry)
{
    return formatOneDecimal(entry,
                            {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed"),
                             QStringLiteral("gross_wpm"), QStringLiteral("Gross_WPM"),
                             QStringLiteral("grossSpeed")},
                            QStringLiteral("%1 WPM"));
}

QString formatRankingAccuracy(const QVariantMap &entry)
{
    return formatOneDecimal(entry, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")},
                            QStringLiteral("%1%"));
}

// A bare "wpm" or "speed" is read as net speed. The gross formatter does not accept these names,
// so an entry with only "wpm" shows a dash for gross speed.
QString formatRankingNetSpeed(const QVariantMap &entry)
{
    return formatOneDecimal(entry,
                            {QStringLiteral("net_speed"), QStringLiteral("wpm"), QStringLiteral("speed"),
                             QStringLiteral("net_wpm")},
                            QStringLiteral("%1 WPM"));
}

QString formatNeighborLine(const QVariantMap &entry, bool isYou)
{
    const int rank = rankingEntryRank(entry);
    // The four-argument form of arg replaces all markers in one pass, so a percent sequence inside
    // a student's name is left as it is. A missing rank shows as "#?".
    QString line = QStringLiteral("%1 Rank #%2 (%3) \u2014 %4")
                       .arg(isYou ? QStringLiteral("\u25CF") : QStringLiteral("\u2022"),
                            rank > 0 ? QString::number(rank) : QStringLiteral("?"), rankingEntryName(entry),
                            formatRankingNetSpeed(entry));
    const QString accuracy = formatRankingAccuracy(entry);
    if (accuracy != QString(kDash))
        line += QStringLiteral(" \u2014 %1").arg(accuracy);
    return line;
}

// Rank 1 gets the defending text, and a lower place gets the neighbour exactly one rank above as
// target: rank 4 looks for rank 3. Without an attempt, a rank or such a neighbour the text is
// empty.
QString rankingGoalText(int rank, bool attempted, const QVariantList &neighbours)
{
    if (rank <= 1)
        return attempted && rank == 1 ? QStringLiteral("You are Rank #1. Defend your position.") : QString();
    QVariantMap target;
    for (const QVariant &item : neighbours) {
        const QVariantMap neighbour = item.toMap();
        // The student's rank is at least 2 here, so the wanted rank is at least 1 and an unranked
        // neighbour, read as 0, cannot match.
        if (rankingEntryRank(neighbour) == rank - 1) {
            target = neighbour;
            break;
        }
    }
    if (!attempted || target.isEmpty())
        return QString();
    // The name goes in last, so a marker inside it is not replaced by a later arg call.
    return QStringLiteral("Today's Goal is to beat Rank #%1 (%2).")
        .arg(rank - 1)
        .arg(rankingEntryName(target));
}

QDateTime parseApiDateTimeValue(const QVariant &value)
{
    if (!holdsValue(value))
        return QDateTime();
    if (value.type() == QVariant::DateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dt.toLocalTime() : QDateTime();
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    // The formats are tried in turn until one parses. Text with an offset is converted at the end:
    // 10:00:00Z becomes 15:30 in a zone at UTC+5:30. Text without one is taken as local time
    // already and stays unchanged.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // A date without a time counts as local midnight.
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0, 0), Qt::LocalTime);
    }
    return parsed.isValid() ? parsed.toLocalTime() : QDateTime();
}

// Takes the first key that parses, not the latest moment, so the order of the lists is the rule.
// The whole student list comes before the root. The orders differ: the root tries "test_date"
// last, after its created and updated times, while the student list tries it before them.
QDateTime resolveStudentTestDateTime(const QVariantMap &studentEntry, const QVariantMap &root)
{
    static const QStringList studentKeys = {
        QStringLiteral("attempted_at"),      QStringLiteral("submitted_at"),
        QStringLiteral("test_datetime"),     QStringLiteral("last_attempted_at"),
        QStringLiteral("student_test_date"), QStringLiteral("test_date"),
        QStringLiteral("created_at"),        QStringLiteral("updated_at")};
    static const QStringList rootKeys = {
        QStringLiteral("test_datetime"), QStringLiteral("last_attempted_at"), QStringLiteral("attempted_at"),
        QStringLiteral("submitted_at"),  QStringLiteral("student_test_date"), QStringLiteral("created_at"),
        QStringLiteral("updated_at"),    QStringLiteral("test_date")};
    for (const QString &key : studentKeys) {
        const QDateTime dt = parseApiDateTimeValue(studentEntry.value(key));
        if (dt.isValid())
            return dt;
    }
    for (const QString &key : rootKeys) {
        const QDateTime dt = parseApiDateTimeValue(root.value(key));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

QString onlineLeaderboardTitleText(const QString &examText, const QString &dateText)
{
    return QStringLiteral("Top Rankers  |  Last Attempted: %1  |  %2").arg(examText, dateText);
}
