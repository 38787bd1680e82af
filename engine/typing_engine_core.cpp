/*
 * Aligns typed words with reference words by filling a cost table and reading the cheapest path
 * back as rows. word_dp splits both texts, holds back a word still being typed, and fills the
 * table row by row; each cell keeps its cost, its step and a skew baseline that says how far off
 * the main diagonal pairs may lie. Costs and equality use the raw words, while the gate on
 * diagonals uses the normalised copies in ref_words and typed_words, so these must be filled
 * before any cell is. backtrack walks the finished table from its last cell and records the
 * frontier, which get_alignment then needs to place the pending word.
 */
#include "engine/typing_engine_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

constexpr double kMinimumMinutes = 0.0001;
constexpr double kStepOverhead = 2.0;        // added to a word's bytes for an omission or addition
constexpr double kSubstitutionPenalty = 1.5; // added to the capped distance of a substitution
constexpr double kMergeCostPerByte = 0.5;    // a missing space costs half the typed word
constexpr int kMaxMergeWords = 5;
constexpr int kTailRuleWords = 7; // the last eight reference words keep an exact diagonal
// Measured as the plain distance between the two word positions, not as the excess over the skew
// baseline.
constexpr int kRescueMaxOffset = 5;
constexpr int kShortWordRescueMaxOffset = 3;
constexpr std::size_t kShortWordBytes = 3;
// With baseline 0, reference word 10 may pair freely with typed word 7 (excess 3); with typed word
// 6 (excess 4) it needs evidence from the neighbouring words.
constexpr int kGateFreeExcess = 3;
// Beyond this excess even three matching neighbours do not open the diagonal.
constexpr int kGateMaxExcess = 50;
constexpr std::size_t kTripleLongWordBytes = 4;

// Cost, op code and baseline: 13 bytes a cell.
static_assert(sizeof(TypingEngineCore::WordDpOp) == 1, "one byte per cell op");

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Highest raw reference index consumed by each engine's last backtrack. It
// does not steer the DP; only the pending word's placement reads it.
std::mutex g_frontier_mutex;
// Keyed by the engine's address and shared by all engines of the process, hence the lock around
// each access. An engine without an entry reads as -1, which means that no reference word has been
// consumed.
std::unordered_map<const TypingEngineCore *, std::int32_t> g_consumed_ref_frontier_by_engine;

void storeFrontier(const TypingEngineCore *engine, std::int32_t frontier)
{
    std::lock_guard<std::mutex> lock(g_frontier_mutex);
    g_consumed_ref_frontier_by_engine[engine] = frontier;
}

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

bool isAsciiSpaceByte(unsigned char c)
{
    // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return. Bytes of
    // multi-byte UTF-8 characters never match, so a no-break space (C2 A0) stays inside its word.
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// The ten edge-punctuation bytes of the alignment's word forms.
bool isAlignPunct(unsigned char c)
{
    switch (c) {
    case '!':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
        return true;
    default:
        return false;
    }
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Runs of whitespace give no empty words, and blank text gives an empty list. The merge search in
// word_dp relies on this: each further word makes the joined length grow, so it may stop once that
// length passes the typed word's.
std::vector<std::string> split_words_impl(const std::string &text)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        while (pos < size && isAsciiSpaceByte(static_cast<unsigned char>(text[pos])))
            ++pos;
        const std::size_t start = pos;
        while (pos < size && !isAsciiSpaceByte(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos > start)
            words.emplace_back(text, start, pos - start);
    }
    return words;
}

// Lower case, with punctuation and tab, line feed, carriage return and space
// removed wherever they stand (vertical tab and form feed stay).
std::string normalize_semantic_compact(const std::string &word)
{
    std::string out;
    out.reserve(word.size());
    for (char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (isAlignPunct(u) || u == '\t' || u == '\n' || u == '\r' || u == ' ')
            continue;
        out.push_back(asciiLower(c));
    }
    return out;
}

bool endsWithAsciiSpace(const std::string &text)
{
    return !text.empty() && isAsciiSpaceByte(static_cast<unsigned char>(text.back()));
}

// The typed words that go into the table, and the unfinished last one, which get_alignment places
// afterwards. No text that splits into words is lost: each word is in one of the two.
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

    const std::size_t k = words.size() - 1;
    bool pending = !endsWithAsciiSpace(copy);
    // The word is compared with the reference word at the same position, not with an aligned one.
    // For "hello world again", typed "hello wor " leaves "wor" pending, since it begins "world".
    // The last reference word is excluded, so a short word followed by a space there is committed.
    if (!pending && k < refWords.size() && words[k] != refWords[k] && k + 1 < refWords.size()) {
        const std::string typedCompact = normalize_semantic_compact(words[k]);
        const std::string refCompact = normalize_semantic_compact(refWords[k]);
        pending = !typedCompact.empty() && !refCompact.empty() && typedCompact.size() < refCompact.size() &&
                  refCompact.compare(0, typedCompact.size(), typedCompact) == 0;
    }
    if (pending) {
        split.pending = std::move(words.back());
        words.pop_back();
    }
    split.committed = std::move(words);
    return split;
}

double clampMinutes(double minutes)
{
    // NaN, infinity, zero and negative values all become the minimum. NaN must not get through: it
    // is unequal to itself, so the key test in word_dp would fail at each call and rebuild the
    // table.
    if (!std::isfinite(minutes) || minutes <= 0.0)
        return kMinimumMinutes;
    return std::max(minutes, kMinimumMinutes);
}

// Holds for k from 2 to 5 and needs Merge2 to Merge5 to be consecutive enumerators: k = 4 gives
// Merge2 + 2. mergeWordCount is its inverse.
TypingEngineCore::WordDpOp mergeOp(int k)
{
    return static_cast<TypingEngineCore::WordDpOp>(static_cast<int>(TypingEngineCore::WordDpOp::Merge2) + k -
                                                   2);
}

int mergeWordCount(TypingEngineCore::WordDpOp op)
{
    return static_cast<int>(op) - static_cast<int>(TypingEngineCore::WordDpOp::Merge2) + 2;
}

bool isMerge(TypingEngineCore::WordDpOp op)
{
    return op >= TypingEngineCore::WordDpOp::Merge2 && op <= TypingEngineCore::WordDpOp::Merge5;
}

// Takes the half-open range from `from` to `to` and puts one space between words. get_alignment
// splits this text again to count the reference words of a merged row, so the separator must be
// one that split_words_impl splits at.
std::string joinWords(const std::vector<std::string> &words, int from, int to)
{
    std::string joined;
    for (int q = from; q < to; ++q) {
        if (q > from)
            joined.push_back(' ');
        joined += words[static_cast<std::size_t>(q)];
    }
    return joined;
}

} // namespace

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
        // Merges are named with their word count here, such as "merge_3", while the rows that
        // backtrack makes call every merge "spacing".
        return "merge_" + std::to_string(mergeWordCount(op));
    }
}

TypingEngineCore::TypingEngineCore(const std::string &reference, const std::string &typed, double minutes)
    : reference(reference), typed(typed), minutes(clampMinutes(minutes))
{
    // An earlier engine may have lived at this address; clearing here keeps its frontier from
    // being read as this one's.
    _clear_eval_caches();
}

// dp_key is left as it is. word_dp can therefore tell a table that was merely dropped from one
// whose texts or minutes have changed.
void TypingEngineCore::_clear_eval_caches()
{
    dp_cache.reset();
    detailed_cache.reset();
    result_cache.reset();
    eraseFrontier(this);
}

std::vector<std::string> TypingEngineCore::split_words(const std::string &text) const
{
    return split_words_impl(text);
}

// Strips marks at the edges only, so "(Don't," becomes "don't". A word made wholly of marks
// becomes empty, which the callers' comparisons have to allow for. Bytes outside A-Z are kept, so
// UTF-8 text stays whole.
std::string TypingEngineCore::_norm_word(const std::string &word)
{
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end && isAlignPunct(static_cast<unsigned char>(word[begin])))
        ++begin;
    while (end > begin && isAlignPunct(static_cast<unsigned char>(word[end - 1])))
        --end;
    std::string out = word.substr(begin, end - begin);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

double TypingEngineCore::_omission_step_cost(const std::string &word) const
{
    // Counts bytes, not characters: leaving out "the" costs 3 + 2 = 5, and a word in a multi-byte
    // script costs more than its letters suggest.
    return static_cast<double>(word.size()) + kStepOverhead;
}

double TypingEngineCore::_addition_step_cost(const std::string &word) const
{
    return static_cast<double>(word.size()) + kStepOverhead;
}

// Takes table positions, so i and j start at 1. It holds where the typist lost the first byte, as
// "ello" for "hello", compared in normalised form.
bool TypingEngineCore::_is_dropped_prefix_skew_match(int i, int j) const
{
    const std::string &r = ref_words[static_cast<std::size_t>(i - 1)];
    const std::string &t = typed_words[static_cast<std::size_t>(j - 1)];
    // T equal to R without its first byte is always at distance 1, so the
    // distance adds nothing to the comparison.
    return r.size() >= 2 && !t.empty() && t.size() + 1 == r.size() && r.compare(1, std::string::npos, t) == 0;
}

bool TypingEngineCore::_is_short_word_rescue_match(int i, int j) const
{
    if (std::abs(i - j) > kShortWordRescueMaxOffset)
        return false;
    const std::string &r = ref_words[static_cast<std::size_t>(i - 1)];
    const std::string &t = typed_words[static_cast<std::size_t>(j - 1)];
    if (r.size() >= 2 && t.empty())
        return false;
    // The shorter word decides: "the" against "them" goes on to the distance test, two words of
    // four bytes do not. Equal words fail at the end, because their distance is 0 and not 1.
    if (std::min(r.size(), t.size()) > kShortWordBytes)
        return false;
    // Words whose lengths differ by two or more are never at distance 1.
    const std::size_t longer = std::max(r.size(), t.size());
    const std::size_t shorter = std::min(r.size(), t.size());
    if (longer - shorter > 1)
        return false;
    return _char_diff_impl_cached(r, t) == 1;
}

// a and b are zero-based starts, and the caller must make sure that three words follow on both
// sides. At least two pairs must be equal and the third at least a fuzzy match. One reference word
// must have four bytes or more, so a run such as "of the in" proves nothing by itself.
bool TypingEngineCore::_triple_window_ok(int a, int b) const
{
    int exact = 0;
    bool hasLongWord = false;
    for (int t = 0; t < 3; ++t) {
        const std::string &r = ref_words[static_cast<std::size_t>(a + t)];
        const std::string &w = typed_words[static_cast<std::size_t>(b + t)];
        if (r.size() >= kTripleLongWordBytes)
            hasLongWord = true;
        if (r == w)
            ++exact;
        else if (!_is_fuzzy_match_cached(r, w))
            return false;
    }
    return exact >= 2 && hasLongWord;
}

// Tries the three windows that contain the pair, with it as first, middle and last word. Each
// bounds test keeps its window inside both word lists; near an edge fewer windows remain. The pair
// itself is tested first, which spares the windows for most unrelated words.
bool TypingEngineCore::_is_part_of_triple_match(int i, int j) const
{
    const int nr = static_cast<int>(ref_words.size());
    const int nt = static_cast<int>(typed_words.size());
    const std::string &r = ref_words[static_cast<std::size_t>(i - 1)];
    const std::string &t = typed_words[static_cast<std::size_t>(j - 1)];
    if (r != t && !_is_fuzzy_match_cached(r, t))
        return false;
    if (i + 1 < nr && j + 1 < nt && _triple_window_ok(i - 1, j - 1))
        return true;
    if (i >= 2 && j >= 2 && i < nr && j < nt && _triple_window_ok(i - 2, j - 2))
        return true;
    return i >= 3 && j >= 3 && _triple_window_ok(i - 3, j - 3);
}

// Asks for three equal normalised pairs ending at this one, and then for a triple around it, which
// brings in the long-word condition. It reads the word lists alone, not the path that led to the
// cell.
bool TypingEngineCore::_skew_baseline_resync_trigger(int i, int j) const
{
    if (i < 3 || j < 3)
        return false;
    for (int back = 3; back >= 1; --back) {
        if (ref_words[static_cast<std::size_t>(i - back)] != typed_words[static_cast<std::size_t>(j - back)])
            return false;
    }
    return _is_part_of_triple_match(i, j);
}

// Decides whether reference word i may be paired with typed word j at all. An excess of up to 3
// over the baseline is free, from 4 to 50 the pair must belong to a matching triple, and above
// that it is refused. A dropped first byte opens the diagonal at offsets 4 and 5 without a triple.
bool TypingEngineCore::_diagonal_allowed(int i, int j, int baseline) const
{
    const int d = std::abs(i - j);
    if (i > 0 && j > 0 && d <= kRescueMaxOffset) {
        if (_is_dropped_prefix_skew_match(i, j) || _is_short_word_rescue_match(i, j))
            return true;
    }
    // Negative when the pair lies nearer the main diagonal than the baseline, and then allowed:
    // with baseline 4, offsets from 0 to 7 are free.
    const int excess = d - baseline;
    if (excess <= kGateFreeExcess)
        return true;
    if (excess > kGateMaxExcess)
        return false;
    return _is_part_of_triple_match(i, j);
}

int TypingEngineCore::skew_baseline_at(int row, int col) const
{
    // Without a table, or outside it, the answer is 0, the same as for a cell with no skew.
    if (!dp_cache || row < 0 || col < 0 || row >= dp_cache->rows() || col >= dp_cache->columns())
        return 0;
    return dp_cache->skew_baseline[dp_cache->cell(row, col)];
}

// The returned reference points into dp_cache, so it must not be used after the caches are cleared
// or the table is rebuilt for other texts.
const TypingEngineCore::WordDpCache &TypingEngineCore::word_dp()
{
    const bool keyMatches =
        dp_key && dp_key->reference == reference && dp_key->typed == typed && dp_key->minutes == minutes;
    if (keyMatches && dp_cache)
        return *dp_cache;
    // The other caches are cleared only when the key has changed. If the table alone is gone, it
    // is rebuilt and the detailed alignment and the result stay.
    if (!keyMatches) {
        _clear_eval_caches();
        dp_key = DpKey{minutes, typed, reference};
    }

    // Built in a local and moved into dp_cache at the end, so an exception on the way leaves no
    // half-filled table behind.
    WordDpCache dp;
    dp.ref_words_raw = split_words_impl(reference);
    TypedStreamSplit split = split_typed_stream_for_dp(typed, dp.ref_words_raw);
    dp.typed_words_raw = std::move(split.committed);
    dp.pending_word = std::move(split.pending);

    ref_words.clear();
    typed_words.clear();
    for (const std::string &w : dp.ref_words_raw)
        ref_words.push_back(_norm_word(w));
    for (const std::string &w : dp.typed_words_raw)
        typed_words.push_back(_norm_word(w));

    const int n = static_cast<int>(dp.ref_words_raw.size());
    const int m = static_cast<int>(dp.typed_words_raw.size());
    // Widened before multiplying, so that the product of two long texts does not overflow int.
    const std::size_t cells = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(m + 1);
    dp.cost.assign(cells, kInfinity);
    dp.ops.assign(cells, WordDpOp::None);
    dp.skew_baseline.assign(cells, 0);

    dp.cost[dp.cell(0, 0)] = 0.0;
    // Along the borders one side has no words left, so omissions (here) or additions (below) are
    // the sole steps. For "of the" with nothing typed the column reads 0, 4, 9.
    for (int i = 1; i <= n; ++i) {
        dp.cost[dp.cell(i, 0)] = dp.cost[dp.cell(i - 1, 0)] + _omission_step_cost(dp.ref_words_raw[i - 1]);
        dp.ops[dp.cell(i, 0)] = WordDpOp::Omission;
        dp.skew_baseline[dp.cell(i, 0)] = dp.skew_baseline[dp.cell(i - 1, 0)];
    }
    for (int j = 1; j <= m; ++j) {
        dp.cost[dp.cell(0, j)] = dp.cost[dp.cell(0, j - 1)] + _addition_step_cost(dp.typed_words_raw[j - 1]);
        dp.ops[dp.cell(0, j)] = WordDpOp::Addition;
        dp.skew_baseline[dp.cell(0, j)] = dp.skew_baseline[dp.cell(0, j - 1)];
    }

    for (int i = 1; i <= n; ++i) {
        const std::string &r = dp.ref_words_raw[static_cast<std::size_t>(i - 1)];
        const bool inTail = n - i <= kTailRuleWords;
        for (int j = 1; j <= m; ++j) {
            const std::string &t = dp.typed_words_raw[static_cast<std::size_t>(j - 1)];
            const std::size_t here = dp.cell(i, j);
            const std::size_t diag = dp.cell(i - 1, j - 1);
            // The gate reads the baseline of the cell the pair would come from, so that cell must
            // be complete; filling row by row, left to right, ensures it.
            const bool allowed = _diagonal_allowed(i, j, dp.skew_baseline[diag]);
            const bool exact = r == t;
            const bool tailRule = allowed && inTail && exact;

            double best = kInfinity;
            WordDpOp op = WordDpOp::None;
            if (allowed) {
                double candidate = dp.cost[diag];
                if (exact) {
                    op = WordDpOp::Correct;
                } else {
                    // The cap bounds a substitution at the reference word's bytes plus 3.5.
                    // Omitting that word and adding the typed one costs at least its bytes plus 5,
                    // so an allowed pair is always cheaper than that detour. "cat" typed as "cot"
                    // costs 1 + 1.5 = 2.5, against 5 + 5.
                    const double capped = std::min(static_cast<double>(r.size()) + kStepOverhead,
                                                   static_cast<double>(_char_diff_impl_cached(r, t)));
                    candidate += capped + kSubstitutionPenalty;
                    op = WordDpOp::Substitution;
                }
                if (std::isfinite(candidate))
                    best = candidate;
                else
                    op = WordDpOp::None;
            }

            const double omission = _omission_step_cost(r) + dp.cost[dp.cell(i - 1, j)];
            // With the diagonal closed, the omission is taken without comparison, so the cell has
            // a finite cost and a step before the addition is weighed.
            if (!allowed) {
                best = omission;
                op = WordDpOp::Omission;
            } else if (omission < best && !tailRule) {
                best = omission;
                op = WordDpOp::Omission;
            }

            const double addition = _addition_step_cost(t) + dp.cost[dp.cell(i, j - 1)];
            if (addition < best && !tailRule) {
                best = addition;
                op = WordDpOp::Addition;
            }

            // Looks for a typed word that is the last k reference words run together. Lengths are
            // compared first, so a string is built only when they agree. For "of the" typed
            // "ofthe", k = 2 gives 2 + 3 = 5 bytes and a cost of 2.5. The bytes must match
            // exactly, so "Ofthe" is no merge.
            if (allowed && i >= 2) {
                const int maxK = std::min(i, kMaxMergeWords);
                std::size_t joinedLength = r.size();
                for (int k = 2; k <= maxK; ++k) {
                    joinedLength += dp.ref_words_raw[static_cast<std::size_t>(i - k)].size();
                    if (joinedLength > t.size())
                        break; // longer concatenations only grow
                    if (joinedLength != t.size())
                        continue;
                    std::string joined;
                    joined.reserve(joinedLength);
                    for (int q = i - k; q < i; ++q)
                        joined += dp.ref_words_raw[static_cast<std::size_t>(q)];
                    if (joined != t)
                        continue;
                    const double merge =
                        kMergeCostPerByte * static_cast<double>(t.size()) + dp.cost[dp.cell(i - k, j - 1)];
                    if (merge < best) {
                        best = merge;
                        op = mergeOp(k);
                    }
                }
            }

            dp.cost[here] = best;
            dp.ops[here] = op;

            std::int32_t baseline = 0;
            switch (op) {
            case WordDpOp::Correct:
                // Once the words run in step again, the present offset becomes the new normal.
                // After four skipped words the third equal pair can set the baseline to 4, and
                // following pairs are judged from there. Otherwise each step inherits the baseline
                // of the cell it came from, so the value follows the path.
                baseline = _skew_baseline_resync_trigger(i, j) ? std::abs(i - j) : dp.skew_baseline[diag];
                break;
            case WordDpOp::Substitution:
                baseline = dp.skew_baseline[diag];
                break;
            case WordDpOp::Omission:
                baseline = dp.skew_baseline[dp.cell(i - 1, j)];
                break;
            case WordDpOp::Addition:
                baseline = dp.skew_baseline[dp.cell(i, j - 1)];
                break;
            case WordDpOp::None:
                break;
            default:
                baseline = dp.skew_baseline[dp.cell(i - mergeWordCount(op), j - 1)];
                break;
            }
            dp.skew_baseline[here] = baseline;
        }
    }

    dp_cache = std::move(dp);
    return *dp_cache;
}

// Walks from the last cell to (0, 0), so rows come out last word first and are reversed at the
// end. The pending word is not in the table and has no row here.
AlignmentRows TypingEngineCore::backtrack()
{
    const WordDpCache &dp = word_dp();
    AlignmentRows rows;
    int i = static_cast<int>(dp.ref_words_raw.size());
    int j = static_cast<int>(dp.typed_words_raw.size());
    std::int32_t frontier = -1;
    while (i > 0 || j > 0) {
        const WordDpOp op = dp.op_at(i, j);
        if (op == WordDpOp::Correct || op == WordDpOp::Substitution) {
            rows.emplace_back(dp.ref_words_raw[i - 1], dp.typed_words_raw[j - 1],
                              op == WordDpOp::Correct ? "correct" : "substitution");
            // Only pairs and merges move the frontier; omissions do not. With six reference words
            // and the first two typed correctly, the last four are omissions and the frontier is
            // 1.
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
            // One row stands for k reference words and a single typed word, so the walk goes up k
            // rows but back one column.
            rows.emplace_back(joinWords(dp.ref_words_raw, i - k, i), dp.typed_words_raw[j - 1], "spacing");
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

AlignmentRows TypingEngineCore::get_alignment()
{
    // Must come first: it fills dp_cache, which the next line dereferences, and stores the
    // frontier read below.
    AlignmentRows rows = backtrack();
    const WordDpCache &dp = *dp_cache;
    if (!dp.pending_word)
        return rows;
    const std::string &pending = *dp.pending_word;
    const std::int32_t frontier = loadFrontier(this);

    // A row's reference index is the raw index of its last reference word,
    // so a merge of k words advances it by k, as the frontier does.
    std::vector<int> refIndex(rows.size(), -1);
    int consumed = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        consumed += static_cast<int>(split_words_impl(std::get<0>(rows[r])).size());
        refIndex[r] = consumed - 1;
    }
    // Takes off the trailing omissions past the frontier, since the pending word and the words
    // after it are added again below. It stops at the first row that has typed text. refIndex is
    // not shortened, so the row count still finds the last row's entry.
    while (!rows.empty()) {
        const AlignmentRow &last = rows.back();
        const std::string &etype = std::get<2>(last);
        if (!std::get<1>(last).empty() || (etype != "omission" && etype != "omission_error") ||
            refIndex[rows.size() - 1] <= frontier)
            break;
        rows.pop_back();
    }

    int p = 0;
    if (frontier >= 0) {
        // For "the quick brown fox" with "the qui" typed, the frontier is 0 and the pending "qui"
        // goes against word 1, "quick"; "brown" and "fox" follow as omissions. With nothing
        // consumed, p stays 0.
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
        // Compares raw bytes, so an unfinished word shows as a substitution until it is typed in
        // full.
        rows.emplace_back(expected, pending, expected == pending ? "correct" : "substitution");
        for (int q = p + 1; q < n; ++q)
            rows.emplace_back(dp.ref_words_raw[static_cast<std::size_t>(q)], std::string(), "omission");
    } else {
        // The reference is used up, so the pending word has nothing to stand against.
        rows.emplace_back(std::string(), pending, "addition");
    }
    return rows;
}

// Uses the same split as word_dp but needs no table. The pending word, if there is one, comes
// last, which keeps the words in typing order.
std::vector<std::string> TypingEngineCore::alignment_typed_words() const
{
    TypedStreamSplit split = split_typed_stream_for_dp(typed, split_words_impl(reference));
    std::vector<std::string> words = std::move(split.committed);
    if (split.pending)
        words.push_back(std::move(*split.pending));
    return words;
}
