/*
 * Supplies the built-in exam cards and works out the order they are shown in: pinned first, then
 * unlocked ones by play count, then locked ones. Pinned titles travel as a JSON array of strings;
 * parsing checks them against the default cards, so the ordering step receives titles that match a
 * card. The path functions choose where that JSON lives, but reading and writing it is left to the
 * caller.
 */
#include "home/exam_card_order.h"

#include "foundation/keyloom_paths_win32.h"
#include "foundation/typing_ui_preferences.h"
#include "home/dashboard_widget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>

namespace {

const char kPinnedExamsJson[] = "pinned_exams.json";

// The one flag sets both subtitle and badge, so the two can't disagree.
ExamCardSpec card(const char *title, bool live, const char *icon, const char *tab)
{
    return ExamCardSpec{QString::fromUtf8(title),
                        live ? QStringLiteral("Typing Test Available") : QStringLiteral("Exam Module Locked"),
                        live ? QStringLiteral("live") : QStringLiteral("locked"), QString::fromUtf8(icon),
                        QString::fromUtf8(tab)};
}

} // namespace

QVector<ExamCardSpec> defaultExamCards()
{
    return {
        card("RSMSSB LDC", true, "keyboard.png", "RSSB LDC"),
        card("High Court LDC", true, "building.png", "RAJ HC STENO/LDC/SA"),
        card("SSC CGL", true, "ssc new.png", "SSC"),
        card("Delhi Police", true, "car.png", "DP HCM"),
        card("RRB NTPC Typing", false, "keyboard.png", ""),
        card("RSMSSB IA", false, "keyboard.png", ""),
        card("CPCT Typing Test", false, "globe.png", ""),
        card("Supreme Court", false, "building.png", ""),
        card("SSC CHSL", true, "ssc new.png", "SSC"),
        card("High Court Steno", true, "building.png", "RAJ HC STENO/LDC/SA"),
        card("RVUNL JA", false, "keyboard.png", ""),
        card("DSSSB LDC", true, "keyboard.png", "DSSSB"),
    };
}

QVector<ExamCardSpec> orderExamCards(const QVector<ExamCardSpec> &defaults, const QStringList &pinnedTitles,
                                     const std::function<int(const QString &)> &playCount)
{
    // Maps title to index so pins resolve without a scan; titles must be unique, since a repeated
    // one would keep just its last index.
    QHash<QString, int> position;
    for (int i = 0; i < defaults.size(); ++i)
        position.insert(defaults[i].title, i);

    QVector<ExamCardSpec> ordered;
    QSet<QString> placed;
    for (const QString &title : pinnedTitles) {
        const auto it = position.constFind(title);
        // Unknown titles and repeated pins are dropped, so a stale list can't add a blank or
        // double card.
        if (it == position.constEnd() || placed.contains(title))
            continue;
        ordered.append(defaults[*it]);
        placed.insert(title);
    }

    struct Ranked
    {
        int position;
        int count;
    };
    QVector<Ranked> available;
    QVector<int> locked;
    for (int i = 0; i < defaults.size(); ++i) {
        if (placed.contains(defaults[i].title))
            continue;
        // Locked cards that aren't pinned skip the play count lookup. An empty playCount counts as
        // 0 throughout, which leaves the default order, because calling an empty std::function
        // would throw.
        if (defaults[i].locked())
            locked.append(i);
        else
            available.append({i, playCount ? playCount(defaults[i].title) : 0});
    }
    // Higher counts come first and ties fall back to default position: counts 0, 5, 5 at positions
    // 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(available.begin(), available.end(), [](const Ranked &a, const Ranked &b) {
        return a.count != b.count ? a.count > b.count : a.position < b.position;
    });
    for (const Ranked &r : available)
        ordered.append(defaults[r.position]);
    for (int i : locked)
        ordered.append(defaults[i]);
    return ordered;
}

QStringList parsePinnedExamTitles(const QByteArray &json, const QVector<ExamCardSpec> &defaults)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Empty or malformed JSON, or a root that isn't an array, means no pins rather than an error.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QSet<QString> known;
    for (const ExamCardSpec &spec : defaults)
        known.insert(spec.title);
    QStringList titles;
    for (const QJsonValue &value : doc.array()) {
        const QString title = value.isString() ? value.toString() : QString();
        // Keeps the first occurrence, so file order becomes pin order.
        if (known.contains(title) && !titles.contains(title))
            titles.append(title);
    }
    return titles;
}

QByteArray serializePinnedExamTitles(const QStringList &titles)
{
    return QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Indented);
}

QString pinnedExamsProgramFolderPath()
{
    return DashboardWidget::resourcePath(QString::fromLatin1(kPinnedExamsJson));
}

QString pinnedExamsStorePath()
{
    // A portable deployment keeps its pins in the program folder; otherwise they go to the local
    // data file path.
    if (keyloom_is_portable_deployment())
        return pinnedExamsProgramFolderPath();
    const std::wstring path = KeyloomLocalDataFileWin32(QString::fromLatin1(kPinnedExamsJson).toStdWString());
    return QString::fromStdWString(path);
}
