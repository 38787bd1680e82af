#include "engine/interpreter/stretch_realignment.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/typing_token_utils.h"
#include "engine/text/word_forms.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Costs in half mistakes.
constexpr int kFull = 2;
constexpr int kHalf = 1;
constexpr int kMaxMergeWords = 5; // as many passage words as the alignment joins into one
// Cells one stretch's alignment may work out, and the drift from the
// diagonal allowed to a stretch that would need more (drift_allowed).
constexpr std::size_t kMaxCells = 1024;
constexpr std::size_t kBandDrift = 1;
// A stretch whose whole table has no more cells is aligned whole.
constexpr std::size_t kWholeTableCells = 4096;
// A stretch whose table has more cells keeps its rows, as does one whose
// passage and typed bytes multiply past kMaxBytePairs (every pair compared
// costs the product of its byte lengths).
constexpr std::size_t kMaxTableCells = 40000;
constexpr std::size_t kMaxBytePairs = 4000000;
constexpr std::size_t kAnyDrift = std::numeric_limits<std::size_t>::max();
constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;

enum class Step : std::uint8_t { None, Pair, Swap, Merge, Split, Omit, Add };

struct Cell
{
    int cost = kUnreachable;
    // Typed words on their own passage word along the path: of two paths
    // that cost the same, the one finding more words typed right reads as
    // the examiner does ("31 2025. Owners Owners" for "31 March 2025. Owners"
    // is March left out and Owners added around a right 2025., not two words
    // typed wrong).
    std::uint32_t right = 0;
    Step step = Step::None;
    std::uint8_t merged = 0; // passage words of a merge
};

// Whether a path costing `cost` with `right` words typed right is better than
// `cell`'s.
bool cheaper(int cost, std::uint32_t right, const Cell &cell)
{
    return cost < cell.cost || (cost == cell.cost && right > cell.right);
}

int pair_cost(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    if (reference == typed)
        return 0;
    const ScoringPolicy::PairPenaltyTier tier = ScoringPolicy::classify_pair(reference, typed, language);
    if (tier == ScoringPolicy::PairPenaltyTier::NoPenalty)
        return 0;
    return ScoringPolicy::is_half_penalty_tier(tier) ? kHalf : kFull;
}

std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

struct LazyForm
{
    bool known = false;
    std::string form;
};

// The words of one stretch and what the cells of its alignment ask of them,
// each worked out once: the cost of a distinct word pair, the compact length
// of a word, a run of passage words or two typed words joined.
class StretchWords
{
public:
    StretchWords(const std::vector<std::string> &reference, const std::vector<std::string> &typed,
                 EvaluationLanguage language)
        : m_reference(reference), m_typed(typed), m_language(language), m_referenceId(reference.size()),
          m_typedId(typed.size()), m_referenceSlot(reference.size()), m_typedSlot(typed.size()),
          m_compactBefore(reference.size() + 1, 0), m_typedCompact(typed.size()),
          m_merged(reference.size() * kMaxMergeWords), m_split(typed.size()),
          m_referenceForm(reference.size()), m_typedForm(typed.size()),
          m_mergedForm(reference.size() * kMaxMergeWords), m_splitForm(typed.size())
    {
        std::unordered_map<std::string, std::uint32_t> ids;
        std::unordered_map<std::uint32_t, std::uint32_t> referenceSlots;
        std::unordered_map<std::uint32_t, std::uint32_t> typedSlots;
        const auto slot = [](std::unordered_map<std::uint32_t, std::uint32_t> &slots, std::uint32_t id) {
            return slots.emplace(id, static_cast<std::uint32_t>(slots.size())).first->second;
        };
        for (std::size_t i = 0; i < reference.size(); ++i) {
            m_referenceId[i] =
                ids.emplace(reference[i], static_cast<std::uint32_t>(ids.size())).first->second;
            m_referenceSlot[i] = slot(referenceSlots, m_referenceId[i]);
            m_compactBefore[i + 1] = m_compactBefore[i] + engine_text::compact_form_size(reference[i]);
        }
        for (std::size_t j = 0; j < typed.size(); ++j) {
            m_typedId[j] = ids.emplace(typed[j], static_cast<std::uint32_t>(ids.size())).first->second;
            m_typedSlot[j] = slot(typedSlots, m_typedId[j]);
            m_typedCompact[j] = engine_text::compact_form_size(typed[j]);
        }
        m_typedSlots = typedSlots.size();
        m_pairCost.assign(referenceSlots.size() * m_typedSlots, -1);
    }

    const std::vector<std::string> &reference() const { return m_reference; }
    const std::vector<std::string> &typed() const { return m_typed; }
    EvaluationLanguage language() const { return m_language; }

    // Passage word i and typed word j (from 0) are the same bytes.
    bool same(std::size_t i, std::size_t j) const { return m_referenceId[i] == m_typedId[j]; }
    bool same_passage_words(std::size_t a, std::size_t b) const
    {
        return m_referenceId[a] == m_referenceId[b];
    }

    int pair_cost(std::size_t i, std::size_t j)
    {
        if (same(i, j))
            return 0;
        std::int8_t &cost = m_pairCost[m_referenceSlot[i] * m_typedSlots + m_typedSlot[j]];
        if (cost < 0)
            cost = static_cast<std::int8_t>(::pair_cost(m_reference[i], m_typed[j], m_language));
        return cost;
    }

    // The passage words [end - count, end) joined by spaces.
    const std::string &merged(std::size_t end, std::size_t count)
    {
        std::string &joined = m_merged[(end - 1) * kMaxMergeWords + count - 1];
        if (joined.empty())
            joined = typing_join_words_utf8(m_reference, end - count, end);
        return joined;
    }

    // Typed words j - 1 and j joined by a space.
    const std::string &split(std::size_t j)
    {
        std::string &joined = m_split[j];
        if (joined.empty())
            joined = m_typed[j - 1] + ' ' + m_typed[j];
        return joined;
    }

    // One passage word typed as two, or several as one: the words read the
    // same but for the spaces (the policy's spacing kind), or a hyphen stands
    // where a space belongs ("all weather" for "all-weather"). Any other
    // difference is not a slip of the space bar, and a join may not hide it.

    // Typed word j is the passage words [end - count, end) with a space slipped.
    bool merge_slips(std::size_t end, std::size_t count, std::size_t j)
    {
        const std::string &typed = m_typed[j];
        if (m_compactBefore[end] - m_compactBefore[end - count] == m_typedCompact[j] &&
            form(&m_mergedForm[(end - 1) * kMaxMergeWords + count - 1], merged(end, count)) ==
                form(&m_typedForm[j], typed) &&
            spacing_kind(merged(end, count), typed))
            return true;
        return count == 2 && typed.size() > m_reference[end - 2].size() + m_reference[end - 1].size() &&
               engine_text::hyphen_for_space(merged(end, count), typed, m_language);
    }

    // Typed words j - 1 and j are passage word i with a space slipped.
    bool split_slips(std::size_t i, std::size_t j)
    {
        const std::string &reference = m_reference[i];
        if (m_typedCompact[j - 1] + m_typedCompact[j] == m_compactBefore[i + 1] - m_compactBefore[i] &&
            form(&m_splitForm[j], split(j)) == form(&m_referenceForm[i], reference) &&
            spacing_kind(split(j), reference))
            return true;
        return reference.size() > m_typed[j - 1].size() + m_typed[j].size() &&
               engine_text::hyphen_for_space(split(j), reference, m_language);
    }

    // Some typed word is some passage words with a space slipped, or some two
    // typed words one passage word, where an alignment at most `maxDrift`
    // words from the diagonal can take it (in its cell (passage words, typed
    // words) so far).
    bool any_join(std::size_t maxDrift)
    {
        const auto typedRange = [&](std::size_t i, std::size_t *first, std::size_t *last) {
            *first = maxDrift == kAnyDrift || i <= maxDrift ? 0 : i - maxDrift;
            *last = maxDrift == kAnyDrift ? m_typed.size() : std::min(m_typed.size(), i + maxDrift);
        };
        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t end = 2; end <= m_reference.size(); ++end) {
            typedRange(end, &first, &last);
            for (std::size_t count = 2; count <= std::min<std::size_t>(end, kMaxMergeWords); ++count) {
                for (std::size_t j = std::max<std::size_t>(first, 1); j <= last; ++j) {
                    if (merge_slips(end, count, j - 1))
                        return true;
                }
            }
        }
        for (std::size_t i = 1; i <= m_reference.size(); ++i) {
            typedRange(i, &first, &last);
            for (std::size_t j = std::max<std::size_t>(first, 2); j <= last; ++j) {
                if (split_slips(i - 1, j - 1))
                    return true;
            }
        }
        return false;
    }

private:
    const std::vector<std::string> &m_reference;
    const std::vector<std::string> &m_typed;
    EvaluationLanguage m_language;
    std::vector<std::uint32_t> m_referenceId; // equal words, equal ids, on both sides
    std::vector<std::uint32_t> m_typedId;
    std::vector<std::uint32_t> m_referenceSlot; // distinct passage words, from 0
    std::vector<std::uint32_t> m_typedSlot;     // distinct typed words, from 0
    std::size_t m_typedSlots = 0;
    std::vector<std::int8_t> m_pairCost; // by slots; -1 until asked
    // Compact bytes (compact_form_size) of the passage words before i, and of
    // each typed word: a pair of the spacing kind has equal counts, cheap to
    // check first; the space between joined words is dropped too, so a run of
    // words keeps the sum of its words' counts.
    std::vector<std::size_t> m_compactBefore;
    std::vector<std::size_t> m_typedCompact;
    std::vector<std::string> m_merged; // by (end - 1, count - 1); empty until asked
    std::vector<std::string> m_split;  // by j; empty until asked
    // The policy's spacing forms (a pair of the spacing kind has equal ones)
    // of the words and joins above, each worked out when first compared.
    std::vector<LazyForm> m_referenceForm;
    std::vector<LazyForm> m_typedForm;
    std::vector<LazyForm> m_mergedForm;
    std::vector<LazyForm> m_splitForm;

    const std::string &form(LazyForm *lazy, const std::string &word)
    {
        if (!lazy->known) {
            lazy->form = ScoringPolicy::spacing_form(word, m_language);
            lazy->known = true;
        }
        return lazy->form;
    }

    bool spacing_kind(const std::string &spaced, const std::string &joined) const
    {
        return ScoringPolicy::get_tag_from_pair(spaced, joined, m_language) ==
               ScoringPolicy::ErrorTag::Spacing;
    }
};

// What the rows of [from, to) cost as they stand; a passage word after the
// last typed word costs nothing, but for the first `reached` passage words of
// the rows, which the typist reached (passage_reached). The sum stops once it
// passes `cap`.
int stretch_cost(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                 std::size_t reached, EvaluationLanguage language, int cap)
{
    int cost = 0;
    std::size_t passageWords = 0;
    for (std::size_t r = from; r < to && cost <= cap; ++r) {
        const std::string &reference = std::get<0>(rows[r]);
        const std::string &typed = std::get<1>(rows[r]);
        const bool reachedRow = !reference.empty() && passageWords < reached;
        if (reachedRow)
            passageWords += words_of(reference).size();
        if (!reference.empty() && !typed.empty())
            cost += pair_cost(reference, typed, language);
        else if (!typed.empty())
            cost += kFull;
        else if (!reference.empty() &&
                 (!is_past_the_stop(static_cast<std::int32_t>(r), lastTyped) || reachedRow))
            cost += kFull;
    }
    return cost;
}

struct Realigned
{
    int cost = kUnreachable;
    AlignmentRows rows;
    std::size_t unreached = 0;  // passage words after the last typed word
    std::size_t matched = 0;    // typed words on their own passage word
    std::size_t added = 0;      // typed words on no passage word
    bool endsOnItsWord = false; // the last typed word stands on its own passage word
};

// Whether an alignment of a stop reads it better than another reading (or
// the rows) costing `cost`: cheaper, or as cheap with the last typed word on
// its own passage word (a word typed twice at the stop is that word added).
bool stops_better(const Realigned &realigned, int cost)
{
    return realigned.cost < cost || (realigned.cost == cost && realigned.endsOnItsWord);
}

// Typed words that stand together on the passage's own words, as many as
// make the typist going on there (the alignment too takes three exact pairs
// for being back in step).
constexpr std::size_t kGoingOn = 3;

// The passage words a stop must leave behind it: up to the place where the
// last run of kGoingOn typed words stands in the passage (the last of them
// may be cut off by the stop). Passage words before it that no typed word
// stands on were left out, not unreached: a stretch skipped shortly before
// the stop costs what it costs mid-passage, however cheaply the words typed
// after it would read laid over its first words as typed wrong. Where the run
// stands at several places, one the three typed words before it stand before
// too is the typist's going on; of places alike, the nearest to where the
// typist was, as many passage words on as words were typed, the later on a
// tie (a run typed twice stands at its first copy, just behind, so a stop
// there stays open to it; "Reserve Bank of" typed after "the first of"
// stands in "under the Reserve Bank of", not in the passage's opening
// words). 0 when no run stands.
std::size_t passage_reached(StretchWords &words)
{
    const std::vector<std::string> &reference = words.reference();
    const std::vector<std::string> &typed = words.typed();
    const std::size_t n = reference.size();
    const std::size_t m = typed.size();
    if (m < kGoingOn || n < kGoingOn)
        return 0;
    // The run stands at q, its last word cut off by the stop where it is the
    // typing's last (`cutOff`) or whole.
    const auto stands = [&](std::size_t q, std::size_t j, bool cutOff) {
        for (std::size_t k = 0; k < kGoingOn; ++k) {
            if (words.same(q + k, j + k))
                continue;
            if (cutOff && j + k + 1 == m &&
                interpreter_words::is_strict_incomplete_prefix(typed[j + k], reference[q + k],
                                                               words.language()))
                continue;
            return false;
        }
        return true;
    };
    for (std::size_t j = m - kGoingOn + 1; j-- > 0;) {
        std::size_t reached = 0;
        bool longest = false; // the typed words before the run stand before the place too
        std::size_t nearest = 0;
        // A run that stands whole somewhere is read whole: "and the State"
        // stands in "and the State tax", not as cut off in "and the States".
        bool whole = false;
        for (std::size_t q = 0; q + kGoingOn <= n && !whole; ++q)
            whole = stands(q, j, false);
        for (std::size_t q = 0; q + kGoingOn <= n; ++q) {
            if (!stands(q, j, !whole))
                continue;
            std::size_t before = 0;
            while (before < kGoingOn && before < j && before < q &&
                   words.same(q - before - 1, j - before - 1))
                ++before;
            const bool continues = before == kGoingOn;
            const std::size_t distance = q > j ? q - j : j - q;
            if (reached == 0 || (continues && !longest) || (continues == longest && distance <= nearest)) {
                reached = q + kGoingOn;
                longest = continues;
                nearest = distance;
            }
        }
        if (reached > 0)
            return reached;
    }
    return 0;
}

// The cheapest alignment of the passage words with the typed words; with
// `openEnd` the passage words after the last typed word are free, but for
// those the typist reached (passage_reached); with
// `noneAdded` every typed word stands on a passage word (no word added).
// Only an alignment cheaper than `bound` is of use to the caller: a cell that
// costs as much is never left, so the work follows the cheap cells alone,
// and when nothing cheaper exists no rows come back (cost kUnreachable).
// The cells below the bound, and so the alignment chosen, are those of the
// whole table; with `maxDrift` (drift_allowed), of the cells that many words
// from the diagonal at most.
Realigned align_stretch(StretchWords &words, bool openEnd, bool noneAdded, int bound, std::size_t maxDrift)
{
    const std::vector<std::string> &reference = words.reference();
    const std::vector<std::string> &typed = words.typed();
    const EvaluationLanguage language = words.language();
    const std::size_t n = reference.size();
    const std::size_t m = typed.size();
    const std::size_t columns = m + 1;
    std::vector<Cell> table((n + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> Cell & { return table[i * columns + j]; };
    const auto from = [&](std::size_t i, std::size_t j) { return at(i, j).cost; };
    at(0, 0).cost = 0;

    // The best path into cell (i, j), `withOmit` false: of those whose last
    // step types a word.
    const auto best_into = [&](std::size_t i, std::size_t j, bool withOmit) {
        // The candidates in the order that breaks a tie: a pair before a
        // swap or a join, these before a word left out or added; a later one
        // is taken only when strictly cheaper. The cheap ones are known
        // first, so that a join or a pair that cannot win (it starts dearer
        // than one of them) is never worked out.
        const int omit = withOmit && i > 0 ? from(i - 1, j) + kFull : kUnreachable;
        const int add = !noneAdded && j > 0 ? from(i, j - 1) + kFull : kUnreachable;
        // Two neighbouring words typed in swapped order: one half, which the
        // interpreter charges when it finds the crossed rows.
        const int swap = i > 1 && j > 1 && !words.same_passage_words(i - 2, i - 1) &&
                                 words.same(i - 2, j - 1) && words.same(i - 1, j - 2)
                             ? from(i - 2, j - 2) + kHalf
                             : kUnreachable;
        int least = std::min({omit, add, swap});

        Cell best;
        const auto consider = [&best, &least](int cost, std::uint32_t right, Step step,
                                              std::uint8_t merged = 0) {
            least = std::min(least, cost);
            if (cheaper(cost, right, best)) {
                best.cost = cost;
                best.right = right;
                best.step = step;
                best.merged = merged;
            }
        };
        const auto rightAt = [&](std::size_t a, std::size_t b) { return at(a, b).right; };
        if (swap < kUnreachable)
            consider(swap, rightAt(i - 2, j - 2), Step::Swap);
        if (j > 0) {
            for (std::size_t k = 2; k <= std::min<std::size_t>(i, kMaxMergeWords); ++k) {
                const int start = from(i - k, j - 1);
                if (start > least || start > best.cost || !words.merge_slips(i, k, j - 1))
                    continue;
                consider(start + pair_cost(words.merged(i, k), typed[j - 1], language), rightAt(i - k, j - 1),
                         Step::Merge, static_cast<std::uint8_t>(k));
            }
        }
        if (i > 0 && j > 1) {
            const int start = from(i - 1, j - 2);
            if (start <= least && start <= best.cost && words.split_slips(i - 1, j - 1))
                consider(start + pair_cost(reference[i - 1], words.split(j - 1), language),
                         rightAt(i - 1, j - 2), Step::Split);
        }
        if (omit < kUnreachable)
            consider(omit, rightAt(i - 1, j), Step::Omit);
        if (add < kUnreachable)
            consider(add, rightAt(i, j - 1), Step::Add);
        // The pair comes first: it is taken unless another is better.
        if (i > 0 && j > 0) {
            const int start = from(i - 1, j - 1);
            if (start < kUnreachable && start <= best.cost) {
                const int cost = start + words.pair_cost(i - 1, j - 1);
                const std::uint32_t right = rightAt(i - 1, j - 1) + (words.same(i - 1, j - 1) ? 1 : 0);
                if (!cheaper(best.cost, best.right, Cell{cost, right})) {
                    best.cost = cost;
                    best.right = right;
                    best.step = Step::Pair;
                    best.merged = 0;
                }
            }
        }
        return best;
    };

    // With an open end, where the typing may stop: the best path into each
    // cell (i, m) whose last step types the last typed word (a word left
    // out after it would be unreached, not left out).
    std::vector<Cell> stops(openEnd ? n + 1 : 0);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t last = maxDrift == kAnyDrift ? m : std::min(m, i + maxDrift);
        for (std::size_t j = std::max<std::size_t>(i == 0 ? 1 : 0, maxDrift < i ? i - maxDrift : 0);
             j <= last; ++j) {
            const Cell best = best_into(i, j, true);
            // A cell as dear as the bound stays unreachable: no path the
            // caller takes goes through it.
            if (best.cost < bound)
                at(i, j) = best;
            if (openEnd && j == m) {
                const Cell typedLast = best.step == Step::Omit ? best_into(i, j, false) : best;
                if (typedLast.cost < bound)
                    stops[i] = typedLast;
            }
        }
    }
    // The cell the alignment ends in: with an open end, its path's last step
    // types the last typed word.
    const auto endCell = [&](std::size_t i) -> const Cell & { return openEnd ? stops[i] : at(i, m); };

    // Where the typing ends in the passage: the cheapest place; on a tie the
    // earliest where the last typed word stands on its own passage word
    // (stops_better), else the last passage word, so a last word typed wrong
    // stays paired with the next passage word. Where the stop is read (an
    // open end), a last word cut off by the stop stands on the word it
    // begins. Two words typed in swapped order at the stop end on their own
    // words too, unless the last of them is the passage word after them:
    // they then stand there in order, the word before them left out
    // ("...भारत छात्र के" for "...भारत के छात्र के").
    const auto endsOnItsWord = [&](std::size_t i) {
        if (i == 0 || m == 0)
            return false;
        if (endCell(i).step == Step::Swap)
            return i == n || !words.same(i, m - 1);
        return endCell(i).step == Step::Pair &&
               (words.same(i - 1, m - 1) || (openEnd && interpreter_words::is_strict_incomplete_prefix(
                                                            typed[m - 1], reference[i - 1], language)));
    };
    std::size_t end = n;
    if (openEnd) {
        // The stop lies where the last typed word does, no earlier than the
        // words the typist reached (passage_reached).
        const std::size_t reached = passage_reached(words);
        for (std::size_t i = n; i-- > reached;) {
            const int cost = endCell(i).cost;
            if (cost < endCell(end).cost || (cost == endCell(end).cost && endsOnItsWord(i)))
                end = i;
        }
    }
    if (endCell(end).cost >= bound)
        return Realigned{};

    Realigned result;
    result.cost = endCell(end).cost;
    result.endsOnItsWord = endsOnItsWord(end);
    result.unreached = n - end;
    AlignmentRows reversed;
    for (std::size_t q = n; q > end; --q)
        reversed.emplace_back(reference[q - 1], std::string(), "unreached");
    std::size_t i = end;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        const Cell &cell = i == end && j == m ? endCell(end) : at(i, j);
        switch (cell.step) {
        case Step::Pair:
            reversed.emplace_back(reference[i - 1], typed[j - 1],
                                  ScoringPolicy::etype_of_pair(reference[i - 1], typed[j - 1], language));
            if (words.same(i - 1, j - 1))
                ++result.matched;
            --i;
            --j;
            break;
        case Step::Swap:
            reversed.emplace_back(reference[i - 1], typed[j - 1],
                                  ScoringPolicy::etype_of_pair(reference[i - 1], typed[j - 1], language));
            reversed.emplace_back(reference[i - 2], typed[j - 2],
                                  ScoringPolicy::etype_of_pair(reference[i - 2], typed[j - 2], language));
            i -= 2;
            j -= 2;
            break;
        case Step::Merge: {
            const std::string &joined = words.merged(i, cell.merged);
            reversed.emplace_back(joined, typed[j - 1],
                                  ScoringPolicy::etype_of_pair(joined, typed[j - 1], language));
            i -= cell.merged;
            --j;
            break;
        }
        case Step::Split: {
            const std::string &joined = words.split(j - 1);
            reversed.emplace_back(reference[i - 1], joined,
                                  ScoringPolicy::etype_of_pair(reference[i - 1], joined, language));
            --i;
            j -= 2;
            break;
        }
        case Step::Omit:
            reversed.emplace_back(reference[i - 1], std::string(), "omission_error");
            --i;
            break;
        case Step::Add:
            reversed.emplace_back(std::string(), typed[j - 1], "addition_error");
            ++result.added;
            --j;
            break;
        case Step::None:
            return Realigned{}; // unreachable: every cell below the bound but (0, 0) has a step
        }
    }
    result.rows.assign(reversed.rbegin(), reversed.rend());
    return result;
}

// A run of `inStep` correct rows bounds a stretch: three, as the alignment
// itself takes three exact pairs for being back in step. A lone one may be a
// short word matched by chance ("dh" typed in "fLFkfrdh" matched to the next
// "dh"), or a word between two swapped ones, and two ("in the", "how much") a
// later copy the alignment laid a run typed twice over; such rows are aligned
// again with their neighbours.
constexpr std::size_t kInStep = 3;
// The last stretch goes back to two correct rows: only the typed run and the
// words left out before it are moved, the rows before stay.
constexpr std::size_t kLastStretchInStep = 2;

bool bounds_stretch(const AlignmentRows &rows, std::size_t q, std::size_t inStep = kInStep)
{
    const auto correct = [&rows](std::size_t r) {
        return r < rows.size() &&
               interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(r));
    };
    if (!correct(q))
        return false;
    std::size_t first = q;
    while (first > 0 && q - first + 1 < inStep && correct(first - 1))
        --first;
    std::size_t last = q;
    while (last - first + 1 < inStep && correct(last + 1))
        ++last;
    return last - first + 1 >= inStep;
}

// How far from its diagonal (passage word i against typed word i) the
// alignment of a stretch of these words, costing `cost` as it stands, may
// stray. Only an alignment cheaper than that cost is of use, and it strays by
// fewer words than the cost has full mistakes (a word left out or added costs
// one), so it lies within a band of the typed words or cost + 1 cells around
// each passage word: a long stretch with few mistakes is aligned whole within
// that narrow band. A long stretch of mistakes (a garbled block) would need
// most of its table: it is aligned within kBandDrift words of its diagonal,
// the typist taken to carry on from where the stretch begins (a garbled run
// up to the stop then lies on the passage words from there, the words after
// it unreached). A small table is aligned whole whatever it costs: a few
// words typed where the typist stopped, against the many passage words after
// them (a run typed twice there, laid over the passage words after it).
std::size_t drift_allowed(std::size_t referenceWords, std::size_t typedWords, int cost)
{
    const std::size_t band = kMaxCells / (referenceWords + 1);
    if (std::min(typedWords, static_cast<std::size_t>(cost)) < band ||
        (referenceWords + 1) * (typedWords + 1) <= kWholeTableCells)
        return kAnyDrift;
    return kBandDrift;
}

// The passage words and the typed words of rows [from, to), and whether a
// stretch of them may be aligned at all.
bool words_of_rows(const AlignmentRows &rows, std::size_t from, std::size_t to,
                   std::vector<std::string> *reference, std::vector<std::string> *typed)
{
    std::size_t referenceBytes = 0;
    std::size_t typedBytes = 0;
    for (std::size_t q = from; q < to; ++q) {
        referenceBytes += std::get<0>(rows[q]).size();
        typedBytes += std::get<1>(rows[q]).size();
        for (std::string &word : words_of(std::get<0>(rows[q])))
            reference->push_back(std::move(word));
        for (std::string &word : words_of(std::get<1>(rows[q])))
            typed->push_back(std::move(word));
    }
    return !reference->empty() && !typed->empty() &&
           (reference->size() + 1) * (typed->size() + 1) <= kMaxTableCells &&
           referenceBytes * typedBytes <= kMaxBytePairs;
}

// Rows [from, to) replaced by `realigned`.
void replace_rows(AlignmentRows *rows, std::size_t from, std::size_t to, const AlignmentRows &realigned)
{
    rows->erase(rows->begin() + static_cast<long>(from), rows->begin() + static_cast<long>(to));
    rows->insert(rows->begin() + static_cast<long>(from), realigned.begin(), realigned.end());
}

// Whether the last typed word is one of the passage words, so that an
// alignment may end with it on its own passage word.
bool may_end_on_its_word(const std::vector<std::string> &reference, const std::vector<std::string> &typed)
{
    return std::find(reference.begin(), reference.end(), typed.back()) != reference.end();
}

// Rows that reach the passage's end say the typist reached it, and so does a
// word added there: realign_last_stretch keeps every typed word on a passage
// word there ("...one one" for "...one by one" left out "by"). Yet "...in the
// the" for "...in the end." stopped short of it, and so did "...use year. of
// water jnd timely" for "...use of water and timely information, its ...
// managed." (one word added and a slip, against the typed words laid over
// the end). A stop with words added is read there as a tie broken
// (stops_better): it costs as much as the best reading with every typed word
// on a passage word, and its last typed word stands on its own passage word
// where that reading's does not; or where it is clearly cheaper, by more than
// kClearMargin: a saving of a word or two stays the typist's reaching the end.
// No rows when the rows as they stand read better.
constexpr int kClearMargin = 2 * kFull;

Realigned stop_short_of_the_end(StretchWords &words, int cost, std::size_t drift)
{
    if (!may_end_on_its_word(words.reference(), words.typed()))
        return Realigned{};
    Realigned realigned = align_stretch(words, true, false, cost + 1, drift);
    if (realigned.unreached == 0 || !realigned.endsOnItsWord)
        return Realigned{};
    // A stop with no word added keeps every typed word on a passage word.
    if (realigned.added == 0)
        return realigned;
    // Past the bound, the reading with no word added comes back unreachable:
    // the stop is then clearly cheaper.
    const Realigned noneAdded = align_stretch(words, true, true, realigned.cost + kClearMargin + 1, drift);
    const bool tieBroken = noneAdded.cost == realigned.cost && !noneAdded.endsOnItsWord;
    if (!tieBroken && noneAdded.cost <= realigned.cost + kClearMargin)
        return Realigned{};
    return realigned;
}

// Passage words after the last typed word of `rows` [from, to).
std::size_t words_after_last_typed(const AlignmentRows &rows, std::size_t from, std::size_t to)
{
    std::size_t words = 0;
    for (std::size_t q = to; q > from && std::get<1>(rows[q - 1]).empty(); --q)
        words += words_of(std::get<0>(rows[q - 1])).size();
    return words;
}

// Whether the alignment of the stretch [from, to), costing `cost` as it
// stands, reads it better where the typist stopped is not in question:
// cheaper, or as cheap with more words typed right. The stop stays where it
// was (the stop's own readings are chosen apart): a stretch that holds the
// last typed word keeps as many passage words after it.
bool reads_better_in_place(const Realigned &realigned, const AlignmentRows &rows, std::size_t from,
                           std::size_t to, std::int32_t lastTyped, int cost)
{
    if (static_cast<std::int32_t>(to) > lastTyped &&
        words_after_last_typed(realigned.rows, 0, realigned.rows.size()) !=
            words_after_last_typed(rows, from, to))
        return false;
    if (realigned.cost != cost)
        return realigned.cost < cost;
    std::size_t typedRight = 0;
    for (std::size_t q = from; q < to; ++q)
        typedRight += interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(q)) ? 1 : 0;
    return realigned.matched > typedRight;
}

// Where a stretch of rows ends: the passage words it leaves unreached, and
// whether the typist stopped in it, or it reaches the passage's end with no
// stop known.
struct StretchEnd
{
    std::size_t unreached = 0;
    bool stopped = false;
    bool atPassageEnd = false;
};

// The rows [from, to) aligned again, or no rows where they read no better
// (reads_better_in_place, or a stop read better). `withRowBefore`: the rows
// start with the correct row before a stretch whose own alignment left the
// last typed word off its passage word; only a stop that puts it there is of
// use.
Realigned realign_stretch(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                          const StretchEnd &end, bool withRowBefore, EvaluationLanguage language)
{
    std::vector<std::string> reference;
    std::vector<std::string> typed;
    if (!words_of_rows(rows, from, to, &reference, &typed) ||
        (withRowBefore && !may_end_on_its_word(reference, typed)))
        return Realigned{};
    StretchWords words(reference, typed, language);
    const std::size_t reached = end.stopped || end.atPassageEnd ? passage_reached(words) : 0;
    // The drift allowed asks the cost only up to the widest band: the cost
    // of a dearer stretch is summed to the end only when it is aligned.
    const int band = static_cast<int>(kMaxCells / (reference.size() + 1));
    int cost = stretch_cost(rows, from, to, lastTyped, reached, language, band);
    const std::size_t drift = drift_allowed(reference.size(), typed.size(), cost);
    // A long run of mistakes (a garbled block, aligned within a narrow band)
    // holds no words typed right to find: it is aligned again only where the
    // typist stopped in it, or for a word typed as two or words as one.
    if (drift == kBandDrift && !end.stopped && !end.atPassageEnd && !words.any_join(drift))
        return Realigned{};
    if (cost > band)
        cost = stretch_cost(rows, from, to, lastTyped, reached, language, kUnreachable);
    // A stop as dear as the rows may still read better (stops_better), and so
    // may a reading as dear that finds more words typed right.
    Realigned realigned = align_stretch(words, end.stopped, false, cost + 1, drift);
    if (end.stopped && realigned.unreached != end.unreached && stops_better(realigned, cost))
        return realigned;
    if (!withRowBefore && reads_better_in_place(realigned, rows, from, to, lastTyped, cost))
        return realigned;
    return end.atPassageEnd ? stop_short_of_the_end(words, cost, drift) : Realigned{};
}

// The typist may stop anywhere, and the last typed words may stand again
// later in the passage: the alignment can lay them over that later copy and
// leave every passage word between as omitted ("The Reserve Bank of" typed
// and stopped, matched to "the Reserve Bank of India Act" further on: 14
// mistakes). Its window may cut the passage a few words after the stop, so
// no passage word need be left unreached to show it. The last run of typed
// rows, with the run of omitted passage words before it and back to the
// last two correct rows ("week next at" typed for "next week at the
// office." and stopped: the swap's lone correct row is no bound), is aligned
// again with the end open: the earliest place where the typed words stand
// costs least. The new rows are taken only when the stop moves earlier, the
// stretch costs less and some typed word stands on its own passage word
// there. When the rows run to the end of the passage, a stop earlier must
// keep every typed word on a passage word: a word added there says the
// typist reached the end (a word left out before a repeated last word).
// Repeated while it helps, since a typed run moved back may meet omitted
// words before it.
bool realign_last_stretch(AlignmentRows *rows, EvaluationLanguage language, bool passageContinues)
{
    const std::int32_t lastTyped = last_typed_row(*rows);
    if (lastTyped < 0)
        return false;
    const std::size_t end = static_cast<std::size_t>(lastTyped) + 1;
    std::size_t typedFrom = end - 1;
    while (typedFrom > 0 && !std::get<1>((*rows)[typedFrom - 1]).empty())
        --typedFrom;
    std::size_t from = typedFrom;
    while (from > 0 && std::get<1>((*rows)[from - 1]).empty() && !std::get<0>((*rows)[from - 1]).empty())
        --from;
    if (from == typedFrom)
        return false;
    while (from > 0 && !bounds_stretch(*rows, from - 1, kLastStretchInStep))
        --from;

    std::vector<std::string> reference;
    std::vector<std::string> typed;
    if (!words_of_rows(*rows, from, end, &reference, &typed))
        return false;
    const bool stopped = passageContinues || end < rows->size();
    StretchWords words(reference, typed, language);
    const int cost =
        stretch_cost(*rows, from, end, lastTyped, passage_reached(words), language, kUnreachable);
    const Realigned realigned =
        align_stretch(words, true, !stopped, cost, drift_allowed(reference.size(), typed.size(), cost));
    if (realigned.unreached == 0 || realigned.matched == 0 || realigned.cost >= cost)
        return false;
    replace_rows(rows, from, end, realigned.rows);
    return true;
}

// Where each correct row of `rows` [from, to) that `counted` takes stands:
// its passage word and its typed word, both counted from `from`.
template <typename Counted>
std::vector<std::pair<std::size_t, std::size_t>> correct_places(const AlignmentRows &rows, std::size_t from,
                                                                std::size_t to, Counted counted)
{
    std::vector<std::pair<std::size_t, std::size_t>> places;
    std::size_t passageWord = 0;
    std::size_t typedWord = 0;
    for (std::size_t q = from; q < to; ++q) {
        if (counted(q) && interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(q)))
            places.emplace_back(passageWord, typedWord);
        passageWord += words_of(std::get<0>(rows[q])).size();
        typedWord += words_of(std::get<1>(rows[q])).size();
    }
    return places;
}

// A run typed twice before the stop may have its second copy laid over a
// later copy of the run's last words, whose correct rows then bound the
// stop's stretch ("...on the twenty-sixth of November, 1949," typed again
// after itself, then "and brought into force on the" and a stop: the copy
// read as words typed wrong up to the later "on the twenty-sixth of", the
// words after it as added). Where the stop is read, correct rows are no
// bound: the stretch up to the last typed word is taken back across each run
// of correct rows before it, with the stretch before that run, while its
// whole table stays within kMaxCells (a few words typed twice and typed on),
// and aligned with the end open. The first reading that costs less than the
// rows, finds some word typed right and moves some crossed correct row off
// its words (rows that stay where they are bounded rightly) is taken; on rows
// that reach the passage's end, only a stop that reads it better there
// (stop_short_of_the_end).
bool realign_stop_across_correct_runs(AlignmentRows *rows, EvaluationLanguage language, bool passageContinues)
{
    const std::int32_t lastTyped = last_typed_row(*rows);
    if (lastTyped < 0)
        return false;
    const std::size_t end = static_cast<std::size_t>(lastTyped) + 1;
    const bool stopped = passageContinues || end < rows->size();
    // Rows with passage words and with typed words from `from` on: each holds
    // one word at least, so their table is no larger than the words'.
    std::size_t referenceRows = 0;
    std::size_t typedRows = 0;
    std::vector<bool> crossed; // by row from the last typed one back: in a run of correct rows crossed
    std::size_t from = end;
    const auto take = [&](bool inRun) {
        --from;
        referenceRows += std::get<0>((*rows)[from]).empty() ? 0 : 1;
        typedRows += std::get<1>((*rows)[from]).empty() ? 0 : 1;
        crossed.push_back(inRun);
        return (referenceRows + 1) * (typedRows + 1) <= kMaxCells;
    };
    const auto bounds = [rows](std::size_t q) { return bounds_stretch(*rows, q); };
    while (from > 0 && !bounds(from - 1)) {
        if (!take(false))
            return false;
    }
    while (from > 0) {
        while (from > 0 && bounds(from - 1)) {
            if (!take(true))
                return false;
        }
        while (from > 0 && !bounds(from - 1)) {
            if (!take(false))
                return false;
        }
        std::vector<std::string> reference;
        std::vector<std::string> typed;
        if (!words_of_rows(*rows, from, end, &reference, &typed) ||
            (reference.size() + 1) * (typed.size() + 1) > kMaxCells)
            return false;
        StretchWords words(reference, typed, language);
        const int cost =
            stretch_cost(*rows, from, end, lastTyped, passage_reached(words), language, kUnreachable);
        const Realigned realigned = stopped ? align_stretch(words, true, false, cost, kAnyDrift)
                                            : stop_short_of_the_end(words, cost, kAnyDrift);
        if (realigned.matched == 0 || realigned.cost >= cost)
            continue;
        const auto kept =
            correct_places(realigned.rows, 0, realigned.rows.size(), [](std::size_t) { return true; });
        const auto bounding =
            correct_places(*rows, from, end, [&](std::size_t q) { return crossed[end - 1 - q]; });
        if (std::includes(kept.begin(), kept.end(), bounding.begin(), bounding.end()))
            continue;
        replace_rows(rows, from, end, realigned.rows);
        return true;
    }
    return false;
}

} // namespace

AlignmentRows realign_word_stretches(const AlignmentRows &rows, EvaluationLanguage language,
                                     bool passageContinues)
{
    const std::int32_t lastTyped = last_typed_row(rows);
    if (lastTyped < 0)
        return rows;

    AlignmentRows out;
    out.reserve(rows.size() + 1);
    const auto bounds = [&rows](std::size_t q) { return bounds_stretch(rows, q); };
    std::size_t r = 0;
    while (r < rows.size()) {
        if (bounds(r)) {
            out.push_back(rows[r]);
            ++r;
            continue;
        }
        std::size_t to = r;
        while (to < rows.size() && !bounds(to))
            ++to;

        // The passage words the alignment left unreached: then, or when the
        // passage goes on after the rows, the typist stopped before its end,
        // in the last stretch.
        std::size_t unreached = 0;
        for (std::size_t q = r; q < to; ++q) {
            if (is_past_the_stop(static_cast<std::int32_t>(q), lastTyped))
                unreached += words_of(std::get<0>(rows[q])).size();
        }
        const bool stopped = unreached > 0 || (passageContinues && to == rows.size());
        const StretchEnd end{unreached, stopped, !stopped && to == rows.size()};
        std::size_t from = r;
        Realigned realigned = realign_stretch(rows, r, to, lastTyped, end, false, language);
        // The typist may have stopped on the correct row before the stop's
        // stretch, the typed words after it added: unless the last typed
        // word already stands on its own passage word, the stretch is aligned
        // again with that row, and taken so where that reads the stop better.
        if ((end.stopped || end.atPassageEnd) && r > 0 && !realigned.endsOnItsWord) {
            Realigned withRowBefore = realign_stretch(rows, r - 1, to, lastTyped, end, true, language);
            if (!withRowBefore.rows.empty() &&
                (realigned.rows.empty() || stops_better(withRowBefore, realigned.cost))) {
                realigned = std::move(withRowBefore);
                from = r - 1;
                out.pop_back();
            }
        }
        if (!realigned.rows.empty())
            out.insert(out.end(), realigned.rows.begin(), realigned.rows.end());
        else
            out.insert(out.end(), rows.begin() + static_cast<long>(from),
                       rows.begin() + static_cast<long>(to));
        r = to;
    }

    realign_stop_across_correct_runs(&out, language, passageContinues);
    while (realign_last_stretch(&out, language, passageContinues)) {
    }

    // Passage words after the last typed word were never reached.
    const std::int32_t newLastTyped = last_typed_row(out);
    for (std::size_t q = static_cast<std::size_t>(newLastTyped) + 1; q < out.size(); ++q) {
        if (!std::get<0>(out[q]).empty()) {
            std::get<1>(out[q]).clear();
            std::get<2>(out[q]) = "unreached";
        }
    }
    return out;
}
