/*
 * Counts matches in one pass over the typed text and derives speed and accuracy from those counts.
 */
#include "learning/learning_practice_metrics.h"

#include "engine/scoring/scoring_metrics.h"

#include <algorithm>

LearningPracticeMetrics computePracticeMetrics(const QString &reference, const QString &typed, double seconds)
{
    LearningPracticeMetrics m;
    m.typedChars = typed.size();
    int i = 0;
    for (const QChar unit : typed) {
        // A miss leaves i in place: for "cat" typed as "cxat", x is the one error and accuracy is
        // 75.
        if (i < reference.size() && unit == reference.at(i))
            ++i;
        else
            ++m.errors;
    }
    m.correctChars = std::max(0, m.typedChars - m.errors);
    if (m.typedChars == 0)
        return m;
    const double minutes = scoring_minutes_for_seconds(seconds);
    m.grossWpm = scoring_round2(double(m.typedChars) / 5.0 / minutes);
    m.netWpm = scoring_round2(double(m.correctChars) / 5.0 / minutes);
    m.accuracy = scoring_round2(double(m.correctChars) / double(m.typedChars) * 100.0);
    return m;
}
