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

// A stop costing `cost` reads better than one costing `than`: cheaper, or as
// cheap with the last typed word on its own passage word
// (`endsOnItsWord()`, asked only on a tie). An alignment ends where the
// typing reads so, and a pass takes a reading of the stop so.
template <typename EndsOnItsWord>
bool stops_better(int cost, int than, EndsOnItsWord endsOnItsWord)
{
    return cost < than || (cost == than && endsOnItsWord());
}

// An alignment of a stop reads it better than another reading (or the rows)
// costing `cost` (stops_better).
bool stops_better(const Realigned &realigned, int cost);

// Whether a reading of the stop may end with the last typed word on its own
// passage word: the word is one of the passage words, the start of one cut
// off by the stop, or the last of the parts a passage word joins by hyphens
// typed apart; or the last typed words place the typist (a pinned stop),
// whatever that word is. Only such a reading is weighed against rows that
// reach the passage's end, or with the correct row before the stop's
// stretch.
bool may_end_on_its_word(StretchWords &words, const StopReading &stop);

// Whether the last stretch's alignment may add a typed word: rows that run
// to the passage's end say the typist reached it, and so does a word added
// there, so a stop earlier keeps every typed word on a passage word ("...one
// one" for "...one by one" left out "by"); where the typist stopped before
// the end (`stopped`), words may be added.
Adding adding_to_the_last_stretch(bool stopped);

// The stretch aligned again (`realigned`) against its rows, costing `cost`,
// where the stop is not in question: taken where it reads cheaper, or as
// cheap with more words typed right than the rows' (`typedRight()`, asked
// only on a tie). The stop stays where it was (`keepsTheStop`: a stretch
// that holds the last typed word leaves as many passage words after it).
template <typename TypedRight>
StopChoice choose_in_place(const Realigned &realigned, int cost, bool keepsTheStop, TypedRight typedRight)
{
    if (!keepsTheStop)
        return StopChoice::Kept;
    if (realigned.cost != cost)
        return realigned.cost < cost ? StopChoice::InPlace : StopChoice::Kept;
    return realigned.matched > typedRight() ? StopChoice::InPlace : StopChoice::Kept;
}

// The stop's stretch aligned to the stop (`realigned`) against its rows,
// which leave `unreached` passage words after the last typed word and cost
// `cost`: a stop moved that reads it better.
StopChoice choose_stop_moved(const Realigned &realigned, std::size_t unreached, int cost);

// Whether the stop's stretch is aligned again with the correct row before
// it: the typist may have stopped on that row, the typed words after it
// added, where the stop is read (`stopRead`: the typist stopped in the
// stretch, or its rows reach the passage's end), a row stands before it
// (`from` > 0) and the stretch's own alignment (`own`) leaves the last typed
// word off its passage word.
bool tries_the_row_before(bool stopRead, std::size_t from, const Realigned &own);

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
// (`realigned`, aligned below the rows' cost) against the rows as they
// stand: taken where the stop moves earlier and some typed word stands on
// its own passage word there.
StopChoice choose_last_stretch(const Realigned &realigned);

template <typename NoneAdded>
StopChoice choose_short_of_the_end(const Realigned &stop, NoneAdded noneAdded)
{
    if (stop.unreached == 0 || !(stop.endsOnItsWord || stop.stop.pinned))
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
