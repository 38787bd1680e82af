#pragma once

#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/word_standing.h"
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/records/alignment_row.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/typing_token_utils.h"
#include "engine/text/word_forms.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The stretch re-alignment's word table and its alignment: the words of one
// stretch, each pair's cost worked out once, and the cheapest alignment of
// them by what an examiner charges (realign_word_stretches reads the stop
// and the stretches with it).
namespace stretch_alignment {

// Costs in half mistakes.
constexpr int kFull = 2;
constexpr int kHalf = 1;
constexpr int kMaxMergeWords = 5; // as many passage words as the alignment joins into one
constexpr std::size_t kAnyDrift = std::numeric_limits<std::size_t>::max();
constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;

// What a word pair costs, in half mistakes: the scoring policy's tier.
int pair_cost(const std::string &reference, const std::string &typed, EvaluationLanguage language);
// The typed words (joined by spaces) are the passage word's parts with
// mistakes in them (ScoringPolicy::is_part_slip); worked out once per
// evaluation.
bool part_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language);
// The words of a row's text, split at single spaces.
std::vector<std::string> words_of(const std::string &text);

// Why a stop reading puts the stop where it does: the rule of
// stop_reading that placed it.
enum class StopRule : std::uint8_t {
    Nowhere,                 // no reading of the stop: rows laid with the passage's words
    LedIn,                   // no whole run: the words typed right before the stretch lead it
    AfterTheLastRun,         // the last whole run, the words after it typed on in place
    WordsJoinedAfterTheRun,  // the last typed word alone after the run joins the words after it
    LastWordAfterTheRun,     // the last typed word alone after the run, slipped or wrong
    PartsAfterTheRun,        // a hyphen-joined word's parts after the run, the last slipped or wrong
    RunTypedTwiceAtTheStop,  // the last words typed again right after themselves, the copy added
    WordsTypedOnAfterTheRun, // the words after the run typed on in place, slipped or wrong
    SlippedRunFurtherOn,     // two of three typed words stand further on, after words left out
    WrongWordsTypedOn,       // the last typed words stand nowhere: typed on after the last word in order
};

// The rule's name, as the evaluation reports which rule laid the stop.
const char *stop_rule_name(StopRule rule);

// Why a pass of the stretch re-alignment took an alignment of the stop's
// rows in place of the rows it had (stop_choice.h chooses).
enum class StopChoice : std::uint8_t {
    Kept, // the rows the pass had stay
    // The stop's stretch read better where the typist stopped is not in
    // question: cheaper, or as cheap with more words typed right.
    InPlace,
    // The stop's stretch with the correct row before it: with that row the
    // last typed words pin the stop, where the stretch alone does not ("the"
    // typed after a line that begins with "the", then "Paris Agreement," as
    // the passage goes on).
    RowBeforePins,
    // Cheaper, or as cheap with the last typed word on its own passage word
    // (stops_better): a word typed twice at the stop is that word added.
    ReadsBetter,
    // A stop short of the passage's end with every typed word on a passage
    // word.
    NoWordAdded,
    // A stop short of the end with words added, as dear as the best reading
    // with every typed word on a passage word, where that reading stops short
    // too or its last typed word stands on no passage word of its own
    // ("...in the the" for "...in the end.").
    TieBroken,
    // A stop short of the end with words added, cheaper than keeping every
    // typed word on a passage word.
    Cheaper,
    // Rows read across correct runs that move a crossed correct row off its
    // words, its typed word added or typed right elsewhere: those runs were
    // a later copy of words typed twice.
    MovesACrossedRow,
    // Rows read across correct runs where the rows as they stood lay typed
    // words past the stop the last typed words pin.
    PastThePinnedStop,
    // The last typed words with the words left out before them, stopped
    // earlier for less, some word typed right there.
    EarlierForLess,
};

// The choice's name, as the evaluation reports which choice took the stop's rows.
const char *stop_choice_name(StopChoice choice);

// Where the typist got to in a stretch's passage words (stop_reading): the
// passage words reached and the typed words after the run that places the
// typist there, and why.
struct StopReading
{
    std::size_t reached = 0;
    std::size_t typedAfter = 0;
    // The last kGoingOn typed words stand whole there: the typist stopped there.
    bool pinned = false;
    StopRule why = StopRule::Nowhere;
};

// How a typed word stands on a passage word: the kinds the pre-alignment
// window places the typist by too (word_standing.h).
using word_standing::kCutOff;
using word_standing::kExact;
using word_standing::kHalfSlip;
using word_standing::kHyphenPart;
using word_standing::kNotStanding;
using word_standing::Standing;
using word_standing::Standings;

// Where the stop is read, the last typed word stands on its passage word
// as the word itself, its start cut off by the stop, or with a half slip.
constexpr Standings kLastWordStanding = kExact | kCutOff | kHalfSlip;

struct LazyForm
{
    bool known = false;
    std::string form;

    template <typename Make> const std::string &get(Make make)
    {
        if (!known) {
            form = make();
            known = true;
        }
        return form;
    }
};

// The words of one stretch and what the cells of its alignment ask of them,
// each worked out once: the cost of a distinct word pair, the compact length
// of a word, a run of passage words or two typed words joined.
class StretchWords
{
public:
    // `led`: the words typed right just before the stretch, on the passage
    // words just before it (the correct rows that bound it), the earliest
    // first.
    StretchWords(const std::vector<std::string> &reference, const std::vector<std::string> &typed,
                 EvaluationLanguage language, std::vector<std::string> led = {})
        : m_reference(reference), m_typed(typed), m_language(language), m_led(std::move(led)),
          m_referenceId(reference.size()), m_typedId(typed.size()), m_referenceSlot(reference.size()),
          m_typedSlot(typed.size()), m_compactBefore(reference.size() + 1, 0), m_typedCompact(typed.size()),
          m_hyphensBefore(reference.size() + 1, 0), m_typedHyphensBefore(typed.size() + 1, 0),
          m_merged(reference.size() * kMaxMergeWords), m_split(typed.size() * kMaxMergeWords),
          m_referenceForm(reference.size()), m_typedForm(typed.size()),
          m_mergedForm(reference.size() * kMaxMergeWords), m_splitForm(typed.size()),
          m_keysJoinedForm(language == EvaluationLanguage::Hindi ? typed.size() : 0)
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
            m_hyphensBefore[i + 1] =
                m_hyphensBefore[i] + (engine_text::may_hold_hyphen(reference[i]) ? 1 : 0);
        }
        for (std::size_t j = 0; j < typed.size(); ++j) {
            m_typedId[j] = ids.emplace(typed[j], static_cast<std::uint32_t>(ids.size())).first->second;
            m_typedSlot[j] = slot(typedSlots, m_typedId[j]);
            m_typedCompact[j] = engine_text::compact_form_size(typed[j]);
            m_typedHyphensBefore[j + 1] =
                m_typedHyphensBefore[j] + (engine_text::may_hold_hyphen(typed[j]) ? 1 : 0);
        }
        m_typedSlots = typedSlots.size();
        m_passageWords = referenceSlots.size();
        m_referenceJoins.resize(m_passageWords);
        m_referenceCutForm.resize(m_passageWords);
        m_placedSomewhere.assign(typed.size(), -1);
        m_splitJoins.resize(typed.size() * kMaxMergeWords);
        m_typedJoins.resize(m_typedSlots);
        m_pairCost.assign(referenceSlots.size() * m_typedSlots, -1);
    }

    const std::vector<std::string> &reference() const { return m_reference; }
    const std::vector<std::string> &typed() const { return m_typed; }
    EvaluationLanguage language() const { return m_language; }
    const std::vector<std::string> &led() const { return m_led; }
    std::size_t led_by() const { return m_led.size(); }
    // Word i of the typing and of the passage, each with the words that lead
    // the stretch first (they stand before its first passage word).
    const std::string &led_typed(std::size_t i) const
    {
        return i < m_led.size() ? m_led[i] : m_typed[i - m_led.size()];
    }
    const std::string &led_reference(std::size_t i) const
    {
        return i < m_led.size() ? m_led[i] : m_reference[i - m_led.size()];
    }

    // Passage word i and typed word j (from 0) are the same bytes.
    bool same(std::size_t i, std::size_t j) const { return m_referenceId[i] == m_typedId[j]; }
    bool same_passage_words(std::size_t a, std::size_t b) const
    {
        return m_referenceId[a] == m_referenceId[b];
    }
    // Typed word j is one of the passage words, the same bytes (the passage
    // words take the first ids).
    bool in_passage(std::size_t j) const { return m_typedId[j] < m_passageWords; }

    int pair_cost(std::size_t i, std::size_t j)
    {
        if (same(i, j))
            return 0;
        std::int8_t &cost = m_pairCost[m_referenceSlot[i] * m_typedSlots + m_typedSlot[j]];
        if (cost < 0)
            cost = static_cast<std::int8_t>(
                stretch_alignment::pair_cost(m_reference[i], m_typed[j], m_language));
        return cost;
    }

    // How typed word j stands on passage word i: the first of the kinds
    // `accepted` that applies, kNotStanding when none does. The same word is
    // the same bytes, cut off is on the language's form (the last typed word
    // only), a half slip the pair's cost, worked out once.
    Standing standing(std::size_t i, std::size_t j, Standings accepted)
    {
        return word_standing::standing(
            accepted, j + 1 == m_typed.size(), [&] { return same(i, j); },
            [&] {
                // is_strict_incomplete_prefix, on each word's form worked out once
                // (only the last typed word is read cut off).
                return engine_text::is_cut_off(
                    cut_form(&m_lastTypedCutForm, m_typed[j]),
                    cut_form(&m_referenceCutForm[m_referenceSlot[i]], m_reference[i]));
            },
            [&] { return pair_cost(i, j) == kHalf; },
            [&] { return engine_text::is_hyphen_joined_part(m_typed[j], m_reference[i], m_language); });
    }
    bool stands_on(std::size_t i, std::size_t j, Standings accepted)
    {
        return standing(i, j, accepted) != kNotStanding;
    }

    // Typed word j stands, in one of the kinds `accepted`, on some passage
    // word.
    bool stands_somewhere(std::size_t j, Standings accepted)
    {
        for (std::size_t i = 0; i < m_reference.size(); ++i) {
            if (stands_on(i, j, accepted))
                return true;
        }
        return false;
    }
    bool last_stands_somewhere(Standings accepted) { return stands_somewhere(m_typed.size() - 1, accepted); }

    // Whether typed word j is placed on some passage word (placed_somewhere),
    // worked out once: -1 until `place` answers.
    template <typename Place> bool placed_somewhere(std::size_t j, Place place)
    {
        std::int8_t &known = m_placedSomewhere[j];
        if (known < 0)
            known = place() ? 1 : 0;
        return known == 1;
    }

    // The passage words [end - count, end) joined by spaces.
    const std::string &merged(std::size_t end, std::size_t count)
    {
        std::string &joined = m_merged[(end - 1) * kMaxMergeWords + count - 1];
        if (joined.empty())
            joined = typing_join_words_utf8(m_reference, end - count, end);
        return joined;
    }

    // The typed words [j + 1 - count, j] joined by spaces.
    const std::string &split(std::size_t j, std::size_t count)
    {
        std::string &joined = m_split[j * kMaxMergeWords + count - 1];
        if (joined.empty())
            joined = typing_join_words_utf8(m_typed, j + 1 - count, j + 1);
        return joined;
    }

    // One passage word typed as two, or several as one: the words read the
    // same but for the spaces (the policy's spacing kind), or but for the
    // joins of a word's parts (hyphen_slip: "all weather" for "all-weather",
    // "day to day" for "day-to-day", as many words as it has parts). Any
    // other difference is not a slip of the space bar, and a join may not
    // hide it.

    // Typed word j is the passage words [end - count, end) with a space slipped.
    bool merge_slips(std::size_t end, std::size_t count, std::size_t j)
    {
        const std::string &typed = m_typed[j];
        if (m_compactBefore[end] - m_compactBefore[end - count] == m_typedCompact[j] &&
            form(&m_mergedForm[(end - 1) * kMaxMergeWords + count - 1], merged(end, count)) ==
                form(&m_typedForm[j], typed) &&
            spacing_kind(merged(end, count), typed))
            return true;
        return (m_hyphensBefore[end] > m_hyphensBefore[end - count] ||
                m_typedHyphensBefore[j + 1] > m_typedHyphensBefore[j]) &&
               may_read_alike(end - count, end, j, j + 1) &&
               engine_text::hyphen_slip(merged(end, count), typed, m_language);
    }

    // The typed words [j + 1 - count, j] are passage word i with spaces
    // slipped: two by the spacing kind, any number at the joins of its parts
    // (with mistakes in its parts too: ScoringPolicy::part_mistakes).
    bool split_slips(std::size_t i, std::size_t j, std::size_t count)
    {
        const std::string &reference = m_reference[i];
        if (count == 2 &&
            ((m_typedCompact[j - 1] + m_typedCompact[j] == m_compactBefore[i + 1] - m_compactBefore[i] &&
              form(&m_splitForm[j], split(j, 2)) == form(&m_referenceForm[i], reference) &&
              spacing_kind(split(j, 2), reference)) ||
             keys_split(i, j)))
            return true;
        const bool hyphenedWord = m_hyphensBefore[i + 1] > m_hyphensBefore[i];
        if (!hyphenedWord && m_typedHyphensBefore[j + 1] == m_typedHyphensBefore[j + 1 - count])
            return false;
        // By what each reads without its joins (read once per stretch); a
        // passage word's part slips against each run of typed words once per
        // stretch and, by their words, once per evaluation.
        const std::string &typed = split(j, count);
        const auto joinsSlipped = [&] {
            return reference != typed && may_read_alike(i, i + 1, j + 1 - count, j + 1) &&
                   engine_text::hyphen_slip(joins(&m_referenceJoins[m_referenceSlot[i]], reference),
                                            joins(&m_splitJoins[j * kMaxMergeWords + count - 1], typed));
        };
        if (!hyphenedWord)
            return joinsSlipped();
        const auto known =
            m_partsSlip.try_emplace((m_hyphensBefore[i] * m_typed.size() + j) * kMaxMergeWords + count - 1, false);
        if (known.second)
            known.first->second = joinsSlipped() || part_slip(reference, typed, m_language);
        return known.first->second;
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
                for (std::size_t count = 2; count <= std::min<std::size_t>(j, kMaxMergeWords); ++count) {
                    if (split_slips(i - 1, j - 1, count))
                        return true;
                }
            }
        }
        return false;
    }

private:
    const std::vector<std::string> &m_reference;
    const std::vector<std::string> &m_typed;
    EvaluationLanguage m_language;
    std::vector<std::string> m_led;
    std::vector<std::uint32_t> m_referenceId; // equal words, equal ids, on both sides
    std::vector<std::uint32_t> m_typedId;
    std::vector<std::uint32_t> m_referenceSlot; // distinct passage words, from 0
    std::vector<std::uint32_t> m_typedSlot;     // distinct typed words, from 0
    std::size_t m_typedSlots = 0;
    std::size_t m_passageWords = 0;      // distinct passage words
    std::vector<std::int8_t> m_pairCost; // by slots; -1 until asked
    // Compact bytes (compact_form_size) of the passage words before i, and of
    // each typed word: a pair of the spacing kind has equal counts, cheap to
    // check first; the space between joined words is dropped too, so a run of
    // words keeps the sum of its words' counts.
    std::vector<std::size_t> m_compactBefore;
    std::vector<std::size_t> m_typedCompact;
    // Words that may hold a hyphen (may_hold_hyphen) before passage word i and
    // before typed word j: a join with none in it is no hyphen slip.
    std::vector<std::size_t> m_hyphensBefore;
    std::vector<std::size_t> m_typedHyphensBefore;
    std::vector<std::string> m_merged; // by (end - 1, count - 1); empty until asked
    std::vector<std::string> m_split;  // by (j, count - 1); empty until asked
    // The policy's spacing forms (a pair of the spacing kind has equal ones)
    // of the words and joins above, each worked out when first compared.
    std::vector<LazyForm> m_referenceForm;
    std::vector<LazyForm> m_typedForm;
    std::vector<LazyForm> m_mergedForm;
    std::vector<LazyForm> m_splitForm; // of the two typed words ending at j
    // Of the Kruti Dev keys of the two typed words ending at j joined (empty
    // for words not both Kruti Dev), for a Hindi passage in Unicode.
    std::vector<LazyForm> m_keysJoinedForm;
    // The forms a word cut off by the stop is read in
    // (interpreter_compact_form), by passage word slot and of the last typed word.
    std::vector<LazyForm> m_referenceCutForm;
    LazyForm m_lastTypedCutForm;
    // split_slips' reading of a passage word's parts, by (passage word
    // holding a hyphen, j, count - 1), and what the words and runs it
    // compares read without their joins (by passage word slot, and as split).
    std::unordered_map<std::size_t, bool> m_partsSlip;
    std::vector<std::int8_t> m_placedSomewhere; // by typed word; -1 until asked
    std::vector<std::shared_ptr<const engine_text::JoinsRead>> m_referenceJoins;
    std::vector<std::shared_ptr<const engine_text::JoinsRead>> m_splitJoins;
    std::vector<std::shared_ptr<const engine_text::JoinsRead>> m_typedJoins; // by typed word slot

    const engine_text::JoinsRead &joins(std::shared_ptr<const engine_text::JoinsRead> *known,
                                        const std::string &text)
    {
        if (*known == nullptr)
            *known = engine_text::joins_read(text, m_language);
        return **known;
    }

    // Passage words [first, end) and typed words [typedFirst, typedEnd) may
    // read alike without their joins (engine_text::hyphen_slip): a text is
    // read word by word, so each word's joins stand between its parts and
    // the words read as many bytes on either side. Most runs that are no
    // slip are told apart so, by what each word reads, read once.
    bool may_read_alike(std::size_t first, std::size_t end, std::size_t typedFirst, std::size_t typedEnd)
    {
        // The bytes words [from, to) read without their joins; none where a
        // join stands at a word's edge.
        const auto partsBytes = [this](std::size_t from, std::size_t to, const auto &words, auto *known,
                                       const auto &slot) -> std::optional<std::size_t> {
            std::size_t bytes = 0;
            for (std::size_t k = from; k < to; ++k) {
                const engine_text::JoinsRead &read = joins(&(*known)[slot[k]], words[k]);
                if (!read.partsRead)
                    return std::nullopt;
                bytes += read.parts.size();
            }
            return bytes;
        };
        const std::optional<std::size_t> passage =
            partsBytes(first, end, m_reference, &m_referenceJoins, m_referenceSlot);
        return passage && passage == partsBytes(typedFirst, typedEnd, m_typed, &m_typedJoins, m_typedSlot);
    }

    const std::string &form(LazyForm *lazy, const std::string &word)
    {
        return lazy->get([&] { return ScoringPolicy::spacing_form(word, m_language); });
    }

    const std::string &cut_form(LazyForm *lazy, const std::string &word)
    {
        return lazy->get([&] { return engine_text::interpreter_compact_form(word, m_language); });
    }

    // Typed words j - 1 and j are Kruti Dev keys split inside the keys of a
    // letter, passage word i joined ("yksxk sa" for "yksxksa" or "लोगों":
    // the keys of ों typed across the space): word by word they read as
    // other letters, joined as the passage word (its very keys, where the
    // passage is written in Kruti Dev).
    bool keys_split(std::size_t i, std::size_t j)
    {
        if (m_language != EvaluationLanguage::Hindi)
            return false;
        const std::string &reference = m_reference[i];
        if (is_kruti_dev_word(reference, m_language))
            return reference.size() == m_typed[j - 1].size() + m_typed[j].size() &&
                   reference.compare(0, m_typed[j - 1].size(), m_typed[j - 1]) == 0 &&
                   reference.compare(m_typed[j - 1].size(), std::string::npos, m_typed[j]) == 0;
        const std::string &joined = m_keysJoinedForm[j].get([&] {
            return is_kruti_dev_word(m_typed[j - 1], m_language) && is_kruti_dev_word(m_typed[j], m_language)
                       ? ScoringPolicy::spacing_form(m_typed[j - 1] + m_typed[j], m_language)
                       : std::string();
        });
        return !joined.empty() && joined == form(&m_referenceForm[i], reference);
    }

    bool spacing_kind(const std::string &spaced, const std::string &joined) const
    {
        return ScoringPolicy::get_tag_from_pair(spaced, joined, m_language) ==
               ScoringPolicy::ErrorTag::Spacing;
    }
};

// An alignment of a stretch: what it costs and its rows, where its stop
// lies and what it finds.
struct Realigned
{
    int cost = kUnreachable;
    AlignmentRows rows;
    std::size_t unreached = 0;  // passage words after the last typed word
    std::size_t matched = 0;    // typed words on their own passage word
    std::size_t added = 0;      // typed words on no passage word
    bool endsOnItsWord = false; // the last typed word stands on its own passage word
    StopReading stop;           // where the stop was read (an open end), and why
    StopChoice choice = StopChoice::Kept; // why a pass took these rows
};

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
// too (those before the stretch counted) is the typist's going on, a place
// ahead of the typing in place only where the typing clearly stands there
// (jump_stands: not a word typed early whose run stands whole far on); where it
// stands only elsewhere while the run one word back goes on so, the typist
// went on there, one word past that run; of places alike, the nearest to where the
// typist was, as many passage words on as words were typed, the later on a
// tie (a run typed twice stands at its first copy, just behind, so a stop
// there stays open to it; "Reserve Bank of" typed after "the first of"
// stands in "under the Reserve Bank of", not in the passage's opening
// words). Where no run stands whole after it, the typist may have gone on
// with one word slipped after a stretch left out: two of three typed words
// standing further on, where the words typed after the last whole run do
// not stand in place ("form by post" after "live in", the twelve words
// between left out). Last typed words that stand on none of the stretch's
// words, in any kind, were typed wrong on the passage words after the last
// word typed in order, the words after them unreached: "We met zebra qzxv"
// for "We met in the big hall." is two words typed wrong on "in the", not
// "in the" left out and the wrong words laid over "big hall.". With the rule
// that placed it (`why`); without a whole run the typist is at the
// stretch's start, after the words typed right that lead it. A pass reads
// it once over its words and hands it to every alignment of them.
StopReading stop_reading(StretchWords &words);

// The passage words a reading of the stop may lay typed words on, from the
// stretch's first: up to where the last three typed words pin the stop
// (`stop`), else as far past the words the typist reached as the typed
// words after them can cover, each joining at most kMaxMergeWords passage
// words, after a skipped line or two (kFarthestSlippedRun).
std::size_t stop_reading_span(const StretchWords &words, const StopReading &stop);

// Whether an alignment may add a typed word (stand it on no passage word).
enum class Adding : std::uint8_t { Allowed, NoWordAdded };

// The cheapest alignment of the passage words with the typed words, every
// passage word typed, typed wrong or left out; with NoWordAdded every typed
// word stands on a passage word.
// Only an alignment cheaper than `bound` is of use to the caller: a cell that
// costs as much is never left, so the work follows the cheap cells alone,
// and when nothing cheaper exists no rows come back (cost kUnreachable).
// The cells below the bound, and so the alignment chosen, are those of the
// whole table; with `maxDrift` (drift_allowed), of the cells that many words
// from the diagonal at most.
Realigned align_stretch(StretchWords &words, Adding adding, int bound, std::size_t maxDrift);

// The same where the stop is read (an open end): the passage words after the
// last typed word are free, but for those the typist reached (`stop`, the
// reading of these words or of the words they were cut from), and the stop
// lies where the last three typed words stand when they do (a run typed
// twice there is added, not laid over the passage words after it).
Realigned align_to_the_stop(StretchWords &words, const StopReading &stop, Adding adding, int bound,
                            std::size_t maxDrift);

} // namespace stretch_alignment
