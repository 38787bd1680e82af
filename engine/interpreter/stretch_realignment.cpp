#include "engine/interpreter/stretch_realignment.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/stop_choice.h"
#include "engine/interpreter/stretch_alignment.h"
#include "engine/records/last_typed_row.h"
#include "engine/text/word_forms.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace stretch_alignment;

namespace {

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

// What the rows of a stretch cost as they stand (stretch_cost).
struct RowsCost
{
    int cost = 0;
    // The rows lay a typed word on a passage word past where the last typed
    // words place the typist (a pinned stop): they are no reading of the
    // stop, and cost more than any alignment.
    bool pastThePinnedStop = false;
};

// What decided the stop: the rule of the reading whose rows hold the last
// typed word, and the choice that took them.
struct StopDecided
{
    StopRule rule = StopRule::Nowhere;
    StopChoice choice = StopChoice::Kept;
};

// What rows past a pinned stop cost: more than any alignment, which costs
// less than kUnreachable, yet a bound one above it (cost + 1) still holds.
constexpr int kDearerThanAnyAlignment = kUnreachable - 1;

// What the rows of [from, to) cost as they stand; a passage word after the
// last typed word costs nothing, but for the passage words of the rows the
// typist reached (stop_reading). The sum stops once it passes `cap`.
RowsCost stretch_cost(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                      const StopReading &stop, EvaluationLanguage language, int cap)
{
    int cost = 0;
    std::size_t passageWords = 0;
    for (std::size_t r = from; r < to && cost <= cap; ++r) {
        const std::string &reference = std::get<0>(rows[r]);
        const std::string &typed = std::get<1>(rows[r]);
        const bool reachedRow = !reference.empty() && passageWords < stop.reached;
        if (stop.pinned && !reference.empty() && !typed.empty() && passageWords >= stop.reached)
            return {kDearerThanAnyAlignment, true};
        if (!reference.empty() && (reachedRow || stop.pinned))
            passageWords += words_of(reference).size();
        if (!reference.empty() && !typed.empty())
            cost += pair_cost(reference, typed, language);
        else if (!typed.empty())
            cost += kFull;
        else if (!reference.empty() &&
                 (!is_past_the_stop(static_cast<std::int32_t>(r), lastTyped) || reachedRow))
            cost += kFull;
    }
    return {cost, false};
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

// Whether a table of these words and bytes may be aligned at all.
bool table_within_bounds(std::size_t referenceWords, std::size_t referenceBytes, std::size_t typedWords,
                         std::size_t typedBytes)
{
    return referenceWords > 0 && typedWords > 0 &&
           (referenceWords + 1) * (typedWords + 1) <= kMaxTableCells &&
           referenceBytes * typedBytes <= kMaxBytePairs;
}

// The bytes of the first `count` words, as their rows hold them.
std::size_t bytes_of(const std::vector<std::string> &words, std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t w = 0; w < count; ++w)
        bytes += words[w].size() + 1;
    return bytes;
}

// The passage words and the typed words of rows [from, to) (all of them),
// and whether a stretch of them may be aligned at all.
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
    return table_within_bounds(reference->size(), referenceBytes, typed->size(), typedBytes);
}

// The alignment of a stretch where the stop is read (an open end), costing
// `cost` as it stands. A stretch whose table passes a bound (`withinBounds`
// false: too large to align; or aligned only near its diagonal, `drift`
// kBandDrift) is aligned on the passage words a reading of the stop may lay
// typed words on (stop_reading_span), the words after them unreached: the
// alignment may have laid the last typed words over later copies of them far
// past the stop (its window reaches as many passage words past the stop as
// words were typed beyond the passage's, each word typed as two one more),
// and neither those rows nor a band that cannot follow the typist (two
// compounds typed as two words each) read the stop. Where the stop is pinned
// the reading is the whole table's. No rows when it cannot be aligned.
Realigned align_at_the_stop(StretchWords &words, const StopReading &stop, bool withinBounds, int cost,
                            std::size_t drift)
{
    const std::vector<std::string> &reference = words.reference();
    const std::vector<std::string> &typed = words.typed();
    std::size_t keep = reference.size();
    if (!withinBounds || drift == kBandDrift) {
        keep = stop_reading_span(words, stop);
        if (keep == 0 || !table_within_bounds(keep, bytes_of(reference, keep), typed.size(),
                                              bytes_of(typed, typed.size())))
            keep = reference.size();
    }
    if (keep == reference.size())
        return withinBounds ? align_to_the_stop(words, stop, Adding::Allowed, cost + 1, drift) : Realigned{};
    // The words cut keep the reading of the stop made over the whole stretch.
    const std::vector<std::string> kept(reference.begin(), reference.begin() + static_cast<long>(keep));
    StretchWords cut(kept, typed, words.language(), words.led());
    Realigned realigned =
        align_to_the_stop(cut, stop, Adding::Allowed, cost + 1, drift_allowed(keep, typed.size(), cost));
    if (realigned.rows.empty())
        return realigned;
    for (std::size_t q = keep; q < reference.size(); ++q)
        realigned.rows.emplace_back(reference[q], std::string(), "unreached");
    realigned.unreached += reference.size() - keep;
    return realigned;
}

// Rows [from, to) replaced by `realigned`.
void replace_rows(AlignmentRows *rows, std::size_t from, std::size_t to, const AlignmentRows &realigned)
{
    rows->erase(rows->begin() + static_cast<long>(from), rows->begin() + static_cast<long>(to));
    rows->insert(rows->begin() + static_cast<long>(from), realigned.begin(), realigned.end());
}

// Rows that reach the passage's end say the typist reached it, and so does a
// word added there: realign_last_stretch keeps every typed word on a passage
// word there ("...one one" for "...one by one" left out "by"). Yet "...in the
// the" for "...in the end." stopped short of it, and so did "...use year. of
// water jnd timely" for "...use of water and timely information, its ...
// managed." (one word added and a slip, against the typed words laid over
// the end). A stop with words added is read there where it is cheaper than
// the best reading with every typed word on a passage word, or as cheap
// where that reading stops short too or leaves its last typed word off a
// passage word of its own (choose_short_of_the_end). Where the last typed
// words place the typist (a pinned stop: a run typed twice, its last word
// slipped or cut off, is that run added), the stop lies there as it would
// anywhere else.
// No rows when the rows as they stand read better.
Realigned stop_short_of_the_end(StretchWords &words, const StopReading &stop, int cost, std::size_t drift)
{
    // The last typed words pin the stop after the stretch's last passage
    // word: every reading ends there, none short of the end, and none need
    // be aligned to show it.
    if (stop.pinned && stop.reached == words.reference().size())
        return Realigned{};
    if (!may_end_on_its_word(words, stop))
        return Realigned{};
    Realigned realigned = align_to_the_stop(words, stop, Adding::Allowed, cost + 1, drift);
    const StopChoice choice = choose_short_of_the_end(realigned, [&](int bound) {
        return align_to_the_stop(words, stop, Adding::NoWordAdded, bound, drift);
    });
    if (choice == StopChoice::Kept)
        return Realigned{};
    realigned.choice = choice;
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

// Words typed right on the correct rows [from, to).
std::size_t typed_right_in(const AlignmentRows &rows, std::size_t from, std::size_t to)
{
    std::size_t typedRight = 0;
    for (std::size_t q = from; q < to; ++q)
        typedRight += interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(q)) ? 1 : 0;
    return typedRight;
}

// The words typed right on the correct rows just before row `from` (as many
// as the going-on test reads), the earliest first.
std::vector<std::string> typed_right_before(const AlignmentRows &rows, std::size_t from)
{
    std::size_t led = 0;
    while (led < kGoingOn && led < from &&
           interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(from - led - 1)))
        ++led;
    std::vector<std::string> words;
    for (std::size_t q = from - led; q < from; ++q)
        words.push_back(std::get<1>(rows[q]));
    return words;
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

// Where the rows realign_stretch aligns again start.
enum class StretchStart : std::uint8_t {
    AtTheStretch,
    // With the correct row before a stretch whose own alignment left the
    // last typed word off its passage word: only a stop that puts it there
    // is of use.
    WithTheRowBefore,
};

// The rows [from, to) aligned again, or no rows where they read no better
// (choose_in_place, or a stop read better: stop_choice).
Realigned realign_stretch(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                          const StretchEnd &end, StretchStart start, EvaluationLanguage language)
{
    const bool withRowBefore = start == StretchStart::WithTheRowBefore;
    std::vector<std::string> reference;
    std::vector<std::string> typed;
    // Where the stop is read, a stretch too large to align is read on the
    // passage words the stop may reach (align_at_the_stop).
    const bool withinBounds = words_of_rows(rows, from, to, &reference, &typed);
    if (reference.empty() || typed.empty() || (!withinBounds && !end.stopped))
        return Realigned{};
    StretchWords words(reference, typed, language, typed_right_before(rows, from));
    const StopReading stop = end.stopped || end.atPassageEnd ? stop_reading(words) : StopReading{};
    if (withRowBefore && !may_end_on_its_word(words, stop))
        return Realigned{};
    // The drift allowed asks the cost only up to the widest band: the cost
    // of a dearer stretch is summed to the end only when it is aligned.
    const int band = static_cast<int>(kMaxCells / (reference.size() + 1));
    int cost = stretch_cost(rows, from, to, lastTyped, stop, language, band).cost;
    const std::size_t drift = drift_allowed(reference.size(), typed.size(), cost);
    // A long run of mistakes (a garbled block, aligned within a narrow band)
    // holds no words typed right to find: it is aligned again only where the
    // typist stopped in it, or for a word typed as two or words as one.
    if (drift == kBandDrift && !end.stopped && !end.atPassageEnd && !words.any_join(drift))
        return Realigned{};
    if (cost > band)
        cost = stretch_cost(rows, from, to, lastTyped, stop, language, kUnreachable).cost;
    // A stop as dear as the rows may still read better (stops_better), and so
    // may a reading as dear that finds more words typed right.
    Realigned realigned = end.stopped ? align_at_the_stop(words, stop, withinBounds, cost, drift)
                                      : align_stretch(words, Adding::Allowed, cost + 1, drift);
    if (end.stopped) {
        realigned.choice = choose_stop_moved(realigned, end.unreached, cost);
        if (realigned.choice != StopChoice::Kept)
            return realigned;
    }
    const bool keepsTheStop = keeps_the_stop(static_cast<std::int32_t>(to) > lastTyped,
                                             words_after_last_typed(realigned.rows, 0, realigned.rows.size()),
                                             words_after_last_typed(rows, from, to));
    const bool inPlace =
        !withRowBefore && choose_in_place(realigned, cost, keepsTheStop, [&] {
            return typed_right_in(rows, from, to);
        }) == StopChoice::InPlace;
    // A stop short of the end is weighed against the best reading that
    // reaches it, not against the rows: "we go so so so" for "we go so so so
    // up so" is read cheaper in place than the alignment laid it (the last
    // "so" on the passage's last), and cheaper still stopped where it ends.
    if (end.atPassageEnd) {
        Realigned shortOfTheEnd = stop_short_of_the_end(words, stop, inPlace ? realigned.cost : cost, drift);
        if (!shortOfTheEnd.rows.empty())
            return shortOfTheEnd;
    }
    if (!inPlace)
        return Realigned{};
    realigned.choice = StopChoice::InPlace;
    return realigned;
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
bool realign_last_stretch(AlignmentRows *rows, EvaluationLanguage language, bool passageContinues,
                          StopDecided *decided)
{
    // The rows hold a typed word: realign_stretches reads none otherwise.
    const std::int32_t lastTyped = last_typed_row(*rows);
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
    const bool stopped =
        stopped_before_the_end(words_after_last_typed(*rows, 0, rows->size()), passageContinues);
    StretchWords words(reference, typed, language, typed_right_before(*rows, from));
    const StopReading stop = stop_reading(words);
    const int cost = stretch_cost(*rows, from, end, lastTyped, stop, language, kUnreachable).cost;
    // Only an alignment cheaper than the rows can be taken: none dearer is
    // worked out.
    const Realigned realigned =
        align_to_the_stop(words, stop, adding_to_the_last_stretch(stopped), cost,
                          drift_allowed(reference.size(), typed.size(), cost));
    const StopChoice choice = choose_last_stretch(realigned, cost);
    if (choice == StopChoice::Kept)
        return false;
    replace_rows(rows, from, end, realigned.rows);
    *decided = {realigned.stop.why, choice};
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

// Which typed words of `rows` are laid on passage words they are not: in a
// row with words on both sides that is not correct.
std::vector<bool> typed_laid_wrong(const AlignmentRows &rows, std::size_t typedWords)
{
    std::vector<bool> laidWrong(typedWords, false);
    std::size_t typedWord = 0;
    for (std::size_t q = 0; q < rows.size(); ++q) {
        const std::size_t count = words_of(std::get<1>(rows[q])).size();
        const bool wrong = !std::get<0>(rows[q]).empty() && count > 0 &&
                           !interpreter_words::row_is_correct_anchor(rows, static_cast<std::int32_t>(q));
        for (std::size_t k = 0; k < count && typedWord + k < typedWords; ++k)
            laidWrong[typedWord + k] = wrong;
        typedWord += count;
    }
    return laidWrong;
}

// Rows taken back from the last typed one while their table stays within
// kMaxCells: rows with passage words and with typed words from `from` on
// (each holds one word at least, so their table is no larger than the
// words').
class RowsTakenBack
{
public:
    RowsTakenBack(const AlignmentRows &rows, std::size_t end) : m_rows(rows), m_end(end), m_from(end) {}

    std::size_t from() const { return m_from; }
    // Row from - 1 taken too keeps the table within kMaxCells.
    bool next_fits() const
    {
        const std::size_t reference = m_referenceRows + (std::get<0>(m_rows[m_from - 1]).empty() ? 0 : 1);
        const std::size_t typed = m_typedRows + (std::get<1>(m_rows[m_from - 1]).empty() ? 0 : 1);
        return (reference + 1) * (typed + 1) <= kMaxCells;
    }
    // Takes row from - 1; `inRun`: it is in a run of correct rows crossed.
    void take(bool inRun)
    {
        --m_from;
        m_referenceRows += std::get<0>(m_rows[m_from]).empty() ? 0 : 1;
        m_typedRows += std::get<1>(m_rows[m_from]).empty() ? 0 : 1;
        m_crossed.push_back(inRun);
    }
    // Row q (taken) is in a run of correct rows crossed.
    bool crossed(std::size_t q) const { return m_crossed[m_end - 1 - q]; }

private:
    const AlignmentRows &m_rows;
    std::size_t m_end;
    std::size_t m_from;
    std::size_t m_referenceRows = 0;
    std::size_t m_typedRows = 0;
    std::vector<bool> m_crossed; // by row from the last typed one back
};

enum class StopAcross : std::uint8_t { Replaced, Kept, OutOfBounds };

// The rows taken back up to the last typed one aligned with the end open,
// and taken where that reads the stop better (realign_stop_across_correct_runs).
StopAcross read_stop_across(AlignmentRows *rows, const RowsTakenBack &back, std::size_t end,
                            std::int32_t lastTyped, bool stopped, EvaluationLanguage language,
                            StopDecided *decided)
{
    const std::size_t from = back.from();
    std::vector<std::string> reference;
    std::vector<std::string> typed;
    if (!words_of_rows(*rows, from, end, &reference, &typed) ||
        (reference.size() + 1) * (typed.size() + 1) > kMaxCells)
        return StopAcross::OutOfBounds;
    StretchWords words(reference, typed, language, typed_right_before(*rows, from));
    const StopReading stop = stop_reading(words);
    const RowsCost asTheyStand = stretch_cost(*rows, from, end, lastTyped, stop, language, kUnreachable);
    const int cost = asTheyStand.cost;
    const Realigned realigned = stopped ? align_to_the_stop(words, stop, Adding::Allowed, cost, kAnyDrift)
                                        : stop_short_of_the_end(words, stop, cost, kAnyDrift);
    const StopChoice choice = choose_across_correct_runs(realigned, cost, asTheyStand.pastThePinnedStop, [&] {
        const auto kept =
            correct_places(realigned.rows, 0, realigned.rows.size(), [](std::size_t) { return true; });
        const auto bounding = correct_places(*rows, from, end, [&](std::size_t q) { return back.crossed(q); });
        const std::vector<bool> laidWrong = typed_laid_wrong(realigned.rows, typed.size());
        const auto moved = [&](const std::pair<std::size_t, std::size_t> &place) {
            return !std::binary_search(kept.begin(), kept.end(), place) && !laidWrong[place.second];
        };
        return std::any_of(bounding.begin(), bounding.end(), moved);
    });
    if (choice == StopChoice::Kept)
        return StopAcross::Kept;
    replace_rows(rows, from, end, realigned.rows);
    *decided = {realigned.stop.why, choice};
    return StopAcross::Replaced;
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
// its words (rows that stay where they are bounded rightly), its typed word
// added or typed right elsewhere (not laid wrong over other passage words,
// cheaper by the words left out it covers: "...for financial year 2024-25
// year 2024-25 has been dxtended" for "...for payment of property tax for
// the financial year 2024-25 has been extended" keeps "financial year
// 2024-25" where it stands, the copy added), or replaces rows
// that lay typed words past where the last typed words place the typist (a
// run typed twice whose last word slipped: no reading of the stop however
// bounded), is taken; on rows
// that reach the passage's end, only a stop that reads it better there
// (stop_short_of_the_end).
bool realign_stop_across_correct_runs(AlignmentRows *rows, EvaluationLanguage language, bool passageContinues,
                                      StopDecided *decided)
{
    // The rows hold a typed word: realign_stretches reads none otherwise.
    const std::int32_t lastTyped = last_typed_row(*rows);
    const std::size_t end = static_cast<std::size_t>(lastTyped) + 1;
    const bool stopped =
        stopped_before_the_end(words_after_last_typed(*rows, 0, rows->size()), passageContinues);
    RowsTakenBack back(*rows, end);
    const auto bounds = [rows](std::size_t q) { return bounds_stretch(*rows, q); };
    while (back.from() > 0 && !bounds(back.from() - 1)) {
        if (!back.next_fits())
            return false;
        back.take(false);
    }
    while (back.from() > 0) {
        // A long run of correct rows is crossed only as far as the table
        // allows: a run typed twice is read within it, the rows before it
        // stay.
        bool full = false;
        while (back.from() > 0 && bounds(back.from() - 1) && !full) {
            full = !back.next_fits();
            if (!full)
                back.take(true);
        }
        while (back.from() > 0 && !bounds(back.from() - 1) && !full) {
            if (!back.next_fits())
                return false;
            back.take(false);
        }
        const StopAcross read = read_stop_across(rows, back, end, lastTyped, stopped, language, decided);
        if (read != StopAcross::Kept)
            return read == StopAcross::Replaced;
        if (full)
            return false;
    }
    return false;
}

// How the stretch of rows [from, to) ends: the passage words the alignment
// left unreached in it; then, or when the passage goes on after the rows,
// the typist stopped before its end, in the last stretch.
StretchEnd stretch_end(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                       bool passageContinues)
{
    std::size_t unreached = 0;
    for (std::size_t q = from; q < to; ++q) {
        if (is_past_the_stop(static_cast<std::int32_t>(q), lastTyped))
            unreached += words_of(std::get<0>(rows[q])).size();
    }
    // Rows past the last typed word bound no stretch: only the last stretch
    // leaves passage words unreached.
    const bool last = to == rows.size();
    const bool stopped = last && stopped_before_the_end(unreached, passageContinues);
    return {unreached, stopped, !stopped && last};
}

// The stretch of rows [from, to) read again onto `out`, which holds the rows
// before it. The typist may have stopped on the correct row before the
// stop's stretch, the typed words after it added: unless the last typed
// word already stands on its own passage word, the stretch is aligned again
// with that row, and taken so where that reads the stop better.
void read_stretch(const AlignmentRows &rows, std::size_t from, std::size_t to, std::int32_t lastTyped,
                  const StretchEnd &end, EvaluationLanguage language, AlignmentRows *out, StopDecided *decided)
{
    std::size_t taken = from;
    Realigned realigned =
        realign_stretch(rows, from, to, lastTyped, end, StretchStart::AtTheStretch, language);
    if (tries_the_row_before(end.stopped || end.atPassageEnd, from, realigned)) {
        Realigned withRowBefore =
            realign_stretch(rows, from - 1, to, lastTyped, end, StretchStart::WithTheRowBefore, language);
        const StopChoice choice = choose_with_row_before(withRowBefore, realigned);
        if (choice != StopChoice::Kept) {
            realigned = std::move(withRowBefore);
            realigned.choice = choice;
            taken = from - 1;
            out->pop_back();
        }
    }
    if (!realigned.rows.empty() && static_cast<std::int32_t>(to) > lastTyped)
        *decided = {realigned.stop.why, realigned.choice};
    if (!realigned.rows.empty())
        out->insert(out->end(), realigned.rows.begin(), realigned.rows.end());
    else
        out->insert(out->end(), rows.begin() + static_cast<long>(taken),
                    rows.begin() + static_cast<long>(to));
}

// realign_word_stretches, `decided` set to the rule of the reading whose
// rows hold the last typed word and the choice that took them.
AlignmentRows realign_stretches(const AlignmentRows &rows, EvaluationLanguage language, bool passageContinues,
                                StopDecided *decided)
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
        read_stretch(rows, r, to, lastTyped, stretch_end(rows, r, to, lastTyped, passageContinues), language,
                     &out, decided);
        r = to;
    }

    realign_stop_across_correct_runs(&out, language, passageContinues, decided);
    while (realign_last_stretch(&out, language, passageContinues, decided)) {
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

} // namespace

AlignmentRows realign_word_stretches(const AlignmentRows &rows, EvaluationLanguage language,
                                     bool passageContinues, std::string *stopRule, std::string *stopChoice)
{
    StopDecided decided;
    AlignmentRows out = realign_stretches(rows, language, passageContinues, &decided);
    if (stopRule)
        *stopRule = stop_rule_name(decided.rule);
    if (stopChoice)
        *stopChoice = stop_choice_name(decided.choice);
    return out;
}
