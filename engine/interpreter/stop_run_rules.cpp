#include "engine/interpreter/stop_reading_rules.h"

#include "engine/alignment/run_place.h"

#include <algorithm>

namespace stretch_alignment {

namespace {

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
        if (!may_stand(q, j) || !stands(q, j, !whole) || !jump_stands(m_words, 0, 0, j, q))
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

} // namespace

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

namespace {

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
    if (after.words_after_the_run() && after.typed_after() > 1 &&
        after.typed_after() <= kMostWordsTypedWrong && after.typed_on_in_place_or_wrong())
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

} // namespace

std::optional<StopReading> pinned_after_the_run(AfterTheRun &after)
{
    for (const PinningRule &rule : kPinningRules) {
        if (const std::optional<std::size_t> past = rule.pins(after))
            return StopReading{after.run().end + *past, 0, true, rule.rule};
    }
    return std::nullopt;
}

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
        // Standing near in place, the typist went on there, or a line or
        // two further on where the typing clearly stands there: words left
        // out are not read away by words typed after them that stand near in
        // place too ("zhared responsibility of thhe" for "...of the police
        // alone; it is a shared responsibility of the"), nor by the run after
        // them standing so ("net sown Area of the" for "half of the net sown
        // area of the").
        const std::size_t onInPlace = run.end + j - after.first_after();
        for (std::size_t q = standsNear(onInPlace, j) ? onInPlace + kGoingOn + 1 : onInPlace + 1;
             q + kGoingOn <= n && q <= run.end + kFarthestSlippedRun; ++q) {
            if (slippedRunAt(q, j) && jump_stands(words, after.first_after(), run.end, j, q))
                return StopReading{q + kGoingOn, m - j - kGoingOn, false, StopRule::SlippedRunFurtherOn};
        }
    }
    return std::nullopt;
}

} // namespace stretch_alignment
