#include "engine/interpreter/stretch_alignment.h"

#include "engine/alignment/run_place.h"
#include "engine/interpreter/interpreter_word_tests.h"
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

// Where the last run of kGoingOn typed words standing whole in the passage
// places the typist (see stop_reading): the passage words up to the end of
// its place (0: no run stands) and the run's first typed word.
struct LastWholeRun
{
    std::size_t end = 0;
    std::size_t first = 0;
    bool sure = false; // the run stands whole, or cut off by the stop at one place alone
};

// Whether the typing ends with a run of kGoingOn words or more typed twice
// in a row.
bool ends_typed_twice(const StretchWords &words)
{
    const std::vector<std::string> &typed = words.typed();
    const std::size_t m = typed.size();
    for (std::size_t k = kGoingOn; 2 * k <= m; ++k) {
        if (std::equal(typed.end() - static_cast<long>(k), typed.end(),
                       typed.end() - static_cast<long>(2 * k)))
            return true;
    }
    return false;
}

// Where runs of kGoingOn typed words stand in a stretch's passage words,
// and how the typing before them leads there (last_whole_run).
class RunPlaces
{
public:
    explicit RunPlaces(StretchWords &words) : m_words(words), m_n(words.reference().size())
    {
        // The typed words that go on in place from the words that lead the
        // stretch: a run that begins with one of them stands where the typing
        // places it, or no further away than a skipped line or two (the word
        // before a line left out, with the words typed after it, may stand
        // together again far later in the passage).
        const std::size_t m = words.typed().size();
        while (words.led_by() > 0 && m_inPlace < m && m_inPlace < m_n && words.same(m_inPlace, m_inPlace))
            ++m_inPlace;
    }

    // The best place of the run from typed word j: the run (its end 0 where
    // it stands nowhere) and how many typed words before it stand before
    // that place too.
    struct Place
    {
        LastWholeRun run;
        std::size_t longest = 0;
    };
    Place best_place(std::size_t j);

    // Where the run from typed word j, placed at `end`, is a later copy of
    // words the typist typed in place: a run one or two words back goes on
    // elsewhere.
    std::optional<LastWholeRun> typed_in_place_before(std::size_t j, std::size_t end);

private:
    StretchWords &m_words;
    const std::size_t m_n;
    std::size_t m_inPlace = 0;

    // The run from typed word j stands at passage word q, its last word cut
    // off by the stop where it is the typing's last (`cutOff`) or whole.
    bool stands(std::size_t q, std::size_t j, bool cutOff)
    {
        for (std::size_t k = 0; k < kGoingOn; ++k) {
            if (!m_words.stands_on(q + k, j + k, cutOff ? kExact | kCutOff : kExact))
                return false;
        }
        return true;
    }

    bool may_stand(std::size_t q, std::size_t j) const
    {
        return j >= m_inPlace || q <= j + kFarthestSlippedRun;
    }

    // Typed word k stands right after typed word k - 1 (the first, after the
    // words that lead the stretch) at a passage place other than p: the
    // typing before it places it there.
    bool placed_elsewhere(std::size_t k, std::size_t p)
    {
        if (k == 0)
            return m_words.led_by() > 0 && p != 0 && m_words.same(0, 0);
        for (std::size_t other = 1; other < m_n; ++other) {
            if (other != p && m_words.same(other, k) && m_words.same(other - 1, k - 1))
                return true;
        }
        return false;
    }

    // How many of the kGoingOn typed words before typed word j stand before
    // passage word q too, but for one the typing before it places elsewhere
    // ("gSA" typed on in place does not lead a later "gSA vLirky esa izlo");
    // before the stretch, the words typed right that lead it.
    std::size_t standing_before(std::size_t q, std::size_t j)
    {
        std::size_t before = 0;
        while (before < kGoingOn && before < j && before < q &&
               m_words.same(q - before - 1, j - before - 1) &&
               !placed_elsewhere(j - before - 1, q - before - 1))
            ++before;
        if (before == q && before == j)
            before = std::min(kGoingOn, before + m_words.led_by());
        return before;
    }
};

// Of the places the run stands at, the one most of the typed words before
// it stand before too, then the nearest to where the typist was (as many
// passage words on as words were typed), the later on a tie. A run that
// stands whole somewhere is read whole: "and the State" stands in "and the
// State tax", not as cut off in "and the States". A run cut off by the stop
// places the typist surely only where it stands at one place alone ("and
// the St" stands in "and the States." and in "and the State tax").
RunPlaces::Place RunPlaces::best_place(std::size_t j)
{
    // A run stands only where its first word stands as itself (only the
    // typing's last word may stand cut off, and a run's first never is): a
    // typed word that is none of the passage words (garbled) begins no run,
    // and no place need be tried.
    if (!m_words.in_passage(j))
        return Place{LastWholeRun{0, j, false}, 0};
    bool whole = false;
    for (std::size_t q = 0; q + kGoingOn <= m_n && !whole; ++q)
        whole = may_stand(q, j) && stands(q, j, false);
    std::size_t places = 0;
    const auto led = [&](std::int64_t at) -> std::optional<std::size_t> {
        const std::size_t q = static_cast<std::size_t>(at);
        if (!may_stand(q, j) || !stands(q, j, !whole))
            return std::nullopt;
        ++places;
        return standing_before(q, j);
    };
    const std::size_t runPlaces = m_n + 1 > kGoingOn ? m_n + 1 - kGoingOn : 0;
    const run_place::Place place =
        run_place::best_place(run_place::FirstPlaces(runPlaces), static_cast<std::int64_t>(j), led);
    Place best;
    if (place.at >= 0) {
        best.run.end = static_cast<std::size_t>(place.at) + kGoingOn;
        best.longest = place.rank;
    }
    best.run.first = j;
    best.run.sure = whole || places == 1;
    return best;
}

// "vLirky esa izlo" typed on in place, then "ds", stands again in a later
// "vLirky esa izlo ds": the run that stands only where the typing before it
// does not is that later copy.
std::optional<LastWholeRun> RunPlaces::typed_in_place_before(std::size_t j, std::size_t end)
{
    for (std::size_t back = 1; back < kGoingOn && back <= j; ++back) {
        for (std::size_t q = 0; q + kGoingOn <= m_n; ++q) {
            if (q + kGoingOn + back != end && stands(q, j - back, false) &&
                standing_before(q, j - back) == kGoingOn)
                return LastWholeRun{q + kGoingOn, j - back, false};
        }
    }
    return std::nullopt;
}

LastWholeRun last_whole_run(StretchWords &words)
{
    const std::size_t m = words.typed().size();
    if (m < kGoingOn || words.reference().size() < kGoingOn)
        return {};
    RunPlaces places(words);
    for (std::size_t j = m - kGoingOn + 1; j-- > 0;) {
        const RunPlaces::Place place = places.best_place(j);
        if (place.run.end == 0)
            continue;
        // The last words typed again right after themselves (a run typed
        // twice at the stop): the typist is where the run stands.
        if (j + kGoingOn == m && ends_typed_twice(words))
            return place.run;
        if (place.longest < kGoingOn) {
            if (const std::optional<LastWholeRun> copy = places.typed_in_place_before(j, place.run.end))
                return *copy;
        }
        return place.run;
    }
    return {};
}

// Typed word j stands on a passage word from `from` on (before `to`), in
// any kind, or is part of a join the alignment takes there: passage words
// typed as one ("face-to-face"), or a passage word typed as several ("riv
// ers"); but for passage word `own` in the kinds `ownKinds`.
bool placed_from(StretchWords &words, std::size_t j, std::size_t from, std::size_t own = kAnyDrift,
                 Standings ownKinds = kNotStanding, std::size_t to = kAnyDrift)
{
    const std::size_t n = std::min(words.reference().size(), to);
    const std::size_t m = words.typed().size();
    const std::size_t most = static_cast<std::size_t>(kMaxMergeWords);
    for (std::size_t i = from; i < n; ++i) {
        const Standing standing = words.standing(i, j, kExact | kCutOff | kHalfSlip | kHyphenPart);
        if (standing != kNotStanding && !(i == own && (standing & ownKinds) != 0))
            return true;
    }
    for (std::size_t end = from + 2; end <= n; ++end) {
        for (std::size_t count = 2; count <= std::min(end - from, most); ++count) {
            if (words.merge_slips(end, count, j))
                return true;
        }
    }
    for (std::size_t i = from; i < n; ++i) {
        for (std::size_t count = 2; count <= most; ++count) {
            for (std::size_t last = j; last < std::min(m, j + count); ++last) {
                if (last + 1 >= count && words.split_slips(i, last, count))
                    return true;
            }
        }
    }
    return false;
}

// Typed word j stands on some passage word in any kind, or is part of a
// join the alignment takes.
bool placed_somewhere(StretchWords &words, std::size_t j)
{
    return placed_from(words, j, 0);
}

// Typed words a rule reads one by one for standing nowhere, each against
// every passage word of the stretch: a line or two. A longer garbled run is
// left to the alignment, which reads it within a band.
constexpr std::size_t kMostWordsTypedWrong = kFarthestSlippedRun;

// What the stop's rules after the last whole run read: the run, the typed
// words after it, and where the last typed word may stand.
class AfterTheRun
{
public:
    AfterTheRun(StretchWords &words, const LastWholeRun &run)
        : m_words(words), m_run(run), m_firstAfter(run.end == 0 ? 0 : run.first + kGoingOn)
    {
    }

    StretchWords &words() { return m_words; }
    const LastWholeRun &run() const { return m_run; }
    std::size_t first_after() const { return m_firstAfter; }
    // Typed words after the run.
    std::size_t typed_after() const { return m_words.typed().size() - m_firstAfter; }
    // The run lies before the passage's last word.
    bool words_after_the_run() const { return m_run.end < m_words.reference().size(); }
    // The last typed word stands on none of the passage words: a word typed
    // wrong, which stands where the typing before it places it.
    bool last_typed_wrong() { return !m_words.last_stands_somewhere(kLastWordStanding); }
    // The last typed word stands on passage word i, or is typed wrong.
    bool last_on_or_wrong(std::size_t i)
    {
        return m_words.stands_on(i, m_words.typed().size() - 1, kLastWordStanding) || last_typed_wrong();
    }
    // The typed words after the run, but the last, are parts of passage word i
    // joined by hyphens.
    bool parts_before_the_last_on(std::size_t i)
    {
        for (std::size_t j = m_firstAfter; j + 1 < m_words.typed().size(); ++j) {
            if (!m_words.stands_on(i, j, kHyphenPart))
                return false;
        }
        return true;
    }
    // The typed words after the run are passage word i's parts with one of
    // them typed otherwise.
    bool parts_with_one_otherwise(std::size_t i)
    {
        return ScoringPolicy::is_part_slip(m_words.reference()[i],
                                           m_words.split(m_words.typed().size() - 1, typed_after()),
                                           m_words.language());
    }
    // The typed words after the run stand on the passage words after it
    // typed on in place, each the word itself, slipped or cut off by the
    // stop, or are typed wrong (stand nowhere in the stretch).
    bool typed_on_in_place_or_wrong()
    {
        for (std::size_t j = m_firstAfter; j < m_words.typed().size(); ++j) {
            const std::size_t i = m_run.end + (j - m_firstAfter);
            if (i >= m_words.reference().size() ||
                (!m_words.stands_on(i, j, kLastWordStanding) && placed_somewhere(m_words, j)))
                return false;
        }
        return true;
    }
    // Passage words from i on that the last typed word joins, a space
    // slipped between them ("firstattempt", "within-a"); 0 where it joins
    // none.
    std::size_t joined_by_the_last(std::size_t i)
    {
        const std::size_t n = m_words.reference().size();
        for (std::size_t count = 2; count <= static_cast<std::size_t>(kMaxMergeWords) && i + count <= n; ++count) {
            if (m_words.merge_slips(i + count, count, m_words.typed().size() - 1))
                return count;
        }
        return 0;
    }

private:
    StretchWords &m_words;
    LastWholeRun m_run;
    std::size_t m_firstAfter;
};

// How well the words typed before typed word j agree with the passage words
// before passage word q - 1: how many of the kGoingOn + 1 words before each
// they have in common, in order (a word added, left out or typed wrong
// between them breaks no agreement), then how many of them stand right
// before it, as typed. The words typed right just before the stretch stand
// before its first passage word.
struct Agreement
{
    std::size_t common = 0;
    std::size_t adjacent = 0;
    bool operator>(const Agreement &other) const
    {
        return common != other.common ? common > other.common : adjacent > other.adjacent;
    }
};

Agreement neighbours_agree(const StretchWords &words, std::size_t q, std::size_t j)
{
    constexpr std::size_t kNeighbours = kGoingOn + 1;
    const std::size_t led = words.led_by();
    const std::size_t typedTo = led + j;
    const std::size_t passageTo = led + q - 1;
    const std::size_t typedFrom = typedTo > kNeighbours ? typedTo - kNeighbours : 0;
    const std::size_t passageFrom = passageTo > kNeighbours ? passageTo - kNeighbours : 0;
    std::size_t common[kNeighbours + 1][kNeighbours + 1] = {};
    for (std::size_t a = typedFrom; a < typedTo; ++a) {
        for (std::size_t b = passageFrom; b < passageTo; ++b) {
            const std::size_t x = a - typedFrom + 1;
            const std::size_t y = b - passageFrom + 1;
            common[x][y] = words.led_typed(a) == words.led_reference(b)
                               ? common[x - 1][y - 1] + 1
                               : std::max(common[x - 1][y], common[x][y - 1]);
        }
    }
    Agreement agreement{common[typedTo - typedFrom][passageTo - passageFrom], 0};
    while (agreement.adjacent < typedTo - typedFrom && agreement.adjacent < passageTo - passageFrom &&
           words.led_typed(typedTo - agreement.adjacent - 1) ==
               words.led_reference(passageTo - agreement.adjacent - 1))
        ++agreement.adjacent;
    return agreement;
}

// Where the last word typed in order stands (the passage words up to it),
// the last `after` typed words (no more than the reading's `typedAfter`)
// typed after it: where the reading placed the typist (`placed`), or where
// the typed word right before them stands as itself: typed on in place or,
// after words added, before (words added before it, none left out); and
// where that passage word comes again further on, after words left out,
// there where the words typed before it agree better with the passage words
// before it, two of them at least (a passage word that comes again is read
// at the place its neighbours agree with: "we money lost the zebra money"
// for "we found money then lost the money" reads the second "money" at its
// second place; "lakhsof tonnes of" for "lakhs of tonnes of", the second
// "of"). Nothing where it stands so nowhere.
std::optional<std::size_t> place_in_order(StretchWords &words, const StopReading &placed, std::size_t after)
{
    if (placed.typedAfter == after)
        return placed.reached;
    const std::size_t n = words.reference().size();
    const std::size_t last = words.typed().size() - after - 1;
    const std::size_t inPlace = placed.reached + (placed.typedAfter - after - 1);
    std::size_t q = std::min(inPlace + 1, n);
    while (q > placed.reached && !words.same(q - 1, last))
        --q;
    if (q == placed.reached)
        return std::nullopt;
    const Agreement agreeing = neighbours_agree(words, q, last);
    for (std::size_t later = inPlace + 2; later <= n; ++later) {
        if (!words.same(later - 1, last))
            continue;
        const Agreement there = neighbours_agree(words, later, last);
        if (there.common >= 2 && there > agreeing)
            return later;
    }
    return q;
}

// The last typed words typed again right after themselves at the stop (a
// word, or a run of up to kGoingOn), the last of the copy slipped or, after
// words of the run typed again, cut off or typed wrong: the copy added and
// the typist where the first copy stands ("...the ideals the ideaals" for
// "...the ideals it contains.": "the ideaals" added, not laid over "it
// contains."; "...in the the" for "...in the end.": the second "the"
// added; "We spend some time spend some tmie": "spend some tmie" added). The
// first copy may be the words typed right before the stretch. Not where the
// passage goes on with those words ("so so"): they are then typed on. A
// longer run typed twice is read by the runs.
std::optional<StopReading> words_typed_again_at_the_stop(StretchWords &words, const StopReading &placed)
{
    const std::vector<std::string> &typed = words.typed();
    const std::size_t m = typed.size();
    const std::size_t n = words.reference().size();
    const std::size_t all = words.led_by() + m;
    // The copy's last word is its first copy's last, or that word slipped;
    // after words typed again, also cut off there or typed wrong (a lone
    // word that only begins the word before it, "their the", is not that
    // word again).
    const auto again = [&](const std::string &first, std::size_t k) {
        return typed[m - 1] == first || pair_cost(first, typed[m - 1], words.language()) == kHalf ||
               (k > 1 && (interpreter_words::is_strict_incomplete_prefix(typed[m - 1], first, words.language()) ||
                          !words.last_stands_somewhere(kLastWordStanding)));
    };
    for (std::size_t k = 1; k <= std::min(kGoingOn, placed.typedAfter) && 2 * k <= all; ++k) {
        bool copied = again(words.led_typed(all - k - 1), k);
        for (std::size_t i = 0; i + 1 < k && copied; ++i)
            copied = words.led_typed(all - 2 * k + i) == words.led_typed(all - k + i);
        if (!copied)
            continue;
        const std::optional<std::size_t> stop = place_in_order(words, placed, k);
        if (!stop)
            continue;
        // Typed on in place, the last word perhaps slipped, cut off or typed
        // wrong ("of qzxv" for "of freight," is no "tonnes of" again).
        bool typedOn = *stop + k <= n && (words.stands_on(*stop + k - 1, m - 1, kLastWordStanding) ||
                                          !words.last_stands_somewhere(kLastWordStanding));
        for (std::size_t i = 0; i + 1 < k && typedOn; ++i)
            typedOn = words.same(*stop + i, m - k + i);
        // A copy most of whose words stand on passage words where the typing
        // would go on (typed on in place, or a word on or back for a swap or
        // a word left out) is typed on too ("much as a" for "as much a",
        // "tasks the ahe" for "the tasks ahead.").
        std::size_t near = 0;
        for (std::size_t i = 0; i < k && !typedOn; ++i) {
            const Standings kinds = i + 1 == k ? kLastWordStanding : kExact;
            const std::size_t own = *stop + i;
            bool stands = false;
            for (std::size_t p = own > *stop ? own - 1 : own; p <= own + 1 && p < n && !stands; ++p)
                stands = words.stands_on(p, m - k + i, kinds);
            near += stands ? 1 : 0;
        }
        typedOn = typedOn || 2 * near > k;
        if (!typedOn)
            return StopReading{*stop, 0, true, StopRule::RunTypedTwiceAtTheStop};
    }
    return std::nullopt;
}

// The rules that pin the stop after the last whole run, where the run
// places the typist surely (the guard they share). The first that holds
// pins the stop: each answers how many passage words after the run's end
// the stop lies, nothing where it does not hold.

// The last typed word alone after the run, typed with a slip or wrong (it
// stands on none of the passage words): the typist stopped on the passage
// word after the run and typed that word so.
std::optional<std::size_t> last_word_after_the_run(AfterTheRun &after)
{
    if (after.words_after_the_run() && after.typed_after() == 1 && after.last_on_or_wrong(after.run().end))
        return 1;
    return std::nullopt;
}

// The last typed word alone after the run joins the passage words after
// it, a space slipped ("first attempt" typed "firstattempt", "within a"
// typed "within-a"): the typist stopped after those words, and the join
// costs what a slipped space does; not the first of them typed wrong, the
// rest unreached.
std::optional<std::size_t> last_word_joins_the_words_after_the_run(AfterTheRun &after)
{
    const std::size_t joined = after.typed_after() == 1 ? after.joined_by_the_last(after.run().end) : 0;
    if (joined > 0)
        return joined;
    return std::nullopt;
}

// So too where the words before it are the first parts of that passage
// word joined by hyphens, typed apart ("day to dya" for "day-to-day"), and
// where the words after the run are that word's parts with one of them typed
// otherwise, whatever passage word the last would stand on ("a state of the
// ar" for "a state-of-the-art").
std::optional<std::size_t> parts_after_the_run(AfterTheRun &after)
{
    if (after.words_after_the_run() && after.typed_after() > 1 &&
        after.typed_after() <= static_cast<std::size_t>(kMaxMergeWords) &&
        ((after.last_typed_wrong() && after.parts_before_the_last_on(after.run().end)) ||
         after.parts_with_one_otherwise(after.run().end)))
        return 1;
    return std::nullopt;
}

// The words after the run typed again right after themselves
// (words_typed_again_at_the_stop): a word or a run typed twice at the stop,
// the typist where the first copy stands (with the copy's last word whole,
// the run itself says so).
std::optional<std::size_t> run_typed_twice_at_the_stop(AfterTheRun &after)
{
    const StopReading placed{after.run().end, after.typed_after(), false, StopRule::AfterTheLastRun};
    if (const std::optional<StopReading> again = words_typed_again_at_the_stop(after.words(), placed))
        return again->reached - after.run().end;
    return std::nullopt;
}

// Words after the run typed on in place, each slipped, cut off by the
// stop, typed wrong or the word itself: the typist went on from the run and
// stopped on the passage word the last was typed for ("... water and timely qzxv itts" for "... water and
// timely information, its", after the run's words typed twice: the copy added, a wrong word and a slip, not
// the copy laid over the passage words after the stop).
std::optional<std::size_t> words_typed_on_after_the_run(AfterTheRun &after)
{
    if (after.words_after_the_run() && after.typed_after() > 1 && after.typed_after() <= kMostWordsTypedWrong &&
        after.typed_on_in_place_or_wrong())
        return after.typed_after();
    return std::nullopt;
}

struct PinningRule
{
    StopRule rule;
    std::optional<std::size_t> (*pins)(AfterTheRun &);
};

constexpr PinningRule kPinningRules[] = {
    {StopRule::WordsJoinedAfterTheRun, last_word_joins_the_words_after_the_run},
    {StopRule::LastWordAfterTheRun, last_word_after_the_run},
    {StopRule::PartsAfterTheRun, parts_after_the_run},
    {StopRule::RunTypedTwiceAtTheStop, run_typed_twice_at_the_stop},
    {StopRule::WordsTypedOnAfterTheRun, words_typed_on_after_the_run},
};

// The words typed after the last whole run, one of them slipped, may go on
// with the passage further on, after a stretch left out: the typist is
// there where they stand no nearer than typed on in place. The nearest such
// place within kFarthestSlippedRun.
std::optional<StopReading> slipped_run_further_on(StretchWords &words, const AfterTheRun &after)
{
    const std::size_t n = words.reference().size();
    const std::size_t m = words.typed().size();
    const LastWholeRun &run = after.run();
    // Two of kGoingOn typed words from j on stand at passage word q (a last
    // word cut off by the stop stands on the word it begins), the third a
    // slip there (in any kind, or part of a word typed as two), the word
    // after it (the word there left out, or the two swapped), a word typed
    // wrong (placed on no passage word) or the first, typed before the words
    // left out (standing as itself before q). A passage word typed elsewhere
    // is no slip there: "voice the fe" is not "voice that fed" typed on.
    const auto typedBefore = [&](std::size_t q, std::size_t j) {
        for (std::size_t p = 0; p < q; ++p) {
            if (words.same(p, j))
                return true;
        }
        return false;
    };
    const auto slippedRunAt = [&](std::size_t q, std::size_t j) {
        const auto stands = [&](std::size_t k) { return words.stands_on(q + k, j + k, kExact | kCutOff); };
        if (!run_place::stands_but_one(kGoingOn, stands))
            return false;
        for (std::size_t k = 0; k < kGoingOn; ++k) {
            if (stands(k))
                continue;
            const std::size_t own = q + k;
            return placed_from(words, j + k, own, kAnyDrift, kNotStanding, own + 1) ||
                   (own + 1 < n && words.same(own + 1, j + k)) || (k == 0 && typedBefore(q, j)) ||
                   !placed_somewhere(words, j + k);
        }
        return true;
    };
    // Two of the kGoingOn typed words from j on stand among the passage
    // words around q, in any order: typed on in place, two of them swapped
    // or one left out. A typed word stands in a passage word too where it is
    // one of the parts the passage word joins by hyphens ("of" in
    // "state-of-the-art"). The last typed word stands there slipped or cut
    // off by the stop too, right after the typed word before it standing
    // as itself ("pay iin" typed on in place of "pay in"); not on a passage
    // word of its own, which a short word slipped or cut off may read as
    // ("t" for "It").
    const auto standsNear = [&](std::size_t q, std::size_t j) {
        const std::size_t first = q > 0 ? q - 1 : 0;
        const std::size_t last = std::min(n, q + kGoingOn + 1);
        std::size_t standing = 0;
        for (std::size_t k = 0; k < kGoingOn; ++k) {
            const bool typedOnAfter = k > 0 && j + k + 1 == m;
            bool found = false;
            for (std::size_t p = first; p < last && !found; ++p)
                found = words.stands_on(p, j + k, kExact | kHyphenPart) ||
                        (typedOnAfter && p > 0 && words.same(p - 1, j + k - 1) &&
                         words.stands_on(p, j + k, kLastWordStanding));
            standing += found ? 1 : 0;
        }
        return standing + 1 >= kGoingOn;
    };
    const std::size_t lowest = run.end == 0 ? 0 : run.first + 1;
    for (std::size_t j = m - kGoingOn + 1; j-- > lowest;) {
        const std::size_t onInPlace = run.end + j - after.first_after();
        if (standsNear(onInPlace, j))
            break;
        for (std::size_t q = onInPlace + 1; q + kGoingOn <= n && q <= run.end + kFarthestSlippedRun; ++q) {
            if (slippedRunAt(q, j))
                return StopReading{q + kGoingOn, m - j - kGoingOn, false, StopRule::SlippedRunFurtherOn};
        }
    }
    return std::nullopt;
}

// Wrong last words stand where the typing before them places them: on the
// passage words right after the last word typed in order, the words after
// them unreached, as an examiner reads a typist who typed on wrong and
// stopped ("We met zebra qzxv" for "We met in the big hall.": "in the" typed
// wrong, "big hall." unreached; not "in the" left out before the wrong words
// laid over the passage's last). A last word typed wrong is one that stands
// on none of the passage words from there on, whatever it is (a word of the
// passage typed in the wrong place too: "...useful only and the of" for
// "...useful only if people trust it."); the last of them may be slipped or
// cut off on its own passage word, standing on no other ("gate zebra to the
// sfaff" for "gate to the staff on duty.": "zebra" added, "sfaff" for
// "staff", "on duty." unreached; not the typed words laid over the passage's
// last words), and a word before it may be slipped on its own so too. A word
// typed again right after itself is a word added, not a wrong word. The last
// word typed in order is the word the reading placed the typist after
// (`placed`), or the typed word right before the wrong words, standing as
// itself where it would typed on in place or, after words added, before (a
// word added stays added: "gate gate to zebra" for "gate to the staff" is
// "gate" added and "the" typed wrong; one standing only further on, after
// words left out, is read by the rules for a stretch left out). Wrong words
// that would run past the passage's end are words added there, no reading
// of the stop.
std::optional<StopReading> wrong_words_typed_on(StretchWords &words, const StopReading &placed)
{
    const std::size_t n = words.reference().size();
    const std::size_t m = words.typed().size();
    const std::vector<std::string> &typed = words.typed();
    const auto in_order = [&](std::size_t wrong) { return place_in_order(words, placed, wrong); };
    // Typed word j is like none of the passage words, not even misspelt
    // (their marks aside), and none of the words typed before it: a word
    // added, not a passage word typed in another place ("waek next." for
    // "next week." is two words swapped) or words typed again ("expense but
    // a expense but a prote").
    const auto like_none = [&](std::size_t j) {
        const std::string bare = without_edge_punctuation(typed[j], words.language());
        const auto unlike = [&](const std::string &word) {
            return ScoringPolicy::get_tag_from_pair(without_edge_punctuation(word, words.language()), bare,
                                                    words.language()) == RowKind::Substitution;
        };
        return std::all_of(words.reference().begin(), words.reference().end(), unlike) &&
               std::all_of(words.led().begin(), words.led().end(), unlike) &&
               std::all_of(typed.begin(), typed.begin() + static_cast<long>(j), unlike);
    };
    // The last `wrong` typed words, typed on from passage word `from` for
    // `reach` passage words: each wrong or slipped on its own passage word
    // (the last cut off there too), or, where `reach` is not `wrong`, the
    // last slipped or cut off on passage word from + reach - 1: one word
    // further on (the word before it left out), or nearer, the words before
    // it that have no passage word added, like none of the passage words
    // ("gate to the zebra sfaff" for "gate to the staff on duty."); none
    // standing on another passage word the typist may have reached (a word
    // typed late, "Monetary a" for "a Monetary", stands on its own).
    const auto typed_wrong = [&](std::size_t wrong, std::size_t from, std::size_t reach) {
        const std::size_t lastOwn = from + reach - 1;
        if (reach != wrong && !words.stands_on(lastOwn, m - 1, kCutOff | kHalfSlip))
            return false;
        for (std::size_t k = wrong; k-- > 0;) {
            const std::size_t j = m - wrong + k;
            const std::size_t own = k + 1 == wrong ? lastOwn : k + 1 < reach ? from + k : kAnyDrift;
            if (own == kAnyDrift && !like_none(j))
                return false;
            // A last word slipped on its own passage word is read there, not
            // where it stands again after words left out ("builds builds in
            // thhe" for "builds in the fairness of the"): as far as the
            // passage word after it. Not a word cut off, whose few letters
            // begin many words.
            const std::size_t to = j + 1 == m && words.stands_on(lastOwn, j, kHalfSlip) ? lastOwn + 2 : kAnyDrift;
            if ((j > 0 && typed[j] == typed[j - 1]) ||
                placed_from(words, j, placed.reached, own, j + 1 == m ? kCutOff | kHalfSlip : kHalfSlip, to))
                return false;
        }
        return true;
    };
    // Placing a typed word reads it against every passage word of the
    // stretch: count the wrong words only as far as a count could be taken,
    // so that a garbled ending costs a few comparisons of word ids; one with
    // more words standing nowhere is left to the alignment.
    std::size_t most = std::min(kMostWordsTypedWrong, placed.typedAfter);
    while (most > 0 && !in_order(most))
        --most;
    // No word can count as typed wrong: spare placing the last typed word,
    // which reads it against every passage word.
    if (most == 0)
        return std::nullopt;
    std::size_t nowhere = 0;
    while (nowhere <= most && nowhere < m && !placed_somewhere(words, m - nowhere - 1))
        ++nowhere;
    if (nowhere > most)
        return std::nullopt;
    // A last word slipped on its own passage word, where the passage word
    // after it is one of the last typed words or the word typed in order
    // before them: they may have reached it, two words swapped at the
    // passage's end ("dh fLFfr" for "fLFkfr dh").
    const auto reached_after = [&](std::size_t wrong, std::size_t stop) {
        if (stop == n || !words.stands_on(stop - 1, m - 1, kCutOff | kHalfSlip))
            return false;
        for (std::size_t j = m >= wrong + 1 ? m - wrong - 1 : 0; j < m; ++j) {
            if (words.same(stop, j))
                return true;
        }
        return false;
    };
    for (std::size_t wrong = most; wrong > 0; --wrong) {
        const std::optional<std::size_t> inOrder = in_order(wrong);
        // As many passage words as wrong words first, then one more, then
        // fewer.
        for (std::size_t tried = 0; inOrder && tried <= wrong; ++tried) {
            const std::size_t reach = tried == 0 ? wrong : tried == 1 ? wrong + 1 : wrong + 1 - tried;
            if (*inOrder + reach <= n && typed_wrong(wrong, *inOrder, reach) &&
                !reached_after(wrong, *inOrder + reach))
                return StopReading{*inOrder + reach, 0, true, StopRule::WrongWordsTypedOn};
        }
    }
    return std::nullopt;
}

} // namespace

StopReading stop_reading(StretchWords &words)
{
    // Without a whole run in the stretch, the typist is at its start: after
    // the words typed right that lead it, or at the passage's.
    const LastWholeRun run = last_whole_run(words);
    AfterTheRun after(words, run);
    const bool placedSurely = run.end > 0 && run.sure;
    if (placedSurely) {
        for (const PinningRule &rule : kPinningRules) {
            if (const std::optional<std::size_t> past = rule.pins(after))
                return {run.end + *past, 0, true, rule.rule};
        }
    }
    const StopReading inPlace{run.end, after.typed_after(), placedSurely && after.typed_after() == 0,
                              run.end == 0 ? StopRule::LedIn : StopRule::AfterTheLastRun};
    const StopReading placed = words.typed().size() < kGoingOn || words.reference().size() < kGoingOn
                                   ? inPlace
                                   : slipped_run_further_on(words, after).value_or(inPlace);
    if (const std::optional<StopReading> again = words_typed_again_at_the_stop(words, placed))
        return *again;
    return wrong_words_typed_on(words, placed).value_or(placed);
}

std::size_t stop_reading_span(const StretchWords &words, const StopReading &stop)
{
    const std::size_t n = words.reference().size();
    if (stop.pinned)
        return stop.reached;
    return std::min(n, stop.reached + stop.typedAfter * kMaxMergeWords + kFarthestSlippedRun);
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
