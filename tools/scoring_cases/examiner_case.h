#pragma once

// Transcripts marked by hand from the examiner's classes, the counts written
// before the engine was run on them: a full mistake for an omitted,
// substituted, added or repeated word; a half mistake for spacing,
// capitalisation, punctuation and transposed words; spelling as the scoring
// policy grades it (one letter wrong, missing, extra or two letters swapped:
// a half). Words after the last typed word are not charged.
struct ExaminerCase
{
    const char *name;
    const char *reference;
    const char *typed;
    int full;
    int half;
    bool hindi = false; // a Hindi passage (Kruti Dev or Unicode)
};
