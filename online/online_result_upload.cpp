/*
 * Builds the JSON body that reports a finished test from a loosely keyed result map. The metrics
 * are resolved first, because the scoring method they settle on helps decide which keys the word
 * counts and duration are read from. Figures are looked up through key lists in order of
 * preference, and the first value that converts to a number wins. The result map is only read, so
 * calls do not affect one another.
 */
#include "online/online_result_upload.h"

#include "engine/scoring/scoring_metrics.h"
#include "online/online_sync_client.h"

#include <QtMath>

#include <cmath>

namespace {

// These names are compared exactly with the tab stored in the result, so a difference in case or
// spacing inside the name leads to the default branch.
const QString kMethod2Tab = QStringLiteral("RSSB LDC");
const QString kMethod3Tab = QStringLiteral("DSSSB");
const QString kMethod4Tab = QStringLiteral("RAJ HC STENO/LDC/SA");
const QString kMethod5Tab = QStringLiteral("DP HCM");
const QString kMethod1Tab = QStringLiteral("SSC");

double metric(const ResultSessionMeta &result, const QStringList &keys, double fallback = 0)
{
    return OnlineSyncClient::metricValue(result, keys, fallback);
}

// Halves away from zero; the int range is the limit of a count.
int roundedCount(double value)
{
    const double rounded = std::round(value);
    // Infinity and NaN pass through std::round and cannot be cast to int, so they count as 0.
    // Otherwise 2.5 gives 3, -2.5 gives -3, and 3e9 is capped at 2147483647.
    if (!std::isfinite(rounded))
        return 0;
    return static_cast<int>(qBound(-2147483647.0, rounded, 2147483647.0));
}

QString trimmedText(const ResultSessionMeta &result, const QString &key)
{
    return result.value(key).toString().trimmed();
}

QString tabFor(const ResultSessionMeta &result, const QString &examName)
{
    const QString tab = trimmedText(result, result_session_meta::kOnlineResultMethodTab);
    return tab.isEmpty() ? onlineLiveExamNameToMethodTab(examName) : tab;
}

} // namespace

// Missing keys and text that is no number are both passed over: {"a":"x","b":"41.5"} with keys a
// and b gives 41.5. A stored 0 is a number and ends the search, so the fallback serves only when
// no key converts.
double OnlineSyncClient::metricValue(const QHash<QString, QVariant> &result, const QStringList &keys,
                                     double fallback)
{
    for (const QString &key : keys) {
        const QVariant value = result.value(key);
        if (!value.isValid())
            continue;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return number;
    }
    return fallback;
}

QString onlineLiveExamNameToMethodTab(const QString &examName)
{
    static const QList<QPair<QString, QString>> kTable{
        {QStringLiteral("RSMSSB LDC"), kMethod2Tab},       {QStringLiteral("SSC CHSL"), kMethod1Tab},
        {QStringLiteral("SSC CGL"), kMethod1Tab},          {QStringLiteral("High Court LDC"), kMethod4Tab},
        {QStringLiteral("High Court Steno"), kMethod4Tab}, {QStringLiteral("Delhi Police"), kMethod5Tab},
        {QStringLiteral("DSSSB LDC"), kMethod3Tab},
    };
    const QString name = examName.trimmed();
    for (const auto &row : kTable) {
        if (row.first == name)
            return row.second;
    }
    return kMethod1Tab;
}

OnlineUploadMetrics uploadMetricsFromMethodTab(const ResultSessionMeta &result, const QString &tab)
{
    OnlineUploadMetrics metrics;
    // Net speed must be read before gross speed, which falls back on it. An empty marks list means
    // that marks are 0 even if the result holds a "Marks" value.
    const auto fill = [&](const char *method, const QStringList &net, const QStringList &gross,
                          const QStringList &accuracy, const QStringList &marks) {
        metrics.scoringMethod = QLatin1String(method);
        metrics.netSpeed = metric(result, net);
        metrics.grossSpeed = metric(result, gross, metrics.netSpeed);
        metrics.accuracy = metric(result, accuracy);
        metrics.marks = marks.isEmpty() ? 0 : metric(result, marks);
    };
    const QString net = QStringLiteral("Net_WPM");
    const QString gross = QStringLiteral("Gross_WPM");
    const QString accuracy = QStringLiteral("Accuracy_Percentage");
    const QString marks = QStringLiteral("Marks");
    // A method's own key goes before the general one: method2_net_wpm 35 with Net_WPM 38 gives 35.
    // An unknown or empty tab ends in the method1 branch, which reads the general keys alone.
    if (tab == kMethod2Tab)
        fill("method2", {QStringLiteral("method2_net_wpm"), net},
             {QStringLiteral("method2_gross_wpm"), gross}, {QStringLiteral("method2_accuracy"), accuracy},
             {QStringLiteral("method2_marks"), marks});
    else if (tab == kMethod3Tab)
        fill("method3", {QStringLiteral("method3_net_wpm"), net},
             {QStringLiteral("method3_gross_wpm"), gross}, {QStringLiteral("method3_accuracy"), accuracy},
             {});
    else if (tab == kMethod4Tab)
        fill("method4", {QStringLiteral("method4_net_speed_wpm"), net},
             {QStringLiteral("method4_gross_speed_wpm"), gross},
             {QStringLiteral("method4_accuracy"), accuracy},
             {QStringLiteral("method4_marks_out_of_50"), QStringLiteral("method2_marks"), marks});
    else if (tab == kMethod5Tab)
        fill("method5", {result_session_meta::kUploadNetSpeed, net},
             {result_session_meta::kUploadGrossSpeed, gross},
             {result_session_meta::kUploadAccuracy, accuracy}, {result_session_meta::kUploadMarks, marks});
    else
        fill("method1", {net}, {gross}, {accuracy}, {});
    return metrics;
}

OnlineUploadMetrics resolveOnlineUploadMetrics(const ResultSessionMeta &result, const QString &examName)
{
    // The upload net speed alone picks the route. Any number, 0 included, selects the upload keys
    // with general keys behind them; otherwise the figures come from the tab's keys.
    bool ok = false;
    const double net = result.value(result_session_meta::kUploadNetSpeed).toDouble(&ok);
    if (!ok)
        return uploadMetricsFromMethodTab(result, tabFor(result, examName));
    OnlineUploadMetrics metrics;
    metrics.netSpeed = net;
    metrics.grossSpeed =
        metric(result, {result_session_meta::kUploadGrossSpeed, QStringLiteral("Gross_WPM")}, net);
    metrics.accuracy =
        metric(result, {result_session_meta::kUploadAccuracy, QStringLiteral("Accuracy_Percentage")});
    metrics.marks = metric(result, {result_session_meta::kUploadMarks, QStringLiteral("Marks")});
    metrics.scoringMethod = trimmedText(result, result_session_meta::kOnlineScoringMethod);
    // Only the method name is taken from the tab here; the figures already chosen stay. An empty
    // tab gives "method1".
    if (metrics.scoringMethod.isEmpty())
        metrics.scoringMethod = uploadMetricsFromMethodTab(
                                    result, trimmedText(result, result_session_meta::kOnlineResultMethodTab))
                                    .scoringMethod;
    return metrics;
}

// Either the method or the tab can select a branch, and they are tested from method2 to method5.
// When they disagree the earlier branch wins: "method4" with the "DSSSB" tab is read as method3.
UploadWordStats resolveUploadWordStats(const ResultSessionMeta &result, const QString &scoringMethod,
                                       const QString &tab)
{
    const QString method = scoringMethod.trimmed();
    const QString typed2 = QStringLiteral("method2_total_typed_words");
    const QString paragraph2 = QStringLiteral("method2_total_paragraph_words");
    const QString right2 = QStringLiteral("method2_right_words");
    // The words the result sheet showed, where the main window wrote them,
    // come first.
    const QString typedShown = result_session_meta::kUploadTypedWords;
    const QString rightShown = result_session_meta::kUploadRightWords;
    UploadWordStats stats;
    // Shared by method4, method5 and the default case. The typed count must be set before the
    // total, which either equals it or falls back on it when no paragraph count is found.
    const auto generic = [&](const char *durationKey, bool totalFromParagraph) {
        stats.durationMinutes = metric(result, {QLatin1String(durationKey)});
        stats.typedWords =
            roundedCount(metric(result, {typedShown, typed2, QStringLiteral("Total_Typed_Words")}));
        stats.totalWords = totalFromParagraph
                               ? roundedCount(metric(result, {paragraph2, typed2}, stats.typedWords))
                               : stats.typedWords;
        stats.rightWords =
            roundedCount(metric(result, {rightShown, right2, QStringLiteral("Correct_Words")}));
    };
    if (method == QLatin1String("method2") || tab == kMethod2Tab) {
        stats.durationMinutes = metric(result, {QStringLiteral("method2_test_duration_minutes")});
        stats.typedWords = roundedCount(metric(result, {typedShown, typed2}));
        stats.totalWords = roundedCount(metric(result, {paragraph2, typed2}));
        stats.rightWords = roundedCount(metric(result, {rightShown, right2}));
    } else if (method == QLatin1String("method3") || tab == kMethod3Tab) {
        stats.durationMinutes = metric(result, {QStringLiteral("method3_test_duration_minutes")});
        stats.typedWords =
            roundedCount(metric(result, {typedShown, QStringLiteral("method3_total_words_typed")}));
        // The typed count doubles as the total: 300 typed words give a total of 300, whatever
        // paragraph count the result holds.
        stats.totalWords = stats.typedWords;
        stats.rightWords =
            roundedCount(metric(result, {rightShown, QStringLiteral("method3_net_words_typed")}));
    } else if (method == QLatin1String("method4") || tab == kMethod4Tab) {
        generic("method4_test_duration_minutes", true);
    } else if (method == QLatin1String("method5") || tab == kMethod5Tab) {
        generic("method5_test_duration_minutes", false);
    } else {
        // Method1 and unknown methods look for their duration under the method4 key; without one,
        // the elapsed seconds below decide.
        generic("method4_test_duration_minutes", false);
    }
    // Zero or less means that no usable duration was found, so it is worked out from the elapsed
    // seconds.
    if (stats.durationMinutes <= 0)
        stats.durationMinutes =
            scoring_minutes_or_one_for_seconds(metric(result, {result_session_meta::kElapsedSeconds}));
    // Without a total the larger count serves, so the total is not below the right words: 180
    // typed and 175 right give 180.
    if (stats.totalWords <= 0)
        stats.totalWords = qMax(stats.typedWords, stats.rightWords);
    return stats;
}

QJsonObject buildResultUploadBody(const ResultSessionMeta &result, const QString &examName,
                                  const QString &clientResultId, const QDateTime &nowUtc)
{
    const OnlineUploadMetrics metrics = resolveOnlineUploadMetrics(result, examName);
    const UploadWordStats words =
        resolveUploadWordStats(result, metrics.scoringMethod, tabFor(result, examName));
    QString language = trimmedText(result, result_session_meta::kExamLanguage);
    if (language.isEmpty())
        language = QStringLiteral("English");
    // The body carries whole minutes and at least 1: 1.5 is sent as 2, while 0.4 rounds to 0 and
    // is sent as 1.
    int duration = roundedCount(words.durationMinutes);
    if (duration <= 0)
        duration = 1;

    QJsonObject body;
    body.insert(QStringLiteral("client_result_id"), clientResultId);
    body.insert(QStringLiteral("test_series_code"), examName);
    body.insert(QStringLiteral("language"), language);
    body.insert(QStringLiteral("duration_min"), duration);
    // More words can be typed than the paragraph has. With 250 typed against 240 the total is sent
    // as 250, so typed_words does not exceed it.
    body.insert(QStringLiteral("total_words"), qMax(words.totalWords, words.typedWords));
    body.insert(QStringLiteral("typed_words"), words.typedWords);
    body.insert(QStringLiteral("right_words"), words.rightWords);
    body.insert(QStringLiteral("gross_speed"), metrics.grossSpeed);
    body.insert(QStringLiteral("net_speed"), metrics.netSpeed);
    body.insert(QStringLiteral("accuracy"), metrics.accuracy);
    body.insert(QStringLiteral("marks"), metrics.marks);
    // The day can differ from the UTC day: 20:00 UTC is already 01:30 on the next day at UTC+5:30.
    body.insert(QStringLiteral("test_date"), nowUtc.toLocalTime().date().toString(Qt::ISODate));
    if (!metrics.scoringMethod.isEmpty())
        body.insert(QStringLiteral("scoring_method"), metrics.scoringMethod);
    return body;
}
