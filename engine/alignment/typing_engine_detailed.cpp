// Detailed alignment rows and the plain evaluation path of TypingEngineCore.
#include "engine/alignment/typing_engine_core.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/utf8_text.h"

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

// One missing or one extra space shows as two adjacent rows; joins them into
// one row when the pair is such a case.
bool try_join_space_pair(const AlignmentRow &first, const AlignmentRow &second, EvaluationLanguage language,
                         AlignmentRow *joined)
{
    // The four cases differ in which side lost its space and which row holds the whole word.
    // Joining is by exact bytes, so a difference in case or a typo in either part leaves the rows
    // separate.
    const auto &[ref0, typed0, type0] = first;
    const auto &[ref1, typed1, type1] = second;
    (void)type0;
    (void)type1;
    std::string reference;
    std::string typed;
    // Missing space, whole word in the first row: ("to", "today") then ("day", "") becomes ("to
    // day", "today").
    if (ref0 + ref1 == typed0 && typed1.empty()) {
        reference = ref0 + " " + ref1;
        typed = typed0;
    } else if (ref0 + ref1 == typed1 && typed0.empty()) {
        reference = ref0 + " " + ref1;
        typed = typed1;
    } else if (typed0 + typed1 == ref0 && ref1.empty()) {
        // Extra space, the mirror case: ("today", "to") then ("", "day") becomes ("today", "to
        // day").
        reference = ref0;
        typed = typed0 + " " + typed1;
    } else if (typed0 + typed1 == ref1 && ref0.empty()) {
        reference = ref1;
        typed = typed0 + " " + typed1;
    } else {
        return false;
    }
    // The kind must be worked out before the next statement moves both strings away. The output
    // row is written only on success.
    const std::string etype = ScoringPolicy::etype_of_pair(reference, typed, language);
    *joined = AlignmentRow{std::move(reference), std::move(typed), etype};
    return true;
}

std::string single_row_etype(const AlignmentRow &row, EvaluationLanguage language)
{
    const auto &[reference, typed, type] = row;
    // Hindi has no letter case ("gS" and "gs" are two letters): its pairs are
    // named as the scoring policy grades them in Hindi.
    if (language == EvaluationLanguage::Hindi && (type == "correct" || type == "substitution"))
        return ScoringPolicy::etype_of_pair(reference, typed, language);
    // The aligner's "correct" does not promise equal text, so the words are compared again: "The"
    // against "the" becomes a capitalization error.
    if (type == "correct") {
        if (reference == typed)
            return "correct";
        return engine_text::ascii_lower(reference) == engine_text::ascii_lower(typed) ? "capitalization_error"
                                                                                      : "substitution_error";
    }
    // Case is tested before distance, because "The" and "the" are also one byte apart and would
    // otherwise be named a spelling error. The distance itself is case-sensitive: "Cat" against
    // "cut" differs in two bytes and is a substitution error.
    if (type == "substitution") {
        if (engine_text::ascii_lower(reference) == engine_text::ascii_lower(typed))
            return "capitalization_error";
        return TypingEngineCore::_char_diff_impl_cached(reference, typed) == 1 ? "spelling_error"
                                                                               : "substitution_error";
    }
    // The remaining operations go through the policy's tag and back, so they carry the policy's
    // own kind names.
    return ScoringPolicy::error_tag_to_etype(ScoringPolicy::get_tag_from_etype(type));
}

void html_escape_into(const std::string &text, std::string *out)
{
    // One pass over the bytes, so an inserted "&" is not escaped again. Bytes of multi-byte UTF-8
    // letters never equal these ASCII characters and pass through unchanged.
    for (const char c : text) {
        switch (c) {
        case '"':
            *out += "&quot;";
            break;
        case '&':
            *out += "&amp;";
            break;
        case '\'':
            *out += "&#39;";
            break;
        case '<':
            *out += "&lt;";
            break;
        case '>':
            *out += "&gt;";
            break;
        default:
            out->push_back(c);
        }
    }
}

// Only the text is escaped; the colour goes into the attribute as it stands, so callers must pass
// fixed literals.
void append_span(const char *color, const std::string &text, std::string *out)
{
    *out += "<span style='color:";
    *out += color;
    *out += ";'>";
    html_escape_into(text, out);
    *out += "</span>";
}

} // namespace

AlignmentRows TypingEngineCore::get_detailed_alignment()
{
    if (detailed_cache)
        return *detailed_cache;

    const AlignmentRows operations = get_alignment();
    AlignmentRows rows;
    rows.reserve(operations.size());
    size_t i = 0;
    while (i < operations.size()) {
        AlignmentRow joined;
        // Pairs are taken greedily from the left, and a joined pair uses up both rows, so no row
        // can enter two joins.
        if (i + 1 < operations.size() &&
            try_join_space_pair(operations[i], operations[i + 1], language, &joined)) {
            rows.push_back(std::move(joined));
            i += 2;
            continue;
        }
        rows.emplace_back(std::get<0>(operations[i]), std::get<1>(operations[i]),
                          single_row_etype(operations[i], language));
        ++i;
    }

    // Rows after the last typed word were never reached; with nothing typed
    // that is every row.
    for (size_t r = static_cast<size_t>(last_typed_row(rows) + 1); r < rows.size(); ++r) {
        // This must follow the joining: with "today" typed last for "to day", the row for "day"
        // has no typed text and would otherwise be marked unreached.
        std::get<1>(rows[r]).clear();
        std::get<2>(rows[r]) = "unreached";
    }

    detailed_cache = rows;
    return rows;
}

ErrorDict TypingEngineCore::calculate_errors(const std::optional<AlignmentRows> &rows)
{
    // An empty list still counts as given; only nullopt falls back to the detailed rows.
    if (rows)
        return ScoringPolicy::compute_errors(*rows, {}, language);
    return ScoringPolicy::compute_errors(get_detailed_alignment(), {}, language);
}

std::pair<ResultDict, AlignmentRows> TypingEngineCore::compute_result_and_alignment()
{
    if (result_cache && detailed_cache)
        return {*result_cache, *detailed_cache};
    // The counters are made from the same rows that are returned, so the two cannot disagree.
    AlignmentRows rows = get_detailed_alignment();
    result_cache = _build_result_dict(calculate_errors(rows));
    return {*result_cache, std::move(rows)};
}

ResultDict TypingEngineCore::calculate_result()
{
    return compute_result_and_alignment().first;
}

ResultDict TypingEngineCore::_build_result_dict(const ErrorDict &errors) const
{
    return build_result_dict_from_errors(errors, typed, minutes);
}

std::string TypingEngineCore::get_highlighted_result_html()
{
    std::string html = "<div style='font-family:Arial; font-size:16pt; line-height:1.6;'>";
    bool first = true;
    for (const AlignmentRow &row : get_detailed_alignment()) {
        const auto &[reference, typedWord, etype] = row;
        if (!first)
            html.push_back(' ');
        first = false;
        const RowKind kind = row_kind_of_etype(etype);
        if (kind == RowKind::Correct) {
            append_span("#0a8f08", typedWord, &html);
        } else if (kind == RowKind::Unreached) {
            // Tested before the typed text is looked at: unreached rows have none and would
            // otherwise come out red like omitted words.
            append_span("#9e9e9e", reference, &html);
        } else if (!typedWord.empty()) {
            append_span("#d93025", typedWord, &html);
            html += " <span style='color:#0055CC;'>[";
            html_escape_into(reference, &html);
            html += "]</span>";
        } else {
            append_span("#d93025", reference, &html);
        }
    }
    html += "</div>";
    return html;
}
