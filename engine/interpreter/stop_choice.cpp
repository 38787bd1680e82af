/*
 * Weighs one alignment of a stretch against another, or against the cost of the rows it would
 * replace, and names the outcome as a StopChoice. The choose functions first rule out alignments
 * that cannot count, then compare costs through stops_better; Kept leaves things as they were. The
 * small predicates tell the passes whether a stop is in question and what may be tried.
 */
#include "engine/interpreter/stop_choice.h"

namespace stretch_alignment {

const char *stop_choice_name(StopChoice choice)
{
    switch (choice) {
    case StopChoice::Kept:
        return "kept";
    case StopChoice::InPlace:
        return "in_place";
    case StopChoice::RowBeforePins:
        return "row_before_pins";
    case StopChoice::ReadsBetter:
        return "reads_better";
    case StopChoice::NoWordAdded:
        return "no_word_added";
    case StopChoice::TieBroken:
        return "tie_broken";
    case StopChoice::Cheaper:
        return "cheaper";
    case StopChoice::MovesACrossedRow:
        return "moves_a_crossed_row";
    case StopChoice::PastThePinnedStop:
        return "past_the_pinned_stop";
    case StopChoice::EarlierForLess:
        return "earlier_for_less";
    }
    // Reached only by a value with no case above, so an enumerator added without one would be
    // named kept.
    return "kept";
}

bool stops_better(const Realigned &realigned, int cost)
{
    return stops_better(realigned.cost, cost, [&realigned] { return realigned.endsOnItsWord; });
}

bool stopped_before_the_end(std::size_t unreached, bool passageContinues)
{
    return unreached > 0 || passageContinues;
}

bool keeps_the_stop(bool holdsTheStop, std::size_t unreached, std::size_t unreachedBefore)
{
    return !holdsTheStop || unreached == unreachedBefore;
}

bool may_end_on_its_word(StretchWords &words, const StopReading &stop)
{
    return stop.pinned || words.last_stands_somewhere(kExact | kCutOff | kHyphenPart);
}

Adding adding_to_the_last_stretch(bool stopped)
{
    return stopped ? Adding::Allowed : Adding::NoWordAdded;
}

bool tries_the_row_before(bool stopRead, std::size_t from, const Realigned &own)
{
    return stopRead && from > 0 && !own.endsOnItsWord;
}

StopChoice choose_stop_moved(const Realigned &realigned, std::size_t unreached, int cost)
{
    // An equal unreached count means the stop has not moved: 3 against 3 gives Kept, however cheap
    // the alignment.
    return realigned.unreached != unreached && stops_better(realigned, cost) ? StopChoice::ReadsBetter
                                                                            : StopChoice::Kept;
}

StopChoice choose_with_row_before(const Realigned &withRowBefore, const Realigned &own)
{
    if (withRowBefore.rows.empty())
        return StopChoice::Kept;
    // A pin outranks cost, so the row before wins here even when dearer. Where own has no rows,
    // the last return takes the row before at any cost.
    if (withRowBefore.stop.pinned && !own.stop.pinned && !own.rows.empty())
        return StopChoice::RowBeforePins;
    return own.rows.empty() || stops_better(withRowBefore, own.cost) ? StopChoice::ReadsBetter
                                                                     : StopChoice::Kept;
}

StopChoice choose_last_stretch(const Realigned &realigned, int cost)
{
    if (realigned.unreached == 0 || realigned.matched == 0)
        return StopChoice::Kept;
    // A tie keeps the rows: cost 4 against 4 is Kept, 3 against 4 moves the stop.
    return stops_better(realigned.cost, cost, kNoTieBroken) ? StopChoice::EarlierForLess : StopChoice::Kept;
}

} // namespace stretch_alignment
