#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"

#include <cstdint>

// The presentation clean-up of a tail group (types 10 and 11) moves the last
// typed word onto the reference row it belongs to and clears the stretch the
// alignment smeared behind it. True when it would also overwrite or clear a
// typed word that it does not move: the group then misreads the typing and
// that word would vanish from the result. `moved_too` names a row whose word
// the group places on its first anchor (the jump's word before the last), -1
// for none.
bool tail_group_erases_typed_word(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                  std::int32_t moved_too = -1);

// The converse fault: the clean-up writes a word onto an anchor row while the
// row the typist typed it on keeps it (a correct row is never cleared), so
// the word would show twice and the omission it fills would go uncharged.
// True when any word the group places (the last typed word, and for type 10
// the word before it on `moved_too`) stays on its own row too.
bool tail_group_copies_typed_word(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                  std::int32_t moved_too = -1);
