#pragma once

#include "engine/interpreter/stretch_alignment.h"

#include <cstddef>
#include <cstdint>

// Which reading of the stop a pass of the stretch re-alignment takes. The
// stop is read by the rules of stop_reading; each pass aligns its rows to
// that reading, and whether its alignment replaces the rows it had is
// decided here, by named choices (StopChoice), so that every pass weighs a
// stop alike.
namespace stretch_alignment {

// An alignment of a stop reads it better than another reading (or the rows)
// costing `cost`: cheaper, or as cheap with the last typed word on its own
// passage word.
bool stops_better(const Realigned &realigned, int cost);

// The stop's stretch aligned to the stop (`realigned`) against its rows,
// which leave `unreached` passage words after the last typed word and cost
// `cost`: a stop moved that reads it better.
StopChoice choose_stop_moved(const Realigned &realigned, std::size_t unreached, int cost);

// The stop's stretch aligned with the correct row before it against its own
// alignment (`own`, no rows where it read no better).
StopChoice choose_with_row_before(const Realigned &withRowBefore, const Realigned &own);

// A stop short of the passage's end (`stop`: an alignment to the stop that
// may add words) against reaching the end. `noneAdded(bound)` aligns the same
// words to the stop with every typed word on a passage word, below `bound`;
// it is asked only for a stop with words added.
template <typename NoneAdded>
StopChoice choose_short_of_the_end(const Realigned &stop, NoneAdded noneAdded);

// Rows read across the correct runs before the stop (`realigned`) against the
// rows as they stand, costing `cost`; `pastThePinnedStop`: those rows lay a
// typed word past the pinned stop; `movesACrossedRow()`: the reading moves a
// crossed correct row off its words (asked only when needed).
template <typename MovesACrossedRow>
StopChoice choose_across_correct_runs(const Realigned &realigned, int cost, bool pastThePinnedStop,
                                      MovesACrossedRow movesACrossedRow);

// The last typed words with the passage words left out before them
// (`realigned`) against the rows as they stand, costing `cost`.
StopChoice choose_last_stretch(const Realigned &realigned, int cost);

template <typename NoneAdded>
StopChoice choose_short_of_the_end(const Realigned &stop, NoneAdded noneAdded)
{
    if (stop.rows.empty() || stop.unreached == 0 || !(stop.endsOnItsWord || stop.stop.pinned))
        return StopChoice::Kept;
    if (stop.added == 0)
        return StopChoice::NoWordAdded;
    // Keeping every typed word on a passage word costs as much at least;
    // dearer, it comes back past its bound, unreachable.
    const Realigned reachingTheEnd = noneAdded(stop.cost + 1);
    if (reachingTheEnd.cost > stop.cost)
        return StopChoice::Cheaper;
    // As cheap: a reading that reaches the end with the last typed word on
    // its own passage word says the typist got there; one that stops short
    // as well, or lays the last word on another, does not.
    return reachingTheEnd.unreached == 0 && reachingTheEnd.endsOnItsWord ? StopChoice::Kept
                                                                          : StopChoice::TieBroken;
}

template <typename MovesACrossedRow>
StopChoice choose_across_correct_runs(const Realigned &realigned, int cost, bool pastThePinnedStop,
                                      MovesACrossedRow movesACrossedRow)
{
    if (realigned.matched == 0 || realigned.cost >= cost)
        return StopChoice::Kept;
    if (pastThePinnedStop)
        return StopChoice::PastThePinnedStop;
    return movesACrossedRow() ? StopChoice::MovesACrossedRow : StopChoice::Kept;
}

} // namespace stretch_alignment
