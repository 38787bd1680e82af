#include "engine/fair_path_stages.h"

// Stand-in until the mistake interpreter exists: the rows stay as aligned and
// no logical mistake groups are made.
InterpretedAlignment fair_stage_interpret_mistakes(const AlignmentRows &detailedRows)
{
    return InterpretedAlignment{detailedRows, {}};
}
