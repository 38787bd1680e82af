#include "engine/interpreter/tail_realignment.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/tail_group_guard.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/scoring_policy.h"

#include <unordered_set>
#include <vector>

using namespace interpreter_words;

namespace {

constexpr double kClearlyBetter = 0.000001;

bool is_strong_anchor(const AlignmentRows &rows, std::int32_t i, EvaluationLanguage language)
{
    if (!row_is_correct_anchor(rows, i))
        return false;
    const std::string compact =
        engine_text::interpreter_compact_form(row_reference(rows[static_cast<std::size_t>(i)]), language);
    return !is_weak_hindi_anchor(compact) && utf8_codepoints(compact).size() > 2;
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

    // 5. The passage word the last typed word fits best: the first of the
    // least penalty (the tiers the scoring policy charges).
    if (reference_entries.empty())
        return;
    std::size_t best = 0;
    double bestPenalty = local_tail_pair_penalty(reference_entries[0].word, w, language);
    for (std::size_t j = 1; j < reference_entries.size(); ++j) {
        const double penalty = local_tail_pair_penalty(reference_entries[j].word, w, language);
        if (penalty < bestPenalty) {
            best = j;
            bestPenalty = penalty;
        }
    }
    const std::int32_t e = reference_entries[best].row;

    // 6. Only a clearly better fit than the alignment's own pairing counts.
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
    // a later copy (it lands on itself, above) leaves out every passage word
    // from row b up to e, a full mistake each: it moves only when that costs
    // no more, one word left out.
    if (e > b && row_types_previous_word_again(rows, b) && passage_words_in(rows, b, e) > 1)
        return;

    // 7. The realigned stretch, anchor row included.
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
