#pragma once

#include <QString>

// The strict learning mode's own small score of an attempt: typed units that
// did not match, gross and net words per minute at five characters a word,
// and accuracy, all rounded to two decimals.
struct LearningPracticeMetrics
{
    int typedChars = 0;
    int errors = 0;
    int correctChars = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double accuracy = 0;
};

// Pure; safe on any thread. A typed unit matches when it equals the reference
// unit at the match index, which then advances; any other unit is an error.
LearningPracticeMetrics computePracticeMetrics(const QString &reference, const QString &typed,
                                               double seconds);
