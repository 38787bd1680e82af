#pragma once

#include "engine/interpreter/interpreter_working_state.h"

// The structural, pair and fallback passes of the mistake interpreter. Each
// reads the interpreter's rows, skips owned rows as its rule says, appends
// groups with level 0 and claims their rows. Only the alignment shift pass
// rewrites rows (spacing ghosts become "correct").
namespace interpreter_passes {

// Marks the rows that follow a run of at least three omission rows.
void mark_rows_after_long_omission_runs(InterpreterWorkingState &state);

// Type 13: a label ghost, or a spacing row between equal words.
// The alignment can pay for one extra or one missing word with a second
// mistake beside it: "the foundation foundation" aligned as an added "the"
// and "the" typed "foundation". Where a differing pair's reference word was
// typed, exactly, on the extra row beside it (or its typed word is the
// reference word of the missing row beside it), re-pairs the two rows so
// that word is correct and only the extra or missing word remains. Typing
// order and passage order are kept; no group is made.
void run_local_realignment_pass(InterpreterWorkingState &state);

void run_semantic_ghost_pass(InterpreterWorkingState &state);

// Type 3: a spacing row after a long omission run whose neighbourhood reads
// the same on both sides.
void run_spacing_equivalence_pass(InterpreterWorkingState &state);

// Type 1: a stretch between two equal rows where the alignment slipped: it
// holds an omission or an addition, and its reference and typed words read
// the same once compacted.
void run_alignment_shift_pass(InterpreterWorkingState &state);

// Type 5: an omission and an addition side by side, the typed word missing
// the reference word's first character.
void run_dropped_first_char_pass(InterpreterWorkingState &state);

// Two neighbouring words typed in swapped order ("more far" for "far more"),
// the moved word exactly: two crossed substitution rows, or a word left out
// and typed right after its neighbour (omission, typed pair, addition, or the
// mirror; a misspelt neighbour keeps its own charge).
// One half mistake (a word transposition group); the words stay where typed.
// A moved word typed with a half slip ("far more" typed "mroe far") is still
// a transposition; the group names the slip, charged once on its own.
void run_word_transposition_pass(InterpreterWorkingState &state);

// A pair that differs only in the marks at its words' edges, one of them a
// Devanagari danda or double danda, or only in the hyphens that join a word's
// parts (engine_text::hyphen_slip: "day to day" or "daytoday" for
// "day-to-day", "day-to-day" for "day to day"), which the scoring policy
// would charge in full: one half mistake (an edge punctuation group), as a
// missing comma is, and as a word of two parts typed so costs.
void run_edge_punctuation_pass(InterpreterWorkingState &state);

// Type 4, weight 0.5: an omission and an addition side by side that differ by
// two swapped neighbouring letters. Type 4 groups (this pass, the join/split
// pass and the fallback) claim their pair so that no later pass regroups it;
// the scoring policy still charges their two rows one by one, so the weight
// only records how the pair was recognised.
void run_adjacent_transposition_pass(InterpreterWorkingState &state);

// Type 4, weight 0.5: an omission and an addition side by side that read the
// same once spaces and zero-width joiners are dropped.
void detect_hindi_join_split(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                             EvaluationLanguage language);

// Type 4, weight 1: any other omission and addition side by side.
void run_fallback_pair_pass(InterpreterWorkingState &state);

} // namespace interpreter_passes
