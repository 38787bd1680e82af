/*
 * Estimates how the error totals would change if each accepted retry mapping cost one substitution
 * instead of a separate omission and addition. compute_comparison takes the production charges as
 * its base, asks the Level-2B projection for mappings, and for each one subtracts what its two
 * rows cost and adds the single replacement. Rows covered by a group count as costing nothing of
 * their own. The log and the text report only read the finished comparison, and both give the
 * production total minus the projected one as the gain.
 */
#include "engine/interpreter/l2b_semantic_scoring.h"

#include "engine/interpreter/mistake_interpreter_l2b_shadow.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/locale_free_numbers.h"
#include "foundation/logging_toggles.h"

#include <cstdio>
#include <locale>
#include <sstream>
#include <unordered_set>

namespace l2b_scoring {

namespace {

constexpr char kFullErrorKeystrokes[] = "full_error_keystrokes";
constexpr char kHalfErrorKeystrokes[] = "half_error_keystrokes";
constexpr char kOmissionErrors[] = "omission_errors";
constexpr char kAdditionErrors[] = "addition_errors";
constexpr char kSubstitutionErrors[] = "substitution_errors";

// How the groups cover one row: `owner` is the index of a group that lists it, or -1, and `tail`
// marks a row lying past the end of a tail group. Either one makes charge_of return zeros for the
// row.
struct RowCoverage
{
    std::int32_t owner = -1;
    bool tail = false;
};

// Every category starts at 0.0, so callers set only the entries they need and the others change
// nothing when the dict is added or subtracted.
ErrorDict empty_error_dict()
{
    return ErrorDict{{kFullErrorKeystrokes, 0.0},    {kHalfErrorKeystrokes, 0.0}, {"spacing_errors", 0.0},
                     {"capitalization_errors", 0.0}, {"spelling_errors", 0.0},    {kSubstitutionErrors, 0.0},
                     {kOmissionErrors, 0.0},         {kAdditionErrors, 0.0}};
}

// Both keys must be present, because at() throws on a missing one. Half errors are stored already
// halved by legacy_row_contribution, so the two entries are simply added.
double dict_total_keystrokes(const ErrorDict &dict)
{
    return dict.at(kFullErrorKeystrokes) + dict.at(kHalfErrorKeystrokes);
}

double value_or_zero(const ErrorDict &dict, const char *key)
{
    const auto found = dict.find(key);
    return found == dict.end() ? 0.0 : found->second;
}

// When several groups list the same row, the last one in the list becomes its owner. Row indices
// outside the alignment are skipped.
std::vector<RowCoverage> build_row_coverage(const AlignmentRows &rows, const LogicalMistakeGroups &groups)
{
    std::vector<RowCoverage> coverage(rows.size());
    for (std::size_t j = 0; j < groups.size(); ++j) {
        const LogicalMistakeGroup &group = groups[j];
        for (const std::int32_t r : group.rows) {
            if (row_in_range(rows, r))
                coverage[static_cast<std::size_t>(r)].owner = static_cast<std::int32_t>(j);
        }
        const std::int32_t last = group.tail ? tail_group_last_row(group) : -1;
        if (last < 0)
            continue;
        // Marking starts after the group's last row and runs to the end of the alignment: with 10
        // rows and a last row of 7, rows 8 and 9 are marked.
        for (std::int32_t r = last + 1; static_cast<std::size_t>(r) < rows.size(); ++r)
            coverage[static_cast<std::size_t>(r)].tail = true;
    }
    return coverage;
}

// The row's charge under the older scheme, where a word costs its byte length
// plus one, of the kind the scoring policy charged the row (`charged`): a
// passage word past the stop, like a row charged nothing, costs nothing.
ErrorDict legacy_row_contribution(std::int32_t row_index, const AlignmentRows &rows, RowKind charged)
{
    ErrorDict charge = empty_error_dict();
    const AlignmentRow &row = rows[static_cast<std::size_t>(row_index)];
    const std::string &reference = std::get<0>(row);
    const std::string &typed = std::get<1>(row);
    // The reference word sets the cost whenever there is one. Reference "cat" typed as "cart"
    // gives 3 + 1 = 4, or 2 as a half error; a row with only "cart" typed gives 5. Sizes are
    // bytes, so a character encoded in several bytes counts several times.
    const double x = static_cast<double>(reference.empty() ? typed.size() : reference.size()) + 1.0;
    switch (charged) {
    case RowKind::Omission:
        charge[kFullErrorKeystrokes] = x;
        charge[kOmissionErrors] = 1.0;
        break;
    case RowKind::None:
    case RowKind::Substitution:
        charge[kFullErrorKeystrokes] = x;
        charge[kSubstitutionErrors] = 1.0;
        break;
    case RowKind::Spacing:
        charge[kHalfErrorKeystrokes] = x / 2.0;
        charge["spacing_errors"] = 1.0;
        break;
    case RowKind::Capitalization:
        charge[kHalfErrorKeystrokes] = x / 2.0;
        charge["capitalization_errors"] = 1.0;
        break;
    case RowKind::Spelling:
        charge[kHalfErrorKeystrokes] = x / 2.0;
        charge["spelling_errors"] = 1.0;
        break;
    case RowKind::Addition:
        charge[kFullErrorKeystrokes] = x;
        charge[kAdditionErrors] = 1.0;
        break;
    default:
        break;
    }
    return charge;
}

// Both flags are tested for each line, so log_comparison may be called directly and prints nothing
// while either is off.
void write_line(const std::string &line)
{
    if (!level2b_semantic_scoring_enabled() || !level2b_shadow_log_enabled())
        return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

SemanticScoringComparison compute_comparison(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                             EvaluationLanguage language)
{
    SemanticScoringComparison comparison;
    const std::vector<RowCharge> charges = ScoringPolicy::charge_rows(rows, groups, language);
    comparison.production_errors = ScoringPolicy::errors_of(charges);
    // Starting as a copy makes both early returns below report a difference of zero.
    comparison.semantic_errors = comparison.production_errors;
    if (!level2b_semantic_scoring_enabled())
        return comparison;

    // Only rows of the groups the filter keeps are passed to the projection as owned. Rows held by
    // a group it drops stay open to a mapping, although build_row_coverage further down still sees
    // the full list.
    const LogicalMistakeGroups prior = l2b_shadow::filter_prior_l2_groups(groups);
    std::unordered_set<std::int32_t> prior_rows;
    for (const LogicalMistakeGroup &group : prior)
        prior_rows.insert(group.rows.begin(), group.rows.end());
    const l2b_shadow::ProjectionSummary summary =
        l2b_shadow::build_projection_summary(rows, prior_rows, prior, language);

    // Recorded before the check for accepted mappings, so preserved additions are reported even
    // when nothing is projected.
    for (const l2b_shadow::PreservedAdditionRef &preserved : summary.preserved) {
        comparison.preserved_addition_words.push_back(preserved.typed_word);
        ++comparison.preserved_additions;
    }
    if (summary.accepted.empty())
        return comparison;

    const std::vector<RowCoverage> coverage = build_row_coverage(rows, groups);
    auto charge_of = [&](std::int32_t row) {
        if (!row_in_range(rows, row))
            return empty_error_dict();
        const RowCoverage &cover = coverage[static_cast<std::size_t>(row)];
        // A row covered by a group is treated as having no charge of its own to take back.
        if (cover.owner >= 0 || cover.tail)
            return empty_error_dict();
        // `charges` is indexed by row, so it must hold one entry for each row, in the same order.
        return legacy_row_contribution(row, rows, charges[static_cast<std::size_t>(row)].kind);
    };

    // Worked example with both rows uncovered: "house" left out costs 6 and "hose" added costs 5.
    // The mapping takes off 11 full-error keystrokes, one omission and one addition, then puts
    // back 6 and one substitution, a net gain of 5 keystrokes.
    ErrorDict running = comparison.production_errors;
    for (const l2b_shadow::AcceptedRetryMapping &mapping : summary.accepted) {
        const ErrorDict omission_charge = charge_of(mapping.omit_row);
        const ErrorDict addition_charge = charge_of(mapping.add_row);
        ErrorDict replacement = empty_error_dict();
        // The replacement stays at zero unless both rows exist and each supplies its word. It is
        // priced by the reference word alone, as a substitution is in legacy_row_contribution.
        if (row_in_range(rows, mapping.omit_row) && row_in_range(rows, mapping.add_row)) {
            const std::string &reference = std::get<0>(rows[static_cast<std::size_t>(mapping.omit_row)]);
            const std::string &typed = std::get<1>(rows[static_cast<std::size_t>(mapping.add_row)]);
            if (!reference.empty() && !typed.empty()) {
                replacement[kFullErrorKeystrokes] = static_cast<double>(reference.size()) + 1.0;
                replacement[kSubstitutionErrors] = 1.0;
            }
        }
        // Counts only mappings whose omission row was really charged as an omission; a covered row
        // or one of another kind does not count. substitutions_projected, by contrast, rises for
        // every accepted mapping.
        if (value_or_zero(omission_charge, kOmissionErrors) > 0.0)
            ++comparison.omissions_prevented;
        for (const auto &entry : omission_charge)
            running[entry.first] -= entry.second;
        for (const auto &entry : addition_charge)
            running[entry.first] -= entry.second;
        for (const auto &entry : replacement)
            running[entry.first] += entry.second;
        comparison.best_retry_lines.push_back(mapping.typed_word + " -> " + mapping.reference_word);
        ++comparison.substitutions_projected;
    }
    comparison.semantic_errors = running;
    return comparison;
}

void log_comparison(const SemanticScoringComparison &comparison)
{
    const ErrorDict &production = comparison.production_errors;
    const ErrorDict &semantic = comparison.semantic_errors;
    const double p = dict_total_keystrokes(production);
    const double s = dict_total_keystrokes(semantic);

    write_line("[L2B] scoring_comparison production_total=" + engine_text::format_fixed6(p) +
               " semantic_total=" + engine_text::format_fixed6(s) +
               " substitutions_projected=" + std::to_string(comparison.substitutions_projected) +
               " omissions_prevented=" + std::to_string(comparison.omissions_prevented) +
               " preserved_additions=" + std::to_string(comparison.preserved_additions));
    // The prefix has to end with "omissions=", since the first number is appended directly to it.
    auto counts = [](const char *prefix, const ErrorDict &dict) {
        return std::string(prefix) + engine_text::format_fixed6(value_or_zero(dict, kOmissionErrors)) +
               " additions=" + engine_text::format_fixed6(value_or_zero(dict, kAdditionErrors)) +
               " substitutions=" + engine_text::format_fixed6(value_or_zero(dict, kSubstitutionErrors));
    };
    write_line(counts("[L2B] scoring_production omissions=", production));
    write_line(counts("[L2B] scoring_semantic omissions=", semantic));
    for (const std::string &line : comparison.best_retry_lines)
        write_line("[L2B] BEST_RETRY: " + line);
    if (!comparison.preserved_addition_words.empty()) {
        std::string line = "[L2B] PRESERVED_ADDITIONS:";
        for (const std::string &word : comparison.preserved_addition_words)
            line += " " + word;
        write_line(line);
    }
    // Positive when the projection is cheaper than production, negative when it costs more.
    write_line("[L2B] prevented_double_penalty_keystrokes=" + engine_text::format_fixed6(p - s));
}

// Tests no flag and writes nowhere itself. Unlike the log, it prints the headings of the retry and
// preserved sections even when their lists are empty.
std::string format_scoring_report(const SemanticScoringComparison &comparison)
{
    std::ostringstream out;
    // The classic locale keeps digit grouping out of the integer counts, whatever the global
    // locale is.
    out.imbue(std::locale::classic());
    out << "[L2B] semantic_scoring_report\n";
    out << "substitutions_projected=" << comparison.substitutions_projected << '\n';
    out << "omissions_prevented=" << comparison.omissions_prevented << '\n';
    out << "preserved_addition_count=" << comparison.preserved_additions << '\n';
    out << "scoring_production_fair:\n";
    for (const auto &entry : comparison.production_errors)
        out << "  " << entry.first << '=' << engine_text::format_default(entry.second) << '\n';
    out << "scoring_semantic_projection:\n";
    for (const auto &entry : comparison.semantic_errors)
        out << "  " << entry.first << '=' << engine_text::format_default(entry.second) << '\n';
    out << "best_retry_substitutions:\n";
    for (const std::string &line : comparison.best_retry_lines)
        out << "  " << line << '\n';
    out << "preserved_retry_additions:\n";
    for (const std::string &word : comparison.preserved_addition_words)
        out << "  " << word << '\n';
    out << "retry_fairness_improvement_keystrokes="
        << engine_text::format_default(dict_total_keystrokes(comparison.production_errors) -
                                       dict_total_keystrokes(comparison.semantic_errors))
        << '\n';
    return out.str();
}

void emit_debug_if_enabled(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                           EvaluationLanguage language)
{
    // compute_comparison charges all rows before it looks at this flag, so leaving here saves that
    // work when semantic scoring is off.
    if (!level2b_semantic_scoring_enabled())
        return;
    const SemanticScoringComparison comparison = compute_comparison(rows, groups, language);
    if (level2b_shadow_log_enabled())
        log_comparison(comparison);
}

} // namespace l2b_scoring
