/*
 * Works out which passage word the typist had reached at the stop. stop_reading anchors on the
 * last whole run: a rule that pins the stop after a sure run ends the search, otherwise a place
 * right there or further on is chosen, then tested for words typed again and for wrong last words,
 * in that order. placed_from and jump_stands test where a typed word may stand, and
 * stop_reading_span turns a reading into a count of passage words.
 */
#include "engine/interpreter/stop_reading_rules.h"

#include "engine/alignment/run_place.h"

#include <algorithm>

namespace stretch_alignment {

bool placed_from(StretchWords &words, std::size_t j, std::size_t from, std::size_t own, Standings ownKinds,
                 std::size_t to, bool nearOwn, Standings kinds)
{
    const std::size_t n = std::min(words.reference().size(), to);
    const std::size_t m = words.typed().size();
    const std::size_t most = static_cast<std::size_t>(kMaxMergeWords);
    for (std::size_t i = from; i < n; ++i) {
        const Standing standing = words.standing(i, j, kinds);
        // Compared by additions so that own 0 does not wrap below zero; own 5 takes in words 4 and
        // 6.
        const bool nearby = nearOwn && own != kAnyDrift && i != own && i + 1 >= own && i <= own + 1;
        const Standings passed = i == own ? ownKinds : nearby ? Standings{kHalfSlip} : kNotStanding;
        if (standing != kNotStanding && (standing & passed) == 0)
            return true;
    }
    for (std::size_t end = from + 2; end <= n; ++end) {
        // Capped by end - from so that a join never reaches back before from: from 3 and end 5 try
        // words 3 and 4 alone.
        for (std::size_t count = 2; count <= std::min(end - from, most); ++count) {
            if (words.merge_slips(end, count, j))
                return true;
        }
    }
    for (std::size_t i = from; i < n; ++i) {
        for (std::size_t count = 2; count <= most; ++count) {
            // Tries the windows of count typed words that hold j, each by its last word. For j 0
            // and count 2, last 0 is refused, as its window would begin before the typing, and
            // last 1 covers words 0 and 1.
            for (std::size_t last = j; last < std::min(m, j + count); ++last) {
                if (last + 1 >= count && words.split_slips(i, last, count))
                    return true;
            }
        }
    }
    return false;
}

bool jump_stands(StretchWords &words, std::size_t from, std::size_t inPlace, std::size_t j, std::size_t q)
{
    const auto n = static_cast<std::int64_t>(words.reference().size());
    const std::size_t m = words.typed().size();
    const auto stands = [&](std::int64_t p, std::size_t k, Standings kinds) {
        return p >= 0 && p < n && k < m
                   ? run_place::jump_standing(words.standing(static_cast<std::size_t>(p), k, kinds),
                                              words.typed()[k])
                   : kNotStanding;
    };
    return run_place::jump_stands_clearly(
        from, j, static_cast<std::int64_t>(q), m, stands, [&](std::size_t t) {
            // With from 2 and inPlace 5, typed word 4 falls on passage word 7; signed, as a word
            // before from may fall below 0.
            return static_cast<std::int64_t>(inPlace + t) - static_cast<std::int64_t>(from);
        });
}

bool placed_somewhere(StretchWords &words, std::size_t j)
{
    return words.placed_somewhere(j, [&] { return placed_from(words, j, 0); });
}

StopReading stop_reading(StretchWords &words)
{
    // Without a whole run in the stretch, the typist is at its start: after
    // the words typed right that lead it, or at the passage's.
    const LastWholeRun run = last_whole_run(words);
    AfterTheRun after(words, run);
    const bool placedSurely = run.end > 0 && run.sure;
    if (placedSurely) {
        if (const std::optional<StopReading> pinned = pinned_after_the_run(after))
            return *pinned;
    }
    const StopReading inPlace{run.end, after.typed_after(), placedSurely && after.typed_after() == 0,
                              run.end == 0 ? StopRule::LedIn : StopRule::AfterTheLastRun};
    // The search further on starts from the typed size less kGoingOn, which could wrap on shorter
    // typing.
    const StopReading placed = words.typed().size() < kGoingOn || words.reference().size() < kGoingOn
                                   ? inPlace
                                   : slipped_run_further_on(words, after).value_or(inPlace);
    if (const std::optional<StopReading> again = words_typed_again_at_the_stop(words, placed))
        return *again;
    return wrong_words_typed_on(words, placed).value_or(placed);
}

std::size_t stop_reading_span(const StretchWords &words, const StopReading &stop)
{
    const std::size_t n = words.reference().size();
    if (stop.pinned)
        return stop.reached;
    // Leaves room for each word typed after the reached place to join kMaxMergeWords passage
    // words, and for a run further on, but never past the stretch.
    return std::min(n, stop.reached + stop.typedAfter * kMaxMergeWords + kFarthestSlippedRun);
}

} // namespace stretch_alignment
