#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/records/row_kind.h"

#include <string>
#include <utility>
#include <vector>

// Where the charge a row carries comes from.
enum class RowChargeSource {
    Row,               // the row itself: its etype, or its word pair
    GroupPair,         // a logical mistake group, charged once as the word pair that stands for it
    WordTransposition, // the one half of two words typed in swapped order
    TranspositionSlip, // the slip of a word the transposition moved
    EdgePunctuation,   // a closing mark left out or changed, or a word's hyphens
};

// How the evaluation charges one row (ScoringPolicy::charge_rows): the one
// answer that the error counters, the display and the word-counting methods
// read, so that they agree with one another. A group's charge is carried by
// one of its rows; its other rows carry none.
struct RowCharge
{
    // What the row is charged as: Correct when it carries no charge; a half
    // for Spacing, Capitalization and Spelling, a full error for
    // Substitution, Omission and Addition (ScoringPolicy::tier_for_tag).
    RowKind kind = RowKind::Correct;
    RowChargeSource source = RowChargeSource::Row;
    // The words the charge stands for where they are not the row's own: a
    // group's word pair, the passage word a moved word's slip stands for
    // (without a closing mark the swap moved away) and its typed form, a
    // transposition's passage words and typed words in text order.
    std::string reference;
    std::string typed;
    // Charges that found no row of their own to show on (two charged groups
    // over the same rows; beside the half of its joins, the part typed
    // otherwise of a word typed as its parts): counted and shown with the
    // row's own, never lost.
    std::vector<RowKind> also;
    // False for a row the typist never reached: after the last typed word,
    // or after the end of a tail group.
    bool reached = true;
    // The row belongs to a word transposition, which counts one mistaken
    // word: this row's (its added word, else its first typed word; never the
    // misspelt word, a mistake of its own).
    bool transposition = false;
    bool transposed_word = false;
};

// A word transposition whose moved word was typed with a slip: anchor2 holds
// the passage word, anchor3 its typed form; the slip is charged on its own.
bool transposition_has_slip(const AlignmentRows &rows, const LogicalMistakeGroup &group);
// The passage word and the typed form of that slip. When the swap carried the
// phrase's closing mark to the other word ("next week." typed "waek next."),
// the passage word is taken without the mark: the mark was not misspelt.
std::pair<std::string, std::string> transposition_slip_pair(const AlignmentRows &rows,
                                                            const LogicalMistakeGroup &group);

// The kinds charged by the word pair a row holds, not by its etype: "quick"
// typed "quikc" on a substitution row is a half spelling slip.
bool kind_charged_by_pair(RowKind kind);

// The rows with each etype replaced by what the row is charged as, for the
// methods that count words or mistaken rows: a charged row reads its
// charge's kind (a skipped passage word an omission, without the typed word
// its row may still show, which counts where it was moved); a row that
// carries no charge reads "correct" where it shows a typed word and
// "not_typed" where it does not (neither typed here nor missed), or
// "unreached" where the typist never reached it; a transposition counts one
// mistaken word: its transposed word reads "substitution_error", its other
// typed words "correct", and a passage word typed elsewhere "not_typed".
AlignmentRows rows_as_charged(const AlignmentRows &rows, const std::vector<RowCharge> &charges);
