#pragma once

#include "engine/text/evaluation_language.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One evaluation asks the scoring policy for the kind of the same word pairs
// many times: the detailed rows, every stretch the fair path aligns again,
// the groups, the charged rows and the display. While a scope is open on a
// thread, each distinct pair (and language) is classified once there; outside
// a scope every ask is classified afresh, as the display readers on the GUI
// thread do. Nothing outlives the outermost scope.
class PairClassMemo
{
public:
    using Classifier = std::int32_t (*)(const std::string &, const std::string &, EvaluationLanguage);

    // Opens this thread's memo; a scope inside an open one shares it.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool m_opened;
    };

    PairClassMemo() = delete;

    // `classify` of the pair, from the memo when the pair was met before in
    // this scope.
    static std::int32_t classify(const std::string &reference, const std::string &typed,
                                 EvaluationLanguage language, Classifier classify);
    // Pairs held by this thread's memo; 0 outside a scope.
    static std::size_t size();
};
