/*
 * Aligns the committed typed words with the reference words through a dynamic programming table
 * that holds a cost and an op for each cell. word_dp splits and normalises the words, fills the
 * table and keeps it until the texts or the minutes change. backtrack follows the ops from the
 * last cell to (0, 0) and stores the furthest reference word consumed, which get_alignment then
 * needs to place the word still being typed. Raw words decide costs and exact matches, while
 * normalised words decide which cells the diagonal gate opens. Skew baselines are not kept with
 * the table, so skew_baseline_at derives them again from the ops.
 */
#include "engine/alignment/typing_engine_core.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/typing_token_utils.h"
#include "engine/text/whitespace.h"
#include "engine/text/word_forms.h"

#include "engine/alignment/interned_word_pairs.h"
#include "engine/alignment/word_similarity.h"
#include "engine/records/row_kind.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

// Floor for the minutes, which clampMinutes also returns for zero, negative, infinite and NaN
// input.
constexpr double kMinimumMinutes = 0.0001;
constexpr double kStepOverhead = 2.0;        // added to a word's bytes for an omission or addition
constexpr double kSubstitutionPenalty = 1.5; // added to the capped distance of a substitution
constexpr double kMergeCostPerByte = 0.5;    // a missing space costs half the typed word
// Tied to the ops Merge2 to Merge5: mergeOp computes the op from the count, so a larger limit
// needs more enum values as well.
constexpr int kMaxMergeWords = 5;
constexpr int kTailRuleWords = 7; // the last eight reference words keep an exact diagonal
// Furthest distance from the main diagonal at which a single matching pair can open a cell
// whatever the baseline; the short-word rescue stops sooner, at three.
constexpr int kRescueMaxOffset = 5;
constexpr int kShortWordRescueMaxOffset = 3;
constexpr std::size_t kShortWordBytes = 3;
// With baseline 0, offsets up to 3 are open to any pair of words, offsets 4 to 50 need a matching
// triple, and from 51 on only closed cells remain.
constexpr int kGateFreeExcess = 3;
constexpr int kGateMaxExcess = 50;
constexpr std::size_t kTripleLongWordBytes = 4;
// The row being filled plus the five a merge can reach. With one row fewer, a merge of five would
// read the very row being written, since i - 5 and i would share a slot.
constexpr int kBaselineRows = kMaxMergeWords + 1; // rows of skew baselines the fill keeps

// Cost and op code: 9 bytes a cell.
static_assert(sizeof(TypingEngineCore::WordDpOp) == 1, "one byte per cell op");

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Highest raw reference index consumed by each engine's last backtrack. It
// does not steer the DP; only the pending word's placement reads it.
std::mutex g_frontier_mutex;
// Keyed by the engine's address, so an entry must be dropped before another engine at that address
// reads it; the constructor does so through _clear_eval_caches.
std::unordered_map<const TypingEngineCore *, std::int32_t> g_consumed_ref_frontier_by_engine;

void storeFrontier(const TypingEngineCore *engine, std::int32_t frontier)
{
    std::lock_guard<std::mutex> lock(g_frontier_mutex);
    g_consumed_ref_frontier_by_engine[engine] = frontier;
}

// An engine with no entry gives -1, the same value backtrack stores when no typed word was matched
// to a reference word.
std::int32_t loadFrontier(const TypingEngineCore *engine)
{
    std::lock_guard<std::mutex> lock(g_frontier_mutex);
    const auto found = g_consumed_ref_frontier_by_engine.find(engine);
    return found == g_consumed_ref_frontier_by_engine.end() ? -1 : found->second;
}

void eraseFrontier(const TypingEngineCore *engine)
{
    std::lock_guard<std::mutex> lock(g_frontier_mutex);
    g_consumed_ref_frontier_by_engine.erase(engine);
}

// Runs of whitespace count as one separator and leading or trailing whitespace yields nothing, so
// " a  b " gives "a" and "b", and blank text gives an empty list.
std::vector<std::string> split_words_impl(const std::string &text)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        while (pos < size && engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(text[pos])))
            ++pos;
        const std::size_t start = pos;
        while (pos < size && !engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(text[pos])))
            ++pos;
        // Trailing whitespace brings the scan to the end with pos equal to start; without this
        // test an empty word would be added there.
        if (pos > start)
            words.emplace_back(text, start, pos - start);
    }
    return words;
}

// Empty text counts as not ending in whitespace.
bool endsWithAsciiSpace(const std::string &text)
{
    return !text.empty() && engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(text.back()));
}

// The committed words go through the table; the pending one stays out of it, and get_alignment
// attaches it to the finished rows.
struct TypedStreamSplit
{
    std::vector<std::string> committed;
    std::optional<std::string> pending;
};

// The last typed word stays pending while it is still being typed: when the
// text does not end in whitespace, or when it is a strict prefix of the
// expected reference word followed by a space.
TypedStreamSplit split_typed_stream_for_dp(const std::string &typed, const std::vector<std::string> &refWords)
{
    TypedStreamSplit split;
    std::string copy = typed;
    std::replace(copy.begin(), copy.end(), '\n', ' ');
    std::vector<std::string> words = split_words_impl(copy);
    if (words.empty())
        return split;

    // The last typed word is held against the reference word at the same index, without any
    // alignment, so after an added or omitted word it is compared with a neighbour of the word
    // meant.
    const std::size_t k = words.size() - 1;
    bool pending = !endsWithAsciiSpace(copy);
    // With reference "the quick fox", typed "the qui " keeps "qui" pending although a space
    // follows it. The last reference word is excluded by k + 1 < size, so "the quick fo " commits
    // "fo".
    if (!pending && k < refWords.size() && words[k] != refWords[k] && k + 1 < refWords.size())
        pending = engine_text::is_cut_off(engine_text::compact_form(words[k]), engine_text::compact_form(refWords[k]));
    if (pending) {
        split.pending = std::move(words.back());
        words.pop_back();
    }
    split.committed = std::move(words);
    return split;
}

double clampMinutes(double minutes)
{
    // NaN has to be caught here: it never equals itself, so the key comparison in word_dp would
    // fail on every call and the table would be refilled each time.
    if (!std::isfinite(minutes) || minutes <= 0.0)
        return kMinimumMinutes;
    return std::max(minutes, kMinimumMinutes);
}

// Relies on the merge ops being consecutive in the enum: k = 3 gives Merge2 + 1, and
// mergeWordCount turns that back into 3. k must lie between 2 and 5.
TypingEngineCore::WordDpOp mergeOp(int k)
{
    return static_cast<TypingEngineCore::WordDpOp>(static_cast<int>(TypingEngineCore::WordDpOp::Merge2) + k -
                                                   2);
}

// Meaningful for merge ops alone; the callers handle the other ops before they come here.
int mergeWordCount(TypingEngineCore::WordDpOp op)
{
    return static_cast<int>(op) - static_cast<int>(TypingEngineCore::WordDpOp::Merge2) + 2;
}

bool isMerge(TypingEngineCore::WordDpOp op)
{
    return op >= TypingEngineCore::WordDpOp::Merge2 && op <= TypingEngineCore::WordDpOp::Merge5;
}

// The normalised word lists as the gate functions read them on their own.
class NormalisedWords
{
public:
    // Keeps references to both lists, so they must outlive this object and stay unchanged in size
    // while it is used. Positions are not checked against the bounds.
    NormalisedWords(const std::vector<std::string> &ref, const std::vector<std::string> &typed)
        : m_ref(ref), m_typed(typed)
    {
    }
    int refCount() const { return static_cast<int>(m_ref.size()); }
    int typedCount() const { return static_cast<int>(m_typed.size()); }
    std::size_t refLength(int a) const { return ref(a).size(); }
    std::size_t typedLength(int b) const { return typed(b).size(); }
    bool equal(int a, int b) const { return ref(a) == typed(b); }
    bool refWithoutFirstByteIs(int a, int b) const
    {
        // compare throws when the reference word is empty, so the caller must check its length
        // first, as droppedPrefixSkewMatch does with r >= 2.
        return ref(a).compare(1, std::string::npos, typed(b)) == 0;
    }
    bool distanceIsOne(int a, int b) const
    {
        return TypingEngineCore::_char_diff_impl_cached(ref(a), typed(b)) == 1;
    }
    bool fuzzy(int a, int b) const { return TypingEngineCore::_is_fuzzy_match_cached(ref(a), typed(b)); }

private:
    const std::string &ref(int a) const { return m_ref[static_cast<std::size_t>(a)]; }
    const std::string &typed(int b) const { return m_typed[static_cast<std::size_t>(b)]; }

    const std::vector<std::string> &m_ref;
    const std::vector<std::string> &m_typed;
};

// The diagonal gate, written once for the gate functions (over
// NormalisedWords) and for the DP fill (over InternedWordPairs). Cells (i, j)
// are 1-based; the words are read at 0-based positions i - 1 and j - 1.
template <typename Words> class DiagonalGate
{
public:
    explicit DiagonalGate(Words &words) : m_words(words) {}

    // Opens a cell for a word typed without its first byte, such as "ello" for "hello" (lengths 4
    // and 5). Lengths are in bytes, so a word that lost a multi-byte first letter does not match
    // here.
    bool droppedPrefixSkewMatch(int i, int j) const
    {
        const std::size_t r = m_words.refLength(i - 1);
        const std::size_t t = m_words.typedLength(j - 1);
        // T equal to R without its first byte is always at distance 1, so the
        // distance adds nothing to the comparison.
        return r >= 2 && t > 0 && t + 1 == r && m_words.refWithoutFirstByteIs(i - 1, j - 1);
    }

    // Opens a cell near the diagonal for two words at distance exactly one, the shorter at most
    // three bytes long, such as "a" for "an". Equal words are at distance 0 and get no rescue;
    // they depend on the other rules of the gate.
    bool shortWordRescueMatch(int i, int j) const
    {
        if (std::abs(i - j) > kShortWordRescueMaxOffset)
            return false;
        const std::size_t r = m_words.refLength(i - 1);
        const std::size_t t = m_words.typedLength(j - 1);
        if (r >= 2 && t == 0)
            return false;
        if (std::min(r, t) > kShortWordBytes)
            return false;
        // Words whose lengths differ by two or more are never at distance 1.
        if (std::max(r, t) - std::min(r, t) > 1)
            return false;
        return m_words.distanceIsOne(i - 1, j - 1);
    }

    // Takes 0-based starts, and the caller must ensure that three words follow in both lists. At
    // least two pairs must be equal, the third may be fuzzy, and one reference word needs four
    // bytes: "to be or" typed perfectly is refused, because runs of short words recur in many
    // places.
    bool tripleWindowOk(int a, int b) const
    {
        int exact = 0;
        bool hasLongWord = false;
        for (int t = 0; t < 3; ++t) {
            if (m_words.refLength(a + t) >= kTripleLongWordBytes)
                hasLongWord = true;
            if (m_words.equal(a + t, b + t))
                ++exact;
            else if (!m_words.fuzzy(a + t, b + t))
                return false;
        }
        return exact >= 2 && hasLongWord;
    }

    bool partOfTripleMatch(int i, int j) const
    {
        const int nr = m_words.refCount();
        const int nt = m_words.typedCount();
        // Each window below contains this pair and fails if it is neither equal nor fuzzy, so
        // testing it first saves up to three window checks without changing the result.
        if (!m_words.equal(i - 1, j - 1) && !m_words.fuzzy(i - 1, j - 1))
            return false;
        // The pair is tried as the first, the middle and the last of a triple. The index tests
        // keep each window inside both lists, so near either end fewer positions are tried.
        if (i + 1 < nr && j + 1 < nt && tripleWindowOk(i - 1, j - 1))
            return true;
        if (i >= 2 && j >= 2 && i < nr && j < nt && tripleWindowOk(i - 2, j - 2))
            return true;
        return i >= 3 && j >= 3 && tripleWindowOk(i - 3, j - 3);
    }

    // True where this pair and the two before it are equal and the pair belongs to a triple with a
    // long enough word. The cell's offset then becomes the new baseline, so the typist may go on
    // from there as freely as from the start.
    bool resyncTrigger(int i, int j) const
    {
        if (i < 3 || j < 3)
            return false;
        for (int back = 3; back >= 1; --back) {
            if (!m_words.equal(i - back, j - back))
                return false;
        }
        return partOfTripleMatch(i, j);
    }

    // The offset is judged against the baseline, not against the main diagonal. After a resync at
    // offset 6, offsets up to 9 are open to any words, while with baseline 0 an offset of 9 would
    // need a triple. A cell nearer the diagonal than the baseline has a negative excess and is
    // open too.
    bool allowed(int i, int j, int baseline) const
    {
        const int d = std::abs(i - j);
        if (i > 0 && j > 0 && d <= kRescueMaxOffset) {
            if (droppedPrefixSkewMatch(i, j) || shortWordRescueMatch(i, j))
                return true;
        }
        const int excess = d - baseline;
        if (excess <= kGateFreeExcess)
            return true;
        if (excess > kGateMaxExcess)
            return false;
        return partOfTripleMatch(i, j);
    }

private:
    Words &m_words;
};

// Whether words[from, to) joined without separator equal text, whose length
// the caller has already matched.
bool isConcatenation(const std::vector<std::string> &words, int from, int to, const std::string &text)
{
    // The matched length is what makes this a full comparison: a longer text that merely begins
    // with these words would pass as well. It also keeps offset within the text, where compare
    // does not throw.
    std::size_t offset = 0;
    for (int q = from; q < to; ++q) {
        const std::string &word = words[static_cast<std::size_t>(q)];
        if (text.compare(offset, word.size(), word) != 0)
            return false;
        offset += word.size();
    }
    return true;
}

// Fills the cost and op matrices of the DP, row by row and within a row
// column by column, each cell written once. Words are compared by their
// interned ids and the word-pair measures come from the per-fill memo.
void fillWordDp(TypingEngineCore::WordDpCache &dp, const TypingEngineCore &engine)
{
    using WordDpOp = TypingEngineCore::WordDpOp;
    const std::vector<std::string> &refRaw = dp.ref_words_raw;
    const std::vector<std::string> &typedRaw = dp.typed_words_raw;
    const int n = static_cast<int>(refRaw.size());
    const int m = static_cast<int>(typedRaw.size());
    // The extra row and column stand for no words consumed, so cell (i, j) covers the first i
    // reference words and the first j typed words. Sizes are computed in size_t, since the product
    // of two int counts could overflow.
    const std::size_t columns = static_cast<std::size_t>(m) + 1;
    const std::size_t cells = (static_cast<std::size_t>(n) + 1) * columns;

    // The normalised lists must already be filled and match the raw lists position by position, as
    // word_dp ensures before it calls this.
    InternedWordPairs words(refRaw, typedRaw, engine.ref_words, engine.typed_words);
    DiagonalGate<InternedWordPairs> gate(words);
    std::vector<double> omissionCost;
    omissionCost.reserve(refRaw.size());
    for (const std::string &r : refRaw)
        omissionCost.push_back(engine._omission_step_cost(r));
    std::vector<double> additionCost;
    additionCost.reserve(typedRaw.size());
    for (const std::string &t : typedRaw)
        additionCost.push_back(engine._addition_step_cost(t));

    // Rows are appended one at a time (zeroed while hot in the cache, then
    // filled through pointers): every page of the matrices is touched once.
    dp.cost.clear();
    dp.ops.clear();
    dp.cost.reserve(cells);
    dp.ops.reserve(cells);
    const std::vector<WordDpOp> blankOps(columns, WordDpOp::None); // copied in one block per row
    const auto appendRow = [&dp, &blankOps, columns] {
        dp.cost.resize(dp.cost.size() + columns);
        dp.ops.insert(dp.ops.end(), blankOps.begin(), blankOps.end());
    };
    const auto costRow = [&dp, columns](int i) {
        return dp.cost.data() + static_cast<std::size_t>(i) * columns;
    };
    const auto opRow = [&dp, columns](int i) {
        return dp.ops.data() + static_cast<std::size_t>(i) * columns;
    };
    // A cell reads the baselines of at most kMaxMergeWords rows above it.
    std::vector<std::int32_t> baselineRows(static_cast<std::size_t>(kBaselineRows) * columns, 0);
    // Rows share slots in turn: row 7 overwrites row 1, which is no longer needed because a merge
    // of five from row 7 reads row 2.
    const auto baselineRow = [&baselineRows, columns](int i) {
        return baselineRows.data() + static_cast<std::size_t>(i % kBaselineRows) * columns;
    };

    appendRow();
    {
        double *cost = costRow(0);
        WordDpOp *op = opRow(0);
        std::int32_t *baseline = baselineRow(0);
        cost[0] = 0.0;
        op[0] = WordDpOp::None;
        baseline[0] = 0;
        // Before any reference word, typed words can only be additions: "ab" then "c" cost 4 and
        // 7. The baseline stays 0 however far the row runs.
        for (int j = 1; j <= m; ++j) {
            cost[j] = cost[j - 1] + additionCost[static_cast<std::size_t>(j - 1)];
            op[j] = WordDpOp::Addition;
            baseline[j] = baseline[j - 1];
        }
    }

    for (int i = 1; i <= n; ++i) {
        appendRow();
        double *cost = costRow(i);
        WordDpOp *ops = opRow(i);
        std::int32_t *baselines = baselineRow(i);
        const double *costAbove = costRow(i - 1);
        const std::int32_t *baselinesAbove = baselineRow(i - 1);
        const std::string &r = refRaw[static_cast<std::size_t>(i - 1)];
        const double omissionStep = omissionCost[static_cast<std::size_t>(i - 1)];
        // With ten reference words this holds for rows 3 to 10.
        const bool inTail = n - i <= kTailRuleWords;

        // With no typed word consumed, each reference word can only be omitted. These border ops
        // also lead a walk back to (0, 0) without an index going below zero.
        cost[0] = costAbove[0] + omissionStep;
        ops[0] = WordDpOp::Omission;
        baselines[0] = baselinesAbove[0];

        for (int j = 1; j <= m; ++j) {
            const std::string &t = typedRaw[static_cast<std::size_t>(j - 1)];
            const std::int32_t diagBaseline = baselinesAbove[j - 1];
            // The gate takes the baseline of the cell a diagonal step would come from; this cell's
            // own baseline is known only once its op is chosen.
            const bool allowed = gate.allowed(i, j, diagBaseline);
            if (!allowed) {
                // Most cells: no diagonal and no merge, so the omission unless
                // the addition is strictly cheaper.
                const double omission = omissionStep + costAbove[j];
                const double addition = additionCost[static_cast<std::size_t>(j - 1)] + cost[j - 1];
                if (addition < omission) {
                    cost[j] = addition;
                    ops[j] = WordDpOp::Addition;
                    baselines[j] = baselines[j - 1];
                } else {
                    cost[j] = omission;
                    ops[j] = WordDpOp::Omission;
                    baselines[j] = baselinesAbove[j];
                }
                continue;
            }
            // Equality here is on the raw words, so a pair that is equal only after normalising
            // can help to open the gate and still be charged as a substitution.
            const bool exact = words.rawEqual(i - 1, j - 1);
            // Stops an omission or addition from displacing an exact match near the end, even at a
            // lower cost. The merge loop needs no such test: when r equals t, joining one more
            // word already makes the text too long.
            const bool tailRule = inTail && exact;

            // The diagonal first; on equal cost the earlier candidate stays.
            double best = kInfinity;
            WordDpOp op = WordDpOp::None;
            double candidate = costAbove[j - 1];
            if (exact) {
                op = WordDpOp::Correct;
            } else {
                // The distance is capped at the cost of omitting the reference word, so a long
                // wrong word typed for "a" costs at most 3 + 1.5 = 4.5, however long it is.
                const double capped = std::min(static_cast<double>(r.size()) + kStepOverhead,
                                               static_cast<double>(words.rawDistance(i - 1, j - 1)));
                candidate += capped + kSubstitutionPenalty;
                op = WordDpOp::Substitution;
            }
            if (std::isfinite(candidate))
                best = candidate;
            else
                op = WordDpOp::None;

            const double omission = omissionStep + costAbove[j];
            if (omission < best && !tailRule) {
                best = omission;
                op = WordDpOp::Omission;
            }

            const double addition = additionCost[static_cast<std::size_t>(j - 1)] + cost[j - 1];
            if (addition < best && !tailRule) {
                best = addition;
                op = WordDpOp::Addition;
            }

            if (i >= 2) {
                // Bounded by i so that row i - k exists.
                const int maxK = std::min(i, kMaxMergeWords);
                // Words are joined backwards from the current one. For reference "in to" and typed
                // "into" the length goes from 2 to 4 at k = 2, and the merge costs 0.5 * 4 = 2 on
                // top of cell (i - 2, j - 1).
                std::size_t joinedLength = r.size();
                for (int k = 2; k <= maxK; ++k) {
                    joinedLength += refRaw[static_cast<std::size_t>(i - k)].size();
                    if (joinedLength > t.size())
                        break; // longer concatenations only grow
                    if (joinedLength != t.size() || !isConcatenation(refRaw, i - k, i, t))
                        continue;
                    const double merge =
                        kMergeCostPerByte * static_cast<double>(t.size()) + costRow(i - k)[j - 1];
                    if (merge < best) {
                        best = merge;
                        op = mergeOp(k);
                    }
                }
            }

            cost[j] = best;
            ops[j] = op;

            std::int32_t baseline = 0;
            // The baseline comes from the cell the chosen op steps from. skew_baseline_at retraces
            // the same rule from the ops alone, so a change here must be made there too.
            switch (op) {
            case WordDpOp::Correct:
                // The resync test reads normalised words although the op was chosen on raw ones,
                // so two earlier pairs that differ only in their raw form can still count towards
                // it.
                baseline = gate.resyncTrigger(i, j) ? std::abs(i - j) : diagBaseline;
                break;
            case WordDpOp::Substitution:
                baseline = diagBaseline;
                break;
            case WordDpOp::Omission:
                baseline = baselinesAbove[j];
                break;
            case WordDpOp::Addition:
                baseline = baselines[j - 1];
                break;
            case WordDpOp::None:
                break;
            default:
                // A merge steps back several rows at once, at most five, which the kept baseline
                // rows still hold.
                baseline = baselineRow(i - mergeWordCount(op))[j - 1];
                break;
            }
            baselines[j] = baseline;
        }
    }
}

} // namespace

// The names are those backtrack writes into its rows, except for merges: here "merge_3" tells how
// many reference words were joined, while the row says "spacing".
std::string TypingEngineCore::WordDpCache::op_text(int i, int j) const
{
    const WordDpOp op = op_at(i, j);
    switch (op) {
    case WordDpOp::None:
        return std::string();
    case WordDpOp::Correct:
        return "correct";
    case WordDpOp::Substitution:
        return "substitution";
    case WordDpOp::Omission:
        return "omission";
    case WordDpOp::Addition:
        return "addition";
    default:
        return "merge_" + std::to_string(mergeWordCount(op));
    }
}

TypingEngineCore::TypingEngineCore(const std::string &reference, const std::string &typed, double minutes,
                                   EvaluationLanguage language)
    : reference(reference), typed(typed), minutes(clampMinutes(minutes)), language(language)
{
    _clear_eval_caches();
}

// Leaves dp_key alone. After a direct call the key can still match, but the empty dp_cache makes
// word_dp fill the table again.
void TypingEngineCore::_clear_eval_caches()
{
    dp_cache.reset();
    detailed_cache.reset();
    result_cache.reset();
    eraseFrontier(this);
}

int TypingEngineCore::char_diff(const std::string &a, const std::string &b) const
{
    return word_distance(a, b);
}

// Static and without a cache of its own, so NormalisedWords can call it without an engine; the
// table fill uses the memo in InternedWordPairs instead.
int TypingEngineCore::_char_diff_impl_cached(const std::string &a, const std::string &b)
{
    return word_distance(a, b);
}

bool TypingEngineCore::_is_fuzzy_match_cached(const std::string &a, const std::string &b)
{
    return word_fuzzy_match(a, b);
}

std::vector<std::string> TypingEngineCore::split_words(const std::string &text) const
{
    return split_words_impl(text);
}

std::string TypingEngineCore::_norm_word(const std::string &word)
{
    return engine_text::normalized_word(word);
}

// Counted in bytes, so "cat" costs 5 and a letter of two bytes weighs twice. Additions use the
// same formula, so leaving out a word and adding one of equal length cost the same.
double TypingEngineCore::_omission_step_cost(const std::string &word) const
{
    return static_cast<double>(word.size()) + kStepOverhead;
}

double TypingEngineCore::_addition_step_cost(const std::string &word) const
{
    return static_cast<double>(word.size()) + kStepOverhead;
}

// This and the three gate functions after it read ref_words and typed_words, which word_dp fills,
// so it must have run for the current texts. i and j are 1-based, as in the table.
bool TypingEngineCore::_is_dropped_prefix_skew_match(int i, int j) const
{
    NormalisedWords words(ref_words, typed_words);
    return DiagonalGate<NormalisedWords>(words).droppedPrefixSkewMatch(i, j);
}

bool TypingEngineCore::_is_part_of_triple_match(int i, int j) const
{
    NormalisedWords words(ref_words, typed_words);
    return DiagonalGate<NormalisedWords>(words).partOfTripleMatch(i, j);
}

bool TypingEngineCore::_skew_baseline_resync_trigger(int i, int j) const
{
    NormalisedWords words(ref_words, typed_words);
    return DiagonalGate<NormalisedWords>(words).resyncTrigger(i, j);
}

bool TypingEngineCore::_diagonal_allowed(int i, int j, int baseline) const
{
    NormalisedWords words(ref_words, typed_words);
    return DiagonalGate<NormalisedWords>(words).allowed(i, j, baseline);
}

// Gives 0 for a cell outside the table and also when there is no table, as after
// release_word_table. Otherwise it takes at most row + col steps, since each op lowers at least
// one index.
int TypingEngineCore::skew_baseline_at(int row, int col) const
{
    if (!dp_cache || row < 0 || col < 0 || row >= dp_cache->rows() || col >= dp_cache->columns())
        return 0;
    // A cell's baseline is the one its op carries from the cell it steps
    // from, reset to the offset by a resync: follow the ops back to the
    // nearest resync, or to cell (0, 0) with baseline 0.
    int i = row;
    int j = col;
    while (true) {
        const WordDpOp op = dp_cache->op_at(i, j);
        switch (op) {
        // Reached at cell (0, 0), which is what ends the walk when no resync is met.
        case WordDpOp::None:
            return 0;
        case WordDpOp::Correct:
            // The nearest resync settles the value, whatever came before it: one at cell (9, 5)
            // gives 4.
            if (_skew_baseline_resync_trigger(i, j))
                return std::abs(i - j);
            --i;
            --j;
            break;
        case WordDpOp::Substitution:
            --i;
            --j;
            break;
        case WordDpOp::Omission:
            --i;
            break;
        case WordDpOp::Addition:
            --j;
            break;
        default:
            i -= mergeWordCount(op);
            --j;
            break;
        }
    }
}

// The returned reference stays valid until the table is released or refilled, so it must not be
// held across a change of the texts or the minutes.
const TypingEngineCore::WordDpCache &TypingEngineCore::word_dp()
{
    const bool keyMatches =
        dp_key && dp_key->reference == reference && dp_key->typed == typed && dp_key->minutes == minutes;
    if (keyMatches && dp_cache)
        return *dp_cache;
    // If the key matches and only the table was released, the table alone is rebuilt, and the
    // detailed and result caches stay. A new key drops them all, since they belong to the earlier
    // input.
    if (!keyMatches) {
        _clear_eval_caches();
        dp_key = DpKey{minutes, typed, reference};
    }

    // Built in a local and moved into dp_cache only when complete, so an exception midway leaves
    // dp_cache empty and the next call starts again.
    WordDpCache dp;
    dp.ref_words_raw = split_words_impl(reference);
    TypedStreamSplit split = split_typed_stream_for_dp(typed, dp.ref_words_raw);
    dp.typed_words_raw = std::move(split.committed);
    dp.pending_word = std::move(split.pending);

    // Cleared first, as the loops append. A word that normalises to nothing still gets its entry;
    // dropping it would shift the positions the gate reads against the raw words.
    ref_words.clear();
    typed_words.clear();
    for (const std::string &w : dp.ref_words_raw)
        ref_words.push_back(_norm_word(w));
    for (const std::string &w : dp.typed_words_raw)
        typed_words.push_back(_norm_word(w));

    fillWordDp(dp, *this);
    dp_cache = std::move(dp);
    return *dp_cache;
}

// Walks from the last cell, so the rows come out last first and are reversed at the end. The
// pending word is not among them.
AlignmentRows TypingEngineCore::backtrack()
{
    const WordDpCache &dp = word_dp();
    AlignmentRows rows;
    int i = static_cast<int>(dp.ref_words_raw.size());
    int j = static_cast<int>(dp.typed_words_raw.size());
    // Stays -1 if the walk finds nothing but omissions and additions, since those match no typed
    // word to a reference word.
    std::int32_t frontier = -1;
    while (i > 0 || j > 0) {
        const WordDpOp op = dp.op_at(i, j);
        if (op == WordDpOp::Correct || op == WordDpOp::Substitution) {
            rows.emplace_back(dp.ref_words_raw[i - 1], dp.typed_words_raw[j - 1],
                              op == WordDpOp::Correct ? "correct" : "substitution");
            frontier = std::max(frontier, i - 1);
            --i;
            --j;
        } else if (op == WordDpOp::Omission) {
            rows.emplace_back(dp.ref_words_raw[i - 1], std::string(), "omission");
            --i;
        } else if (op == WordDpOp::Addition) {
            rows.emplace_back(std::string(), dp.typed_words_raw[j - 1], "addition");
            --j;
        } else if (isMerge(op)) {
            const int k = mergeWordCount(op);
            rows.emplace_back(typing_join_words_utf8(dp.ref_words_raw, static_cast<std::size_t>(i - k),
                                                     static_cast<std::size_t>(i)),
                              dp.typed_words_raw[j - 1], "spacing");
            // i - 1 is the last of the joined words, so the whole merge counts as consumed.
            frontier = std::max(frontier, i - 1);
            i -= k;
            --j;
        } else {
            break; // unreachable: every cell but (0, 0) has an op
        }
    }
    std::reverse(rows.begin(), rows.end());
    storeFrontier(this, frontier);
    return rows;
}

// For reference "the quick brown fox" and typed "the qu", the table aligns "the" and omits the
// rest, with frontier 0. The three omissions are taken back, "qu" is set against "quick" as a
// substitution, and "brown" and "fox" are omitted again.
AlignmentRows TypingEngineCore::get_alignment()
{
    AlignmentRows rows = backtrack();
    // Set at this point because backtrack has just called word_dp.
    const WordDpCache &dp = *dp_cache;
    if (!dp.pending_word)
        return rows;
    const std::string &pending = *dp.pending_word;
    // Must be read after backtrack, which stores the value for this very alignment.
    const std::int32_t frontier = loadFrontier(this);

    // A row's reference index is the raw index of its last reference word,
    // so a merge of k words advances it by k, as the frontier does.
    std::vector<int> refIndex(rows.size(), -1);
    int consumed = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // An addition has no reference text and adds nothing, so it takes the index of the row
        // before it, or -1 at the start.
        consumed += static_cast<int>(split_words_impl(std::get<0>(rows[r])).size());
        refIndex[r] = consumed - 1;
    }
    // Removes the trailing omissions past the frontier, so that their words can be given out again
    // with the pending word on the first. It stops at the first row that holds a typed word.
    while (!rows.empty()) {
        const AlignmentRow &last = rows.back();
        if (!std::get<1>(last).empty() || row_kind(last) != RowKind::Omission ||
            refIndex[rows.size() - 1] <= frontier)
            break;
        rows.pop_back();
    }

    // The pending word goes on the reference word after the frontier, or on the first one when
    // nothing was consumed.
    int p = 0;
    if (frontier >= 0) {
        p = frontier + 1;
    } else {
        const bool anyTyped = std::any_of(rows.begin(), rows.end(),
                                          [](const AlignmentRow &row) { return !std::get<1>(row).empty(); });
        if (!anyTyped)
            rows.clear();
    }

    const int n = static_cast<int>(dp.ref_words_raw.size());
    if (p < n) {
        const std::string &expected = dp.ref_words_raw[static_cast<std::size_t>(p)];
        rows.emplace_back(expected, pending, expected == pending ? "correct" : "substitution");
        for (int q = p + 1; q < n; ++q)
            rows.emplace_back(dp.ref_words_raw[static_cast<std::size_t>(q)], std::string(), "omission");
    } else {
        // The reference is used up, or empty, so there is no word left to set the pending one
        // against.
        rows.emplace_back(std::string(), pending, "addition");
    }
    return rows;
}

// Frees the matrices but keeps the key, the normalised lists and the frontier. References obtained
// from word_dp become invalid, and its next call fills the table again.
void TypingEngineCore::release_word_table()
{
    dp_cache.reset();
}

// Splits the texts afresh and touches no cache, so it needs no earlier call to word_dp. The
// pending word is put back at the end, which gives the typed words in their order.
std::vector<std::string> TypingEngineCore::alignment_typed_words() const
{
    TypedStreamSplit split = split_typed_stream_for_dp(typed, split_words_impl(reference));
    std::vector<std::string> words = std::move(split.committed);
    if (split.pending)
        words.push_back(std::move(*split.pending));
    return words;
}
