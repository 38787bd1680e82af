#include "engine/interpreter/stretch_alignment.h"

#include "engine/scoring/pair_class_memo.h"

#include "engine/interpreter/stop_choice.h"

#include <algorithm>

namespace stretch_alignment {

namespace {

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
    std::uint8_t merged = 0; // passage words of a merge, typed words of a split
};

// Whether a path costing `cost` with `right` words typed right is better than
// `cell`'s.
bool cheaper(int cost, std::uint32_t right, const Cell &cell)
{
    return cost < cell.cost || (cost == cell.cost && right > cell.right);
}

} // namespace

int pair_cost(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    if (reference == typed)
        return 0;
    // The joins of a word's parts slipped: a half, however many (the
    // interpreter charges it so).
    if (engine_text::hyphen_slip(reference, typed, language))
        return kHalf;
    return ScoringPolicy::half_mistakes(ScoringPolicy::classify_pair(reference, typed, language));
}

bool part_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    return PartsSlipMemo::test(reference, typed, language, &ScoringPolicy::is_part_slip);
}

const char *stop_rule_name(StopRule rule)
{
    switch (rule) {
    case StopRule::Nowhere:
        return "none";
    case StopRule::LedIn:
        return "led_in";
    case StopRule::AfterTheLastRun:
        return "after_the_last_run";
    case StopRule::LastWordAfterTheRun:
        return "last_word_after_the_run";
    case StopRule::PartsAfterTheRun:
        return "parts_after_the_run";
    case StopRule::RunTypedTwiceAtTheStop:
        return "run_typed_twice_at_the_stop";
    case StopRule::SlippedRunFurtherOn:
        return "slipped_run_further_on";
    case StopRule::WrongWordsTypedOn:
        return "wrong_words_typed_on";
    case StopRule::WordsTypedOnAfterTheRun:
        return "words_typed_on_after_the_run";
    case StopRule::WordsJoinedAfterTheRun:
        return "words_joined_after_the_run";
    }
    return "none";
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

namespace {

// The table of one alignment of a stretch: the best path into each cell
// (passage words, typed words) that a path below the bound reaches, and
// with an open end (`stop`, the reading of the stop it keeps to) the best
// into each cell of the last column whose last step types the last typed
// word.
class StretchTable
{
public:
    StretchTable(StretchWords &words, const StopReading *stop, Adding adding, int bound, std::size_t maxDrift)
        : m_words(words), m_reference(words.reference()), m_typed(words.typed()), m_n(m_reference.size()),
          m_m(m_typed.size()), m_stop(stop), m_openEnd(stop != nullptr),
          m_noneAdded(adding == Adding::NoWordAdded), m_bound(bound), m_maxDrift(maxDrift),
          m_table((m_n + 1) * (m_m + 1)), m_stops(m_openEnd ? m_n + 1 : 0)
    {
        at(0, 0).cost = 0;
    }

    // Works out the cells a path below the bound reaches.
    void fill();
    // Where the typing ends in the passage (passage words up to it).
    std::size_t end_of_typing();
    // The alignment that ends there; none when it costs as much as the bound.
    Realigned realigned(std::size_t end);

private:
    StretchWords &m_words;
    const std::vector<std::string> &m_reference;
    const std::vector<std::string> &m_typed;
    const std::size_t m_n;
    const std::size_t m_m;
    const StopReading *m_stop;
    const bool m_openEnd;
    const bool m_noneAdded;
    const int m_bound;
    const std::size_t m_maxDrift;
    std::vector<Cell> m_table;
    // With an open end, where the typing may stop: the best path into each
    // cell (i, m) whose last step types the last typed word (a word left
    // out after it would be unreached, not left out).
    std::vector<Cell> m_stops;

    Cell &at(std::size_t i, std::size_t j) { return m_table[i * (m_m + 1) + j]; }
    int from(std::size_t i, std::size_t j) { return at(i, j).cost; }
    bool reached(std::size_t i, std::size_t j) { return at(i, j).cost < kUnreachable; }
    // The cell the alignment ends in: with an open end, its path's last step
    // types the last typed word.
    const Cell &end_cell(std::size_t i) { return m_openEnd ? m_stops[i] : at(i, m_m); }

    Cell best_into(std::size_t i, std::size_t j, bool withOmit);
    void fill_row(std::size_t i, std::size_t sourcesFrom, std::size_t sourcesTo,
                  std::vector<std::size_t> *firstReached, std::vector<std::size_t> *lastReached);
    bool ends_on_its_word(std::size_t i);
    bool add_rows(Realigned *result, std::size_t end, AlignmentRows *reversed);
};

// The best path into cell (i, j), `withOmit` false: of those whose last
// step types a word.
Cell StretchTable::best_into(std::size_t i, std::size_t j, bool withOmit)
{
    // The candidates in the order that breaks a tie: a pair before a swap or
    // a join, these before a word left out or added; a later one is taken
    // only when strictly cheaper. The cheap ones are known first, so that a
    // join or a pair that cannot win (it starts dearer than one of them) is
    // never worked out.
    const int omit = withOmit && i > 0 ? from(i - 1, j) + kFull : kUnreachable;
    const int add = !m_noneAdded && j > 0 ? from(i, j - 1) + kFull : kUnreachable;
    // Two neighbouring words typed in swapped order: one half, which the
    // interpreter charges when it finds the crossed rows.
    const int swap = i > 1 && j > 1 && !m_words.same_passage_words(i - 2, i - 1) &&
                             m_words.same(i - 2, j - 1) && m_words.same(i - 1, j - 2)
                         ? from(i - 2, j - 2) + kHalf
                         : kUnreachable;
    int least = std::min({omit, add, swap});

    Cell best;
    const auto consider = [&best, &least](int cost, std::uint32_t right, Step step, std::uint8_t merged = 0) {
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
            if (start > least || start > best.cost || !m_words.merge_slips(i, k, j - 1))
                continue;
            consider(start + pair_cost(m_words.merged(i, k), m_typed[j - 1], m_words.language()),
                     rightAt(i - k, j - 1), Step::Merge, static_cast<std::uint8_t>(k));
        }
    }
    if (i > 0) {
        for (std::size_t k = 2; k <= std::min<std::size_t>(j, kMaxMergeWords); ++k) {
            const int start = from(i - 1, j - k);
            if (start > least || start > best.cost || !m_words.split_slips(i - 1, j - 1, k))
                continue;
            consider(start + pair_cost(m_reference[i - 1], m_words.split(j - 1, k), m_words.language()),
                     rightAt(i - 1, j - k), Step::Split, static_cast<std::uint8_t>(k));
        }
    }
    if (omit < kUnreachable)
        consider(omit, rightAt(i - 1, j), Step::Omit);
    if (add < kUnreachable)
        consider(add, rightAt(i, j - 1), Step::Add);
    // The pair comes first: it is taken unless another is better.
    if (i > 0 && j > 0) {
        const int start = from(i - 1, j - 1);
        if (start < kUnreachable && start <= best.cost) {
            const int cost = start + m_words.pair_cost(i - 1, j - 1);
            const std::uint32_t right = rightAt(i - 1, j - 1) + (m_words.same(i - 1, j - 1) ? 1 : 0);
            if (!cheaper(best.cost, best.right, Cell{cost, right})) {
                best.cost = cost;
                best.right = right;
                best.step = Step::Pair;
                best.merged = 0;
            }
        }
    }
    return best;
}

// Only cells a path below the bound reaches are worked out. A cell is
// entered from the rows up to kMaxMergeWords before it, at most two columns
// back, or from its left neighbour (a word added), and no step costs less
// than nothing: a cell none of whose sources was reached stays unreachable
// whatever its words, so a long stretch with few mistakes costs a band
// around its path, not its whole table.
void StretchTable::fill()
{
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> firstReached(m_n + 1, kNone);
    std::vector<std::size_t> lastReached(m_n + 1, 0);
    firstReached[0] = 0;
    for (std::size_t i = 0; i <= m_n; ++i) {
        std::size_t sourcesFrom = i == 0 ? 0 : kNone;
        std::size_t sourcesTo = 0;
        for (std::size_t back = 1; back <= std::min<std::size_t>(i, kMaxMergeWords); ++back) {
            if (firstReached[i - back] == kNone)
                continue;
            sourcesFrom = std::min(sourcesFrom, firstReached[i - back]);
            sourcesTo = std::max(sourcesTo, lastReached[i - back] + 2);
        }
        if (sourcesFrom != kNone)
            fill_row(i, sourcesFrom, sourcesTo, &firstReached, &lastReached);
    }
}

// Row i from the first column its sources reach, within the drift allowed.
void StretchTable::fill_row(std::size_t i, std::size_t sourcesFrom, std::size_t sourcesTo,
                            std::vector<std::size_t> *firstReached, std::vector<std::size_t> *lastReached)
{
    const std::size_t last = m_maxDrift == kAnyDrift ? m_m : std::min(m_m, i + m_maxDrift);
    for (std::size_t j = std::max<std::size_t>(
             {i == 0 ? std::size_t(1) : std::size_t(0), m_maxDrift < i ? i - m_maxDrift : 0, sourcesFrom});
         j <= last; ++j) {
        // Past the sources of the rows before, only a word added after a
        // cell reached on this row gets further.
        if (j > sourcesTo && !reached(i, j - 1))
            break;
        const Cell best = best_into(i, j, true);
        // A cell as dear as the bound stays unreachable: no path the caller
        // takes goes through it.
        if (best.cost < m_bound)
            at(i, j) = best;
        if (reached(i, j)) {
            (*firstReached)[i] = std::min((*firstReached)[i], j);
            (*lastReached)[i] = j;
        }
        if (m_openEnd && j == m_m) {
            const Cell typedLast = best.step == Step::Omit ? best_into(i, j, false) : best;
            if (typedLast.cost < m_bound)
                m_stops[i] = typedLast;
        }
    }
}

// The typing ends on passage word i - 1 with its last typed word on its own
// passage word. Where the stop is read (an open end), a last word cut off
// by the stop stands on the word it begins. Two words typed in swapped
// order at the stop end on their own words too, unless the last of them is
// the passage word after them: they then stand there in order, the word
// before them left out ("...भारत छात्र के" for "...भारत के छात्र के").
// Only those steps lay the last typed word on a passage word, so the cell
// before the first passage word ends on none.
bool StretchTable::ends_on_its_word(std::size_t i)
{
    if (end_cell(i).step == Step::Swap)
        return i == m_n || !m_words.same(i, m_m - 1);
    // A passage word joined by hyphens typed as its parts, the last of them
    // last (one of them may be typed otherwise, the last cut off): the typist
    // stopped on that word.
    if (end_cell(i).step == Step::Split)
        return m_words.stands_on(i - 1, m_m - 1, kHyphenPart) ||
               ScoringPolicy::is_part_slip(m_reference[i - 1], m_words.split(m_m - 1, end_cell(i).merged),
                                           m_words.language());
    return end_cell(i).step == Step::Pair &&
           m_words.stands_on(i - 1, m_m - 1, m_openEnd ? kExact | kCutOff : kExact);
}

// Where the typing ends in the passage: the cheapest place; on a tie the
// earliest where the last typed word stands on its own passage word
// (stops_better), else the last passage word, so a last word typed wrong
// stays paired with the next passage word. With an open end the stop lies
// where the last typed word does, no earlier than the words the typist
// reached (the reading of the stop), and there when the last three typed
// words place the typist.
std::size_t StretchTable::end_of_typing()
{
    std::size_t end = m_n;
    if (!m_openEnd)
        return end;
    const StopReading &stop = *m_stop;
    if (stop.pinned)
        end = stop.reached;
    for (std::size_t i = end; i-- > stop.reached;) {
        if (stops_better(end_cell(i).cost, end_cell(end).cost, [&] { return ends_on_its_word(i); }))
            end = i;
    }
    return end;
}

Realigned StretchTable::realigned(std::size_t end)
{
    if (end_cell(end).cost >= m_bound)
        return Realigned{};
    Realigned result;
    result.cost = end_cell(end).cost;
    if (m_openEnd)
        result.stop = *m_stop;
    result.endsOnItsWord = ends_on_its_word(end);
    result.unreached = m_n - end;
    AlignmentRows reversed;
    for (std::size_t q = m_n; q > end; --q)
        reversed.emplace_back(m_reference[q - 1], std::string(), "unreached");
    if (!add_rows(&result, end, &reversed))
        return Realigned{};
    result.rows.assign(reversed.rbegin(), reversed.rend());
    return result;
}

// The rows of the path into the end cell, last first, counted into the
// result; false where a cell on it has no step.
bool StretchTable::add_rows(Realigned *result, std::size_t end, AlignmentRows *reversed)
{
    const EvaluationLanguage language = m_words.language();
    const auto pairRow = [&](const std::string &reference, const std::string &typed) {
        reversed->emplace_back(reference, typed, ScoringPolicy::etype_of_pair(reference, typed, language));
    };
    std::size_t i = end;
    std::size_t j = m_m;
    while (i > 0 || j > 0) {
        const Cell &cell = i == end && j == m_m ? end_cell(end) : at(i, j);
        switch (cell.step) {
        case Step::Pair:
            pairRow(m_reference[i - 1], m_typed[j - 1]);
            if (m_words.same(i - 1, j - 1))
                ++result->matched;
            --i;
            --j;
            break;
        case Step::Swap:
            pairRow(m_reference[i - 1], m_typed[j - 1]);
            pairRow(m_reference[i - 2], m_typed[j - 2]);
            i -= 2;
            j -= 2;
            break;
        case Step::Merge:
            pairRow(m_words.merged(i, cell.merged), m_typed[j - 1]);
            i -= cell.merged;
            --j;
            break;
        case Step::Split:
            pairRow(m_reference[i - 1], m_words.split(j - 1, cell.merged));
            --i;
            j -= cell.merged;
            break;
        case Step::Omit:
            reversed->emplace_back(m_reference[i - 1], std::string(), "omission_error");
            --i;
            break;
        case Step::Add:
            reversed->emplace_back(std::string(), m_typed[j - 1], "addition_error");
            ++result->added;
            --j;
            break;
        case Step::None:
            return false; // unreachable: every cell below the bound but (0, 0) has a step
        }
    }
    return true;
}

} // namespace

namespace {

Realigned align(StretchWords &words, const StopReading *stop, Adding adding, int bound, std::size_t maxDrift)
{
    StretchTable table(words, stop, adding, bound, maxDrift);
    table.fill();
    return table.realigned(table.end_of_typing());
}

} // namespace

Realigned align_stretch(StretchWords &words, Adding adding, int bound, std::size_t maxDrift)
{
    return align(words, nullptr, adding, bound, maxDrift);
}

Realigned align_to_the_stop(StretchWords &words, const StopReading &stop, Adding adding, int bound,
                            std::size_t maxDrift)
{
    return align(words, &stop, adding, bound, maxDrift);
}

} // namespace stretch_alignment
