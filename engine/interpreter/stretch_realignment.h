#pragma once

#include "engine/records/alignment_row.h"
#include "engine/text/evaluation_language.h"

#include <string>

// The word alignment weighs its choices by bytes and knows two things an
// examiner does not: it charges every passage word after the typist stopped
// as left out, so near a stop it lays the last typed words over later passage
// words ("with a new mobile phone." typed and stopped there: five mistakes),
// and it has no step for one passage word typed as two ("riv ers" for
// "rivers", "all weather" for "all-weather"), so such a word is spread over
// its neighbours.
//
// Each stretch of rows between two runs of three correct rows (the last one
// running to the end of the rows; a lone correct row may be a short word
// matched by chance, and two short ones, "in the", a later copy of words the
// typist typed twice) is aligned again by what the examiner charges: a word
// left out, added or typed wrong costs a full mistake, a pair the scoring
// policy grades as a half costs a half, two neighbours typed in swapped
// order a half, one passage word typed as two or several typed as one costs
// what the policy grades the joined pair when only a space (or a hyphen for
// it) was slipped, and when the typist stopped before the end the passage
// words after the last typed word cost nothing. Of two alignments that cost
// the same, the one that finds more words typed right is the examiner's:
// "31 2025. Owners Owners" for "31 March 2025. Owners" is March left out and
// Owners added around a right 2025., not two words typed wrong, and a run of
// words typed twice is as many words added. Where the typist stopped is read
// apart (below); otherwise a stretch takes the new rows when they cost less,
// or as much with more words typed right. Any other reading (a word typed
// again later) stays for the interpreter, which knows better than a sum of
// rows what it costs.
//
// Of two readings of the stop that cost the same, the one where the last
// typed word stands on its own passage word wins (the stop's stretch is
// aligned again with the correct row before it for that): a word typed twice
// at the stop is that word added, as it is further on, not the next passage
// word typed wrong nor a word left out before a later copy of it. Rows that
// reach the passage's end may so read a stop short of it, but with words
// added only where that stop is cheaper than keeping every typed word on a
// passage word, or as cheap where that reading does not end on the last
// typed word's own passage word at the end.
//
// Then the last typed words, with the passage words left out before them
// (back to two correct rows), are aligned again with the end open: a typist
// who stops where the last typed words stand again later in the passage was
// matched to that later copy, every word between charged as left out.
//
// The rows keep their contract: text order, every passage word and every
// typed word once; rows after the last typed word are "unreached". The number
// of rows may change (a word typed as two takes one row, an added word one
// more), so this runs before the interpreter, whose rows never change in
// number. Word pairs are graded in the language of the passage.
//
// `passageContinues`: the rows end before the passage does (the alignment
// worked in a window that cut it), so the typist stopped before its end even
// when no row is left unreached. `stopRule`, when given, is set to the name
// of the stop's rule (stretch_alignment::stop_rule_name) of the reading whose
// rows hold the last typed word, "none" where the rows as aligned stay or a
// reading without an open end laid them; `stopChoice`, when given, to the
// name of the choice that took those rows (stretch_alignment::StopChoice),
// "kept" where the rows as aligned stay.
AlignmentRows realign_word_stretches(const AlignmentRows &rows, EvaluationLanguage language,
                                     bool passageContinues = false, std::string *stopRule = nullptr,
                                     std::string *stopChoice = nullptr);
