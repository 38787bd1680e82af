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
    return "kept";
}

bool stops_better(const Realigned &realigned, int cost)
{
    return realigned.cost < cost || (realigned.cost == cost && realigned.endsOnItsWord);
}

StopChoice choose_stop_moved(const Realigned &realigned, std::size_t unreached, int cost)
{
    return realigned.unreached != unreached && stops_better(realigned, cost) ? StopChoice::ReadsBetter
                                                                            : StopChoice::Kept;
}

StopChoice choose_with_row_before(const Realigned &withRowBefore, const Realigned &own)
{
    if (withRowBefore.rows.empty())
        return StopChoice::Kept;
    if (withRowBefore.stop.pinned && !own.stop.pinned && !own.rows.empty())
        return StopChoice::RowBeforePins;
    return own.rows.empty() || stops_better(withRowBefore, own.cost) ? StopChoice::ReadsBetter
                                                                     : StopChoice::Kept;
}

StopChoice choose_last_stretch(const Realigned &realigned, int cost)
{
    return realigned.unreached > 0 && realigned.matched > 0 && realigned.cost < cost ? StopChoice::EarlierForLess
                                                                                   : StopChoice::Kept;
}

} // namespace stretch_alignment
