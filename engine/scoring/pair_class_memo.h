#pragma once

#include "engine/text/evaluation_language.h"
#include "engine/text/evaluation_memo.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One evaluation asks the scoring policy for the kind of the same word pairs
// many times: the detailed rows, every stretch the fair path aligns again,
// the groups, the charged rows and the display. While an
// EvaluationMemoScope is open, each distinct pair (and language) is
// classified once.
class PairClassMemo
{
public:
    using Classifier = std::int32_t (*)(const std::string &, const std::string &, EvaluationLanguage);

    PairClassMemo() = delete;

    // `classify` of the pair, from the memo when the pair was met before in
    // this scope.
    static std::int32_t classify(const std::string &reference, const std::string &typed,
                                 EvaluationLanguage language, Classifier classify);
    // Pairs held by this thread's memo; 0 outside a scope.
    static std::size_t size();
};

// The same for whether typed words are a passage word's parts with their
// joins slipped (engine_text::hyphen_slip) or with mistakes in its parts
// too (ScoringPolicy::is_part_slip): a word's split into parts and its part
// slips are worked out once per evaluation, however many places and counts
// of typed words a reading of the stop tries.
class PartsSlipMemo
{
public:
    using Test = bool (*)(const std::string &, const std::string &, EvaluationLanguage);

    PartsSlipMemo() = delete;

    static bool test(const std::string &reference, const std::string &typed, EvaluationLanguage language,
                     Test test);
};
