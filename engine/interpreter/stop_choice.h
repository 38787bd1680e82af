#pragma once

#include "engine/interpreter/stretch_alignment.h"

#include <cstddef>
#include <cstdint>

// Which reading of the stop a pass of the stretch re-alignment takes. The
// stop is read by the rules of stop_reading; each pass aligns its rows to
// that reading, and whether its alignment replaces the rows it had is
// decided here, by named choices (StopChoice) on one comparison
// (stops_better), so that every pass weighs a stop alike; so are whether
// the typist stopped before the passage's end and whether an alignment
// keeps the stop where it was.
namespace stretch_alignment {

// A reading costing `cost` reads the stop better than one costing `than`:
// cheaper, or as cheap where the tie is broken its way (`tieBroken()`, asked
// only on a tie): with the last typed word on its own passage word, or for
// a stop not in question more words typed right. An alignment ends where
// the typing reads so, and every choice below takes a reading so.
template <typename TieBroken>
bool stops_better(int cost, int than, TieBroken tieBroken)
{
    return cost < than || (cost == than && tieBroken());
}

// A tie broken no way: only a cheaper reading stops better.
inline constexpr auto kNoTieBroken = [] { return false; };

// An alignment of a stop reads it better than another reading (or the rows)
// costing `cost`: cheaper, or as cheap with the last typed word on its own
// passage word.
bool stops_better(const Realigned &realigned, int cost);

// The typist stopped before the passage's end: passage words lie after the
// last typed word (`unreached`), or the passage goes on past the rows
// (`passageContinues`: the alignment's window cut it).
bool stopped_before_the_end(std::size_t unreached, bool passageContinues);

// An alignment of a stretch keeps the stop where its rows had it: the
// stretch holds no last typed word (`holdsTheStop` false), or its alignment
// leaves as many passage words after that word (`unreached`) as its rows
// (`unreachedBefore`).
bool keeps_the_stop(bool holdsTheStop, std::size_t unreached, std::size_t unreachedBefore);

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
// where the stop is not in question (`keepsTheStop`, keeps_the_stop): taken
// where it reads better (stops_better), a tie broken by more words typed
// right than the rows' (`typedRight()`, asked only on a tie).
template <typename TypedRight>
StopChoice choose_in_place(const Realigned &realigned, int cost, bool keepsTheStop, TypedRight typedRight)
{
    if (!keepsTheStop)
        return StopChoice::Kept;
    return stops_better(realigned.cost, cost, [&] { return realigned.matched > typedRight(); })
               ? StopChoice::InPlace
               : StopChoice::Kept;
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
// (`realigned`) against the rows as they stand, costing `cost`: taken where
// the stop moves earlier for less and some typed word stands on its own
// passage word there.
StopChoice choose_last_stretch(const Realigned &realigned, int cost);

template <typename NoneAdded>
StopChoice choose_short_of_the_end(const Realigned &stop, NoneAdded noneAdded)
{
    if (stop.unreached == 0 || !(stop.endsOnItsWord || stop.stop.pinned))
        return StopChoice::Kept;
    if (stop.added == 0)
        return StopChoice::NoWordAdded;
    // Keeping every typed word on a passage word costs as much at least;
    // dearer, it comes back past its bound, unreachable. As cheap, a reading
    // that reaches the end with the last typed word on its own passage word
    // says the typist got there; one that stops short as well, or lays the
    // last word on another, does not.
    const Realigned reachingTheEnd = noneAdded(stop.cost + 1);
    if (!stops_better(stop.cost, reachingTheEnd.cost,
                      [&] { return reachingTheEnd.unreached > 0 || !reachingTheEnd.endsOnItsWord; }))
        return StopChoice::Kept;
    return stop.cost < reachingTheEnd.cost ? StopChoice::Cheaper : StopChoice::TieBroken;
}

template <typename MovesACrossedRow>
StopChoice choose_across_correct_runs(const Realigned &realigned, int cost, bool pastThePinnedStop,
                                      MovesACrossedRow movesACrossedRow)
{
    if (realigned.matched == 0 || !stops_better(realigned.cost, cost, kNoTieBroken))
        return StopChoice::Kept;
    if (pastThePinnedStop)
        return StopChoice::PastThePinnedStop;
    return movesACrossedRow() ? StopChoice::MovesACrossedRow : StopChoice::Kept;
}

} // namespace stretch_alignment
