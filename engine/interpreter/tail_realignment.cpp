#include "engine/interpreter/tail_realignment.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/tail_group_guard.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/scoring_policy.h"

#include <cmath>
#include <unordered_set>
#include <vector>

using namespace interpreter_words;

namespace {

constexpr double kUnreachableCost = 5e17;
constexpr double kTie = 1e-9;
constexpr double kClearlyBetter = 0.000001;

enum class FitMove { None, Match, SkipTyped, SkipReference };

bool is_strong_anchor(const AlignmentRows &rows, std::int32_t i, EvaluationLanguage language)
{
    if (!row_is_correct_anchor(rows, i))
        return false;
    const std::string compact =
        engine_text::interpreter_compact_form(row_reference(rows[static_cast<std::size_t>(i)]), language);
    return !is_weak_hindi_anchor(compact) && utf8_codepoints(compact).size() > 2;
}

struct Candidate
{
    std::size_t entry = 0; // index into the reference entries
    double penalty = 0.0;
    double cost = 0.0;
    std::int32_t distance = 0;
};

// Compares by penalty, cost, entry index and distance to the last typed row;
// only a strictly better candidate wins.
bool is_better(const Candidate &candidate, const Candidate &best)
{
    if (std::fabs(candidate.penalty - best.penalty) > kTie)
        return candidate.penalty < best.penalty;
    if (std::fabs(candidate.cost - best.cost) > kTie)
        return candidate.cost < best.cost;
    if (candidate.entry != best.entry)
        return candidate.entry < best.entry;
    return candidate.distance < best.distance;
}

// Passage words in rows [from, to).
int passage_words_in(const AlignmentRows &rows, std::int32_t from, std::int32_t to)
{
    int count = 0;
    for (std::int32_t i = from; i < to; ++i)
        count += row_reference(rows[static_cast<std::size_t>(i)]).empty() ? 0 : 1;
    return count;
}

} // namespace

bool is_weak_hindi_anchor(const std::string &compact_word)
{
    static const std::unordered_set<std::string> kWeakHindiAnchors = {
        "\u092E\u0947\u0902", // में
        "\u0938\u0947",       // से
        "\u0915\u094B",       // को
        "\u092A\u0930",       // पर
        "\u0915\u0947",       // के
        "\u0915\u0940",       // की
        "\u0915\u093E",       // का
        "\u0939\u0948",       // है
        "\u0939\u0948\u0902", // हैं
        "\u0914\u0930",       // और
        "\u092F\u0939",       // यह
        "\u0935\u0939",       // वह
        "\u0932\u093F\u090F", // लिए
        "\u0915\u0930",       // कर
    };
    return kWeakHindiAnchors.count(compact_word) != 0;
}

double local_tail_pair_penalty(const std::string &reference, const std::string &typed,
                               EvaluationLanguage language)
{
    if (reference.empty() || typed.empty())
        return 1.0;
    if (is_strict_incomplete_prefix(typed, reference, language))
        return 0.5;
    return ScoringPolicy::half_mistakes(ScoringPolicy::classify_pair(reference, typed, language)) / 2.0;
}

void detect_multi_omission_tail_realign(const AlignmentRows &rows, LogicalMistakeGroups &groups,
                                        OwnedRows &owned, EvaluationLanguage language)
{
    const std::int32_t n = static_cast<std::int32_t>(rows.size());
    auto row = [&](std::int32_t i) -> const AlignmentRow & { return rows[static_cast<std::size_t>(i)]; };

    // 1. The last typed row.
    const std::int32_t b = last_typed_row(rows);
    if (b < 0 || owned.count(b) != 0)
        return;
    const std::string &w = row_typed(row(b));

    // 2. The strong anchor below it.
    std::int32_t k = -1;
    for (std::int32_t i = b - 1; i >= 0; --i) {
        if (is_strong_anchor(rows, i, language)) {
            k = i;
            break;
        }
    }
    if (k < 0)
        return;
    const std::int32_t s = k + 1;
    if (s > b)
        return;

    // 3. The stretch after the anchor.
    std::vector<TailTypedClusterEntry> typed_entries;
    std::int32_t omissions = 0;
    std::int32_t additions = 0;
    for (std::int32_t i = s; i <= b; ++i) {
        const AlignmentRow &r = row(i);
        if (!row_typed(r).empty())
            typed_entries.push_back({i, row_typed(r)});
        if (row_kind(r) == RowKind::Omission && !row_reference(r).empty() && row_typed(r).empty())
            ++omissions;
        if (row_kind(r) == RowKind::Addition && row_reference(r).empty() && !row_typed(r).empty())
            ++additions;
    }

    // 4. The reference words the last typed word may belong to.
    const std::size_t limit = static_cast<std::size_t>(omissions + additions) + typed_entries.size() + 3;
    std::vector<TailTypedClusterEntry> reference_entries;
    for (std::int32_t i = s; i < n && reference_entries.size() < limit; ++i) {
        if (!row_reference(row(i)).empty())
            reference_entries.push_back({i, row_reference(row(i))});
    }

    // 5. Only the last typed word is fitted.
    const std::vector<TailTypedClusterEntry> cluster = {typed_entries.back()};
    if (reference_entries.empty())
        return;

    // 6. Edit table of the cluster against the reference entries.
    const std::size_t rowsInTable = cluster.size() + 1;
    const std::size_t columns = reference_entries.size() + 1;
    std::vector<std::vector<double>> d(rowsInTable, std::vector<double>(columns, 0.0));
    std::vector<std::vector<FitMove>> move(rowsInTable, std::vector<FitMove>(columns, FitMove::None));
    for (std::size_t j = 1; j < columns; ++j) {
        d[0][j] = static_cast<double>(j);
        move[0][j] = FitMove::SkipReference;
    }
    for (std::size_t i = 1; i < rowsInTable; ++i) {
        d[i][0] = static_cast<double>(i);
        move[i][0] = FitMove::SkipTyped;
    }
    for (std::size_t i = 1; i < rowsInTable; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            const double match =
                local_tail_pair_penalty(reference_entries[j - 1].word, cluster[i - 1].word, language) +
                d[i - 1][j - 1];
            const double skip_typed = d[i - 1][j] + 1.0;
            const double skip_reference = d[i][j - 1] + 1.0;
            double m = match;
            FitMove m_move = FitMove::Match;
            if (skip_typed < match) {
                m = skip_typed;
                m_move = FitMove::SkipTyped;
            }
            if (skip_reference < m) {
                d[i][j] = skip_reference;
                move[i][j] = FitMove::SkipReference;
            } else {
                d[i][j] = m;
                move[i][j] = m_move;
            }
        }
    }

    // 7. The best realigned reference entry.
    if (reference_entries.size() < cluster.size())
        return;
    const std::size_t last = cluster.size();
    bool have_best = false;
    Candidate best;
    for (std::size_t j = cluster.size(); j < columns; ++j) {
        if (!(d[last][j] < kUnreachableCost))
            continue;
        // Follow the moves back; the entry matched to the last cluster word
        // (the only one) is the candidate.
        std::size_t ci = last;
        std::size_t cj = j;
        bool found = false;
        std::size_t matched = 0;
        while (ci > 0 || cj > 0) {
            const FitMove mv = move[ci][cj];
            if (mv == FitMove::Match) {
                if (!found && ci == last) {
                    matched = cj - 1;
                    found = true;
                }
                --ci;
                --cj;
            } else if (mv == FitMove::SkipTyped) {
                --ci;
            } else if (mv == FitMove::SkipReference) {
                --cj;
            } else {
                break;
            }
        }
        if (!found)
            continue;
        Candidate candidate;
        candidate.entry = matched;
        candidate.penalty = local_tail_pair_penalty(reference_entries[matched].word, w, language);
        candidate.cost = d[last][j];
        candidate.distance = std::abs(reference_entries[matched].row - b);
        if (!have_best || is_better(candidate, best)) {
            best = candidate;
            have_best = true;
        }
    }
    if (!have_best)
        return;
    const std::int32_t e = reference_entries[best.entry].row;

    // 8. Only a clearly better fit than the alignment's own pairing counts.
    if (e == b)
        return;
    if (!(local_tail_pair_penalty(row_reference(row(e)), w, language) + kClearlyBetter <
          local_tail_pair_penalty(row_reference(row(b)), w, language)))
        return;
    // A move forward leaves out the passage words it passes: only a lone
    // last word moves so, and only onto itself. A slip of a word further on
    // is no sign of a jump: "is" typed after "...in the" and a line left out
    // is the "is" of "and is staffed" (a word added where the stop reads it),
    // not "in" typed wrong past "three thousand", nor is "The" typed for
    // "then" past "had until". A word cut off by the stop in the word of its
    // own row ("a" for "and" before "and at a cost") was being typed there,
    // and words typed before the last stand where they were typed (a last
    // word laid over a later word, past them, would split the typist's run).
    if (e > b &&
        (typed_entries.size() > 1 || is_strict_incomplete_prefix(w, row_reference(row(b)), language) ||
         ScoringPolicy::classify_pair(row_reference(row(e)), w, language) !=
             ScoringPolicy::PairPenaltyTier::NoPenalty))
        return;
    // A last word that the typist typed twice (the correct row before it
    // holds it too) is one word added, a full mistake. Moving it forward onto
    // a later copy leaves out every passage word from row b up to e, a full
    // mistake each: it moves only when that costs no more (one word left out,
    // and the word lands on itself).
    if (e > b && row_types_previous_word_again(rows, b)) {
        const int passed = passage_words_in(rows, b, e);
        const bool landsOnItself = ScoringPolicy::classify_pair(row_reference(row(e)), w, language) ==
                                   ScoringPolicy::PairPenaltyTier::NoPenalty;
        if (passed > 1 || (passed == 1 && !landsOnItself))
            return;
    }

    // 9. The realigned stretch, anchor row included.
    std::vector<std::int32_t> members;
    for (std::int32_t i = k; i <= b; ++i)
        members.push_back(i);
    LogicalMistakeGroup group =
        make_interpreter_group(MistakeGroupType::RealignedTail, std::move(members), 1.0, true, k, e, b);
    // Moving the last word must not erase another typed word (one on the
    // meant row, or typed after it): the typist did not stop there.
    if (tail_group_erases_typed_word(rows, group))
        return;
    append_group_unless_conflict(groups, owned, std::move(group));
}
