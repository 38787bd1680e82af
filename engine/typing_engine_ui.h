#pragma once

#include "engine/display/resolved_display.h"
#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/records/result_dict.h"
#include "engine/text/evaluation_language.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

// Every figure of one evaluation: the 48 entries of the result dictionary and
// "canonical_last_typed_row".
using ResultMetricsHash = QHash<QString, QVariant>;

struct TypingEvaluationResult
{
    ResultMetricsHash metrics;
    QList<QVariant> rows; // one AlignmentRowMap per final row, in row order
    int canonical_last_typed_row = -1;
    // The fair path: the name of the stop's rule that laid the rows that
    // hold the last typed word ("none": the rows as aligned); the plain
    // path reads no stop and leaves it empty.
    std::string stop_rule;
    // And the name of the choice that took those rows ("kept": the rows as
    // aligned).
    std::string stop_choice;
};

// The engine's entry after a test: reference and typed text (canonical, words
// joined by single spaces, UTF-8) and the minutes give the result hash, the
// row maps and the last typed row. A typed word too long to align is cut
// first and scored as one wrong word (cut_overlong_typed_words); every figure
// is taken from the cut text. Texts that alignment_input_refusal refuses
// (too long to align within the engine's bounds) throw std::length_error with
// its sentence before they are aligned (its window the one aligned), which
// callers show as the reason.
// The language of the passage tells the fair path's same-word tests which
// bytes are punctuation (in Hindi typed in Kruti Dev , ; ' " ? . ) : are
// letters), and that Hindi is judged by the Devanagari letters it reads as
// (the same letters in other keys are the same word, a slip is counted in
// letters); the plain path does not read it.
class TypingEngineUI
{
public:
    TypingEngineUI() = delete;

    static TypingEvaluationResult evaluate(const std::string &reference, const std::string &givenTyped,
                                           double minutes, EvaluationLanguage language);
};

ResultMetricsHash dict_to_variant_hash(const ResultDict &dict);
// Given the rows as charged (one per row), each map also carries its row's
// charged etype and typed word.
QList<QVariant> alignment_to_variant_list(const AlignmentRows &rows,
                                          const std::vector<ResolvedRowDisplay> &displays,
                                          const AlignmentRows *chargedRows = nullptr);
