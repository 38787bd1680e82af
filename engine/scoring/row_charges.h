#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <string>
#include <utility>
#include <vector>

// How each row is charged once the groups are read: the one answer that every
// reader counting mistakes row by row (the resolved display, scoring methods
// 2 and 3) takes, so that they agree with the charge and with one another.
struct RowCharge
{
    // The row's etype, or "omission_error" for a passage word skipped before
    // the last typed word (the typist left it out; words after the last typed
    // word were never reached).
    std::string etype;
    // The row belongs to a word transposition: one half mistake for all of
    // its rows, shown on its first row; the other rows carry no charge.
    bool transposition = false;
    bool shows_transposition = false;
    // The row holds the word typed out of place: in a count of words it is
    // the transposition's one mistaken word (the group's added word, else its
    // first typed word).
    bool transposed_word = false;
    // The row holds the transposition's misspelt word: the etype its slip is
    // charged as (shown here, once) and the passage word it stands for
    // (without a closing mark the swap moved away). The transposition's half
    // shows on another of its rows.
    std::string slip_etype;
    std::string slip_reference;
};

// A word transposition whose moved word was typed with a slip: anchor2 holds
// the passage word, anchor3 its typed form; the slip is charged on its own.
bool transposition_has_slip(const AlignmentRows &rows, const LogicalMistakeGroup &group);
// The passage word and the typed form of that slip. When the swap carried the
// phrase's closing mark to the other word ("next week." typed "waek next."),
// the passage word is taken without the mark: the mark was not misspelt.
std::pair<std::string, std::string> transposition_slip_pair(const AlignmentRows &rows,
                                                            const LogicalMistakeGroup &group);

// Word pairs are judged in the language of the passage (ScoringPolicy).
std::vector<RowCharge> resolve_row_charges(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                           EvaluationLanguage language);

// Rows of these types are charged by the word pair they hold, not by their
// etype: "quick" typed "quikc" on a substitution row is a half spelling slip.
bool etype_charged_by_pair(const std::string &etype);

// The rows with each etype replaced by the one the row is charged as, for the
// methods that count words or mistaken rows: a skipped passage word is an
// omission; a row charged by its pair takes its pair's kind (a correct pair is
// "correct"); a transposition counts one mistaken word: its transposed word
// reads "substitution_error", its other typed words "correct", and a passage
// word typed elsewhere "not_typed" (neither typed here nor missed).
AlignmentRows rows_as_charged(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                              EvaluationLanguage language);
