#include "engine/scoring/scoring_policy.h"
#include "engine/records/last_typed_row.h"
#include "engine/text/adjacent_transposition.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/unit_edit_distance.h"
#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"
#include "engine/text/word_forms.h"

#include "engine/scoring/hindi_word_forms.h"
#include "engine/scoring/kruti_visual_equivalence.h"
#include "engine/scoring/pair_class_memo.h"
#include "engine/scoring/row_charges.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

// Tier of each ErrorTag value, indexed by the value itself.
constexpr std::int32_t kTierByTag[] = {4, 0, 3, 1, 2, 4, 4, 4, 4, 4, 4};

const char *const kFullErrorKeystrokes = "full_error_keystrokes";
const char *const kHalfErrorKeystrokes = "half_error_keystrokes";

bool has_whitespace(const std::string &word)
{
    return std::any_of(word.begin(), word.end(), [](char c) {
        return engine_text::is_tab_newline_or_space(static_cast<unsigned char>(c));
    });
}

ErrorTag classify_reconciled_error_tag(const std::string &reference, const std::string &typed)
{
    if (reference.empty() || typed.empty())
        return ErrorTag::Substitution;
    if (reference == typed)
        return ErrorTag::Correct;

    const std::string refCompact = engine_text::compact_form(reference);
    const std::string typedCompact = engine_text::compact_form(typed);
    if (refCompact == typedCompact) {
        if (engine_text::ascii_lower(reference) == engine_text::ascii_lower(typed) ||
            is_english_title_case_only_difference(reference, typed))
            return ErrorTag::Capitalization;
        if (has_whitespace(reference) || has_whitespace(typed))
            return ErrorTag::Spacing;
        return ErrorTag::Spelling;
    }

    if (engine_text::is_code_point_transposition(refCompact, typedCompact))
        return ErrorTag::Spelling;
    if (refCompact.size() > 1 && !typedCompact.empty() &&
        refCompact.compare(1, std::string::npos, typedCompact) == 0)
        return ErrorTag::Spelling;
    return engine_text::one_edit_apart(reference, typed) ? ErrorTag::Spelling : ErrorTag::Substitution;
}

// The most code points one letter holds (क्ष् ).
constexpr std::size_t kMostPointsOfALetter = 4;

// Lead bytes of a UTF-8 text: one a code point, at most one a damaged byte.
std::size_t lead_bytes(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Two texts one letter apart (added, dropped or changed) share every code
// point at their two ends but that letter's: most pairs of other words are
// told apart here, before their letters are cut.
bool may_be_one_letter_apart(std::string_view a, std::string_view b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t start = 0;
    while (start < shorter && a[start] == b[start])
        ++start;
    std::size_t end = 0;
    while (end < shorter && a[a.size() - 1 - end] == b[b.size() - 1 - end])
        ++end;
    const std::size_t shared = lead_bytes(a.substr(0, start)) + lead_bytes(a.substr(a.size() - end));
    return shared + kMostPointsOfALetter >= std::max(lead_bytes(a), lead_bytes(b));
}

// Two letters swapped keep a text's bytes, in another order.
bool same_bytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    std::array<int, 256> count{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        ++count[static_cast<unsigned char>(a[i])];
        --count[static_cast<unsigned char>(b[i])];
    }
    return std::all_of(count.begin(), count.end(), [](int c) { return c == 0; });
}

// The pair classifier in Devanagari letters (engine_text::devanagari_letters)
// of what the two words read, or in the keys typed: a slip of one letter or
// of one key is a spelling slip, whichever finds it (one Kruti Dev key may
// read as two letters, one letter may take two keys). Both words are
// non-empty and differ. Each word's forms are read once per evaluation
// (hindi_word_forms).
ErrorTag classify_hindi_error_tag(const std::string &reference, const std::string &typed)
{
    const std::shared_ptr<const HindiWordForms> referenceForms = hindi_word_forms(reference);
    const std::shared_ptr<const HindiWordForms> typedForms = hindi_word_forms(typed);
    const HindiWordForms &r = *referenceForms;
    const HindiWordForms &t = *typedForms;
    if (r.reading() == t.reading())
        return ErrorTag::Correct;
    if (r.compact() == t.compact()) {
        return has_whitespace(reference) || has_whitespace(typed) ? ErrorTag::Spacing : ErrorTag::Spelling;
    }
    const auto apart = [](std::size_t a, std::size_t b) { return std::max(a, b) - std::min(a, b); };
    // A slip of one key moves the count of the keys' code points by one at
    // most: most pairs of other words are told apart before their keys.
    if (apart(r.points(), t.points()) <= 1 && engine_text::one_code_point_slip_apart(reference, typed))
        return ErrorTag::Spelling;
    // Two swapped letters keep the word's code points; one letter added,
    // dropped or changed moves their count by at most one letter's. Most
    // pairs of other words are told apart here, before their letters.
    const bool maySwap = r.compactPoints() == t.compactPoints() && same_bytes(r.compact(), t.compact());
    const bool mayDifferByOne = apart(r.readingPoints(), t.readingPoints()) <= kMostPointsOfALetter &&
                                may_be_one_letter_apart(r.reading(), t.reading());
    if (maySwap && engine_text::is_adjacent_transposition(r.compactLetters(), t.compactLetters()))
        return ErrorTag::Spelling;
    if (mayDifferByOne && engine_text::one_edit_apart(r.readingLetters(), t.readingLetters()))
        return ErrorTag::Spelling;
    // Kruti Dev keys split inside the keys of a letter ("yksxk sa" for
    // "लोगों": the keys of ों typed across the space) read word by word as
    // other letters, joined as the passage word: a slip of that letter, as
    // the same keys are in a passage written in them (one key apart).
    if (has_whitespace(typed)) {
        std::string joined;
        std::copy_if(typed.begin(), typed.end(), std::back_inserter(joined), [](char c) {
            return !engine_text::is_tab_newline_or_space(static_cast<unsigned char>(c));
        });
        if (hindi_word_forms(joined)->compact() == r.compact())
            return ErrorTag::Spelling;
    }
    return ErrorTag::Substitution;
}

// The structural kinds are free, and the rows of a side-by-side pair are
// charged one by one: neither is charged as one pair.
bool charged_as_one_pair(MistakeGroupType kind)
{
    switch (kind) {
    case MistakeGroupType::AlignmentShift:
    case MistakeGroupType::EquivalentRetry:
    case MistakeGroupType::SpacingEquivalence:
    case MistakeGroupType::SideBySidePair:
    case MistakeGroupType::Ghost:
        return false;
    default:
        return true;
    }
}

bool try_pair_from_two_rows(const AlignmentRows &rows, int a, int b, std::string *reference,
                            std::string *typed)
{
    const int count = static_cast<int>(rows.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    const AlignmentRow &rowA = rows[static_cast<size_t>(a)];
    const AlignmentRow &rowB = rows[static_cast<size_t>(b)];
    const bool aOmission = row_kind(rowA) == ErrorTag::Omission;
    const bool aAddition = row_kind(rowA) == ErrorTag::Addition;
    const bool bOmission = row_kind(rowB) == ErrorTag::Omission;
    const bool bAddition = row_kind(rowB) == ErrorTag::Addition;

    if (aOmission && bAddition && !row_reference(rowA).empty() && !row_typed(rowB).empty()) {
        *reference = row_reference(rowA);
        *typed = row_typed(rowB);
        return true;
    }
    if (aAddition && bOmission && !row_typed(rowA).empty() && !row_reference(rowB).empty()) {
        *reference = row_reference(rowB);
        *typed = row_typed(rowA);
        return true;
    }
    if ((aOmission && bAddition) || (aAddition && bOmission)) {
        const std::string joinedRef = row_reference(rowA) + row_reference(rowB);
        const std::string joinedTyped = row_typed(rowA) + row_typed(rowB);
        if (joinedRef.empty() || joinedTyped.empty())
            return false;
        *reference = joinedRef;
        *typed = joinedTyped;
        return true;
    }
    return false;
}

// A realigned tail stands for the last typed word it moved (the pair of its
// second and third anchors) from the row it starts on (its first anchor,
// typed right or completed by the word before the last); each of its other
// rows is charged for what it holds: a passage word the move passed over was
// left out, as it would be anywhere, and a word typed on a row of its own
// stays typed so.
bool charged_on_its_own(const LogicalMistakeGroup &group, std::int32_t r)
{
    return group.kind() == MistakeGroupType::RealignedTail && r != group.anchor1 && r != group.anchor2 &&
           r != group.anchor3;
}

// The word pair that stands for a group, or false when the group has none;
// `from` receives the rows the pair was taken from, passage word's first.
bool find_group_pair(const AlignmentRows &rows, const LogicalMistakeGroup &group, std::string *reference,
                     std::string *typed, std::vector<std::int32_t> *from)
{
    if (group.anchor2 >= 0 && group.anchor3 >= 0 && row_in_range(rows, group.anchor2) &&
        row_in_range(rows, group.anchor3)) {
        *reference = row_reference(rows[static_cast<size_t>(group.anchor2)]);
        *typed = row_typed(rows[static_cast<size_t>(group.anchor3)]);
        *from = {group.anchor2, group.anchor3};
        return !reference->empty() && !typed->empty();
    }
    if ((group.kind() == MistakeGroupType::Retry || group.kind() == MistakeGroupType::RealignedTail) &&
        (group.anchor2 < 0 || group.anchor3 < 0))
        return false;
    for (const std::int32_t index : group.rows) {
        if (!row_in_range(rows, index))
            continue;
        const AlignmentRow &row = rows[static_cast<size_t>(index)];
        if (!row_reference(row).empty() && !row_typed(row).empty()) {
            *reference = row_reference(row);
            *typed = row_typed(row);
            *from = {index};
            return true;
        }
    }
    if (group.rows.size() >= 2) {
        for (size_t i = 0; i < group.rows.size(); ++i) {
            for (size_t j = i + 1; j < group.rows.size(); ++j) {
                if (try_pair_from_two_rows(rows, group.rows[i], group.rows[j], reference, typed)) {
                    *from = {group.rows[i], group.rows[j]};
                    return true;
                }
            }
        }
    }
    return false;
}

// The rows a group's charge may show on, best first: those it was judged
// on, then the group's own.
std::vector<std::int32_t> charge_candidates(std::vector<std::int32_t> first, const LogicalMistakeGroup &group)
{
    first.insert(first.end(), group.rows.begin(), group.rows.end());
    return first;
}

// Puts a group's charge on the first candidate row that carries none yet and
// shows a word, a row the result shows before one it hides (a word typed
// elsewhere, or never reached); a charge that finds none is carried as a
// further charge of the first candidate in range (of the first row when none
// is).
void place_charge(std::vector<RowCharge> &charges, const AlignmentRows &rows,
                  const std::vector<std::int32_t> &candidates, RowCharge charge)
{
    const auto canCarry = [&](std::int32_t index, bool shownOnly) {
        if (!row_in_range(rows, index) || charges[static_cast<size_t>(index)].kind != ErrorTag::Correct)
            return false;
        const AlignmentRow &row = rows[static_cast<size_t>(index)];
        const ErrorTag own = row_kind(row);
        const bool hidden =
            own == ErrorTag::SkippedByJump || own == ErrorTag::Unreached || own == ErrorTag::NotTyped;
        return !(row_reference(row).empty() && row_typed(row).empty()) && !(shownOnly && hidden);
    };
    for (const bool shownOnly : {true, false}) {
        for (const std::int32_t index : candidates) {
            if (!canCarry(index, shownOnly))
                continue;
            RowCharge &target = charges[static_cast<size_t>(index)];
            charge.reached = target.reached;
            charge.transposition = target.transposition;
            charge.transposed_word = target.transposed_word;
            target = std::move(charge);
            return;
        }
    }
    const auto inRange = std::find_if(candidates.begin(), candidates.end(),
                                      [&rows](std::int32_t index) { return row_in_range(rows, index); });
    if (inRange != candidates.end())
        charges[static_cast<size_t>(*inRange)].also.push_back(charge.kind);
    else if (!charges.empty())
        charges.front().also.push_back(charge.kind);
}

// The words of the rows a transposition spans, passage words and typed
// words each in text order (a word moved past its neighbour spans a row
// left out, the neighbour's and a row added).
std::pair<std::string, std::string> transposition_words(const AlignmentRows &rows,
                                                        const LogicalMistakeGroup &group)
{
    const auto [first, last] = std::minmax_element(group.rows.begin(), group.rows.end());
    std::string passage;
    std::string typed;
    for (std::int32_t index = std::max(*first, 0); index <= *last && row_in_range(rows, index); ++index) {
        for (const auto &[word, words] :
             {std::pair(&row_reference(rows[static_cast<size_t>(index)]), &passage),
              std::pair(&row_typed(rows[static_cast<size_t>(index)]), &typed)}) {
            if (word->empty())
                continue;
            if (!words->empty())
                words->push_back(' ');
            *words += *word;
        }
    }
    return {passage, typed};
}

// Marks the rows of each word transposition: the transposition counts one
// mistaken word, its added word's or else its first typed word's (never the
// misspelt word's, a mistake of its own).
void mark_transposition_rows(std::vector<RowCharge> &charges, const AlignmentRows &rows,
                             const LogicalMistakeGroup &group, std::int32_t slipRow)
{
    std::int32_t moved = -1;
    for (const std::int32_t index : group.rows) {
        if (!row_in_range(rows, index) || row_typed(rows[static_cast<size_t>(index)]).empty() ||
            index == slipRow)
            continue;
        if (row_reference(rows[static_cast<size_t>(index)]).empty()) {
            moved = index;
            break;
        }
        if (moved < 0 || index < moved)
            moved = index;
    }
    for (const std::int32_t index : group.rows) {
        if (!row_in_range(rows, index))
            continue;
        charges[static_cast<size_t>(index)].transposition = true;
        charges[static_cast<size_t>(index)].transposed_word = index == moved;
    }
}

// The rules of a passage word joined by hyphens typed as its parts
// (ScoringPolicy::part_mistakes), over its parts and the typed ones.
class CompoundParts
{
public:
    CompoundParts(const std::string &reference, const engine_text::HyphenParts &parts,
                  EvaluationLanguage language)
        : m_reference(reference), m_parts(parts), m_language(language),
          m_otherwise(parts.passage.size() * parts.typed.size(), kNotRead)
    {
    }

    // Stopped inside the word, its parts typed as far as the stop: the
    // examiner reads the word typed whole and cut off there ("state of the"
    // is "state-of-the", "staate of the" "staate-of-the", a full each), as
    // the last word typed at the stop is read. Fewer typed parts than the
    // word has, standing on its first parts as read_mistakes reads them: the
    // parts before the last typed right or slipped, at least as many as
    // typed otherwise, and one typed right where one is typed otherwise.
    bool cut_at_the_stop(std::vector<ErrorTag> *mistakes) const
    {
        const std::size_t m = m_parts.typed.size();
        if (m >= m_parts.passage.size())
            return false;
        int right = 0;
        int good = 0;
        int bad = 0;
        for (std::size_t k = 0; k + 1 < m; ++k) {
            const ErrorTag kind = otherwise(k, k);
            right += kind == ErrorTag::Correct ? 1 : 0;
            (halves(kind) == 2 ? bad : good) += 1;
        }
        if (good == 0 || good < bad || (bad > 0 && right == 0))
            return false;
        const ErrorTag cut = ScoringPolicy::get_tag_from_pair(m_reference, m_parts.typed_whole(), m_language);
        mistakes->assign(cut == ErrorTag::Correct ? 0 : 1, cut);
        return true;
    }

    // Anywhere else each mistake in the parts is charged as in a word of its
    // own, as the examiner charges the words of a passage: a part typed
    // otherwise what it costs in the word typed whole ("state of the atr": a
    // half), a part left out an omission, a part typed again right after
    // itself an added word, whichever copy carries the word's punctuation
    // ("two wheelers wheelers," for "two-wheelers,": the split and one word
    // added). The cheapest such reading, in half mistakes (on
    // a tie a part typed before one left out, before one added); none where
    // it has more full mistakes than parts typed right or slipped, or a full
    // mistake and no part typed as it stands (at the stop, a last part cut
    // off there stands so): the typed words are then no typing of the word
    // ("with a" after "Part" is not "IV-A" typed with its first part wrong,
    // but the passage words after it; "sellf gover" at the stop is
    // "self-government." with a slip, cut off).
    bool read_mistakes(bool atTheStop, std::vector<ErrorTag> *mistakes) const
    {
        const std::size_t n = m_parts.passage.size();
        const std::size_t m = m_parts.typed.size();
        // With no typed part as a part of the word stands (nor, at the stop,
        // the last one cut off there), only a reading that slips every part,
        // typed in order, none left out or added, has no more full mistakes
        // than parts typed right: the cheapest reading is no other.
        bool asItStands = false;
        for (std::size_t t = 0; t < m && !asItStands; ++t) {
            for (std::size_t k = 0; k < n && !asItStands; ++k)
                asItStands = m_parts.passageRead[k] == m_parts.typedRead[t] ||
                             (atTheStop && t + 1 == m &&
                              engine_text::is_cut_off(m_parts.typedRead[t], m_parts.passageRead[k]));
        }
        if (!asItStands) {
            if (m != n)
                return false;
            for (std::size_t k = 0; k < n; ++k) {
                if (halves(otherwise(k, k)) == 2)
                    return false;
            }
        }
        std::vector<Cell> table((n + 1) * (m + 1));
        const auto at = [&](std::size_t k, std::size_t t) -> Cell & { return table[k * (m + 1) + t]; };
        at(0, 0).cost = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            for (std::size_t t = 0; t <= m; ++t) {
                Cell &cell = at(k, t);
                // At the stop the last typed part may be its part's start,
                // cut off there: no sign of another word.
                const bool cutOff = atTheStop && k > 0 && t == m &&
                                    engine_text::is_cut_off(m_parts.typedRead[t - 1], m_parts.passageRead[k - 1]);
                const auto consider = [&cell, cutOff](const Cell &from, ErrorTag kind, Step step) {
                    if (from.cost == kNoReading)
                        return;
                    // A part typed twice adds its first copy.
                    const int added = step == Step::TypedTwice ? 1 : 0;
                    const int cost = from.cost + halves(kind) + added * halves(ErrorTag::Addition);
                    if (cost >= cell.cost)
                        return;
                    const bool full = halves(kind) == 2;
                    const bool typed = step == Step::Typed || step == Step::TypedTwice;
                    cell = {cost,
                            from.right + (typed && (kind == ErrorTag::Correct || cutOff) ? 1 : 0),
                            from.good + (typed && !full ? 1 : 0),
                            from.bad + (full ? 1 : 0) + added,
                            kind,
                            step};
                };
                if (k > 0 && t > 0)
                    consider(at(k - 1, t - 1), otherwise(k - 1, t - 1), Step::Typed);
                if (k > 0)
                    consider(at(k - 1, t), ErrorTag::Omission, Step::LeftOut);
                if (t > 1 && typed_again(t - 1))
                    consider(at(k, t - 1), ErrorTag::Addition, Step::TypedAgain);
                if (k > 0 && t > 1 && typed_again(t - 1))
                    consider(at(k - 1, t - 2), otherwise(k - 1, t - 1), Step::TypedTwice);
            }
        }
        const Cell &read = at(n, m);
        if (read.cost == kNoReading || read.good < read.bad || (read.bad > 0 && read.right == 0))
            return false;
        mistakes->clear();
        for (std::size_t k = n, t = m; k > 0 || t > 0;) {
            const Cell &cell = at(k, t);
            if (cell.kind != ErrorTag::Correct)
                mistakes->insert(mistakes->begin(), cell.kind);
            if (cell.step == Step::TypedTwice)
                mistakes->insert(mistakes->begin(), ErrorTag::Addition);
            k -= cell.step == Step::TypedAgain ? 0 : 1;
            t -= cell.step == Step::LeftOut ? 0 : cell.step == Step::TypedTwice ? 2 : 1;
        }
        return true;
    }

private:
    // TypedAgain: a typed part that is the one before it again, added;
    // TypedTwice: a passage part typed as the two typed parts alike before
    // it, the first added (the punctuation on the second).
    enum class Step : std::uint8_t { Typed, LeftOut, TypedAgain, TypedTwice };
    static constexpr int kNoReading = std::numeric_limits<int>::max();
    struct Cell
    {
        int cost = kNoReading;
        int right = 0; // parts typed as they stand
        int good = 0;  // parts typed right or slipped (a half)
        int bad = 0;  // mistakes of a full
        ErrorTag kind = ErrorTag::Correct;
        Step step = Step::Typed;
    };

    static int halves(ErrorTag kind) { return ScoringPolicy::half_mistakes(ScoringPolicy::tier_for_tag(kind)); }

    bool typed_again(std::size_t t) const { return m_parts.typed_again(t, m_language); }

    // Part k typed as typed part t: right, or what it costs in the word typed
    // whole; read once per pair of parts, however many readings ask.
    ErrorTag otherwise(std::size_t k, std::size_t t) const
    {
        std::int32_t &known = m_otherwise[k * m_parts.typed.size() + t];
        if (known == kNotRead)
            known = static_cast<std::int32_t>(
                m_parts.passageRead[k] == m_parts.typedRead[t]
                    ? ErrorTag::Correct
                    : ScoringPolicy::get_tag_from_pair(m_reference, m_parts.with_part(k, t), m_language));
        return static_cast<ErrorTag>(known);
    }

    static constexpr std::int32_t kNotRead = -1;
    const std::string &m_reference;
    const engine_text::HyphenParts &m_parts;
    EvaluationLanguage m_language;
    mutable std::vector<std::int32_t> m_otherwise; // by (k, t); kNotRead until asked
};

// `read` of the typed words as the passage word's parts, split once; false
// where they are none (engine_text::hyphen_parts_typed).
template <typename Read>
bool read_parts(const std::string &reference, const std::string &typed, EvaluationLanguage language,
                Read read)
{
    engine_text::HyphenParts parts;
    if (!engine_text::hyphen_parts_typed(reference, typed, language, &parts))
        return false;
    return read(CompoundParts{reference, parts, language});
}

// The parts' mistakes anywhere or, `atTheStop`, the last part perhaps cut
// off by the stop.
bool compound_mistakes(const CompoundParts &compound, bool atTheStop, std::vector<ErrorTag> *mistakes)
{
    return (atTheStop && compound.cut_at_the_stop(mistakes)) || compound.read_mistakes(atTheStop, mistakes);
}

} // namespace

const char *ScoringPolicy::error_tag_to_etype(ErrorTag tag)
{
    return etype_of_row_kind(tag);
}

ScoringPolicy::ErrorTag ScoringPolicy::get_tag_from_etype(const std::string &etype)
{
    return row_kind_of_etype(etype);
}

ScoringPolicy::ErrorTag ScoringPolicy::get_tag_from_pair(const std::string &reference,
                                                         const std::string &typed,
                                                         EvaluationLanguage language)
{
    if (reference.empty() || typed.empty() || reference == typed)
        return classify_reconciled_error_tag(reference, typed);
    // Memoised for the evaluation that asks (PairClassMemo).
    return static_cast<ErrorTag>(PairClassMemo::classify(
        reference, typed, language, [](const std::string &a, const std::string &b, EvaluationLanguage l) {
            return static_cast<std::int32_t>(l == EvaluationLanguage::Hindi
                                                 ? classify_hindi_error_tag(a, b)
                                                 : classify_reconciled_error_tag(a, b));
        }));
}

std::string ScoringPolicy::spacing_form(const std::string &word, EvaluationLanguage language)
{
    // The compact forms the two classifiers compare before they name the spacing kind.
    return language == EvaluationLanguage::Hindi
               ? engine_text::reading_compact_form(word_reading(word, language))
               : engine_text::compact_form(word);
}

bool ScoringPolicy::part_mistakes(const std::string &reference, const std::string &typed,
                                  EvaluationLanguage language, bool atTheStop,
                                  std::vector<ErrorTag> *mistakes)
{
    return read_parts(reference, typed, language, [&](const CompoundParts &compound) {
        return compound_mistakes(compound, atTheStop, mistakes);
    });
}

bool ScoringPolicy::is_part_slip(const std::string &reference, const std::string &typed,
                                 EvaluationLanguage language)
{
    // part_mistakes anywhere, then at the stop, on one split of the parts.
    return read_parts(reference, typed, language, [](const CompoundParts &compound) {
        std::vector<ErrorTag> mistakes;
        return compound_mistakes(compound, false, &mistakes) || compound_mistakes(compound, true, &mistakes);
    });
}

ScoringPolicy::PairPenaltyTier ScoringPolicy::tier_for_tag(ErrorTag tag)
{
    const auto value = static_cast<std::int32_t>(tag);
    if (value < 0 || value > 10)
        return PairPenaltyTier::Full;
    return static_cast<PairPenaltyTier>(kTierByTag[value]);
}

const char *ScoringPolicy::etype_of_pair(const std::string &reference, const std::string &typed,
                                         EvaluationLanguage language)
{
    return error_tag_to_etype(get_tag_from_pair(reference, typed, language));
}

ScoringPolicy::PairPenaltyTier ScoringPolicy::classify_pair(const std::string &reference,
                                                            const std::string &typed,
                                                            EvaluationLanguage language)
{
    return tier_for_tag(get_tag_from_pair(reference, typed, language));
}

bool ScoringPolicy::is_half_penalty_tier(PairPenaltyTier tier)
{
    return tier == PairPenaltyTier::HalfCapitalization || tier == PairPenaltyTier::HalfSpelling ||
           tier == PairPenaltyTier::HalfSpacing;
}

int ScoringPolicy::half_mistakes(PairPenaltyTier tier)
{
    if (tier == PairPenaltyTier::NoPenalty)
        return 0;
    return is_half_penalty_tier(tier) ? 1 : 2;
}

ScoringPolicy::ErrorTag ScoringPolicy::row_charged_as(const AlignmentRow &row, EvaluationLanguage language)
{
    const ErrorTag kind = row_kind(row);
    return kind_charged_by_pair(kind) ? get_tag_from_pair(row_reference(row), row_typed(row), language)
                                      : kind;
}

std::vector<RowCharge> ScoringPolicy::charge_rows(const AlignmentRows &rows,
                                                  const LogicalMistakeGroups &groups,
                                                  EvaluationLanguage language)
{
    const size_t count = rows.size();
    std::vector<RowCharge> charges(count);
    const std::int32_t lastTypedRow = last_typed_row(rows);

    std::vector<int> owner(count, -1);
    std::vector<bool> tailMark(count, false);
    for (size_t g = 0; g < groups.size(); ++g) {
        const LogicalMistakeGroup &group = groups[g];
        for (const std::int32_t index : group.rows) {
            if (row_in_range(rows, index))
                owner[static_cast<size_t>(index)] = static_cast<int>(g);
        }
        const std::int32_t taken = group.tail ? tail_group_last_row(group) : -1;
        for (std::int64_t r = static_cast<std::int64_t>(taken) + 1;
             taken >= 0 && r < static_cast<std::int64_t>(count); ++r)
            tailMark[static_cast<size_t>(r)] = true;
    }
    for (size_t r = 0; r < count; ++r)
        charges[r].reached = !tailMark[r] && !is_past_the_stop(static_cast<std::int32_t>(r), lastTypedRow);
    for (const LogicalMistakeGroup &group : groups) {
        if (group.kind() == MistakeGroupType::WordTransposition && !group.rows.empty())
            mark_transposition_rows(charges, rows, group,
                                    transposition_has_slip(rows, group) ? group.anchor3 : -1);
    }

    // Rows of no group, rows of a side-by-side pair and the rows of a
    // realigned tail but the pair it moved are charged one by one; a row
    // after a tail group's end is not.
    for (size_t r = 0; r < count; ++r) {
        if (tailMark[r])
            continue;
        if (owner[r] >= 0 &&
            groups[static_cast<size_t>(owner[r])].kind() != MistakeGroupType::SideBySidePair &&
            !charged_on_its_own(groups[static_cast<size_t>(owner[r])], static_cast<std::int32_t>(r)))
            continue;
        const AlignmentRow &row = rows[r];
        switch (const ErrorTag kind = row_charged_as(row, language)) {
        case ErrorTag::SkippedByJump:
        case ErrorTag::Unreached:
            // A passage word jumped over before the last typed word was
            // skipped by the typist: an omission like any other. Words after
            // it were never reached. (A skipped row without a passage word
            // held a typed word moved elsewhere.)
            if (!row_reference(row).empty() && lastTypedRow >= 0 &&
                !is_past_the_stop(static_cast<std::int32_t>(r), lastTypedRow))
                charges[r].kind = ErrorTag::Omission;
            break;
        case ErrorTag::Omission:
            // An omission after the last typed word costs nothing.
            if (!is_past_the_stop(static_cast<std::int32_t>(r), lastTypedRow))
                charges[r].kind = kind;
            break;
        case ErrorTag::NotTyped:
            break;
        default:
            charges[r].kind = kind;
        }
    }

    // Each group once, on one of its rows that carries no charge of its own.
    for (const LogicalMistakeGroup &group : groups) {
        if (group.rows.empty() || !charged_as_one_pair(group.kind()) || !(group.weight > 0))
            continue;
        if (group.kind() == MistakeGroupType::WordTransposition ||
            group.kind() == MistakeGroupType::EdgePunctuation) {
            // Charged like a swap of two letters inside a word, or a comma
            // left out, shown on the group's first row (a transposition's
            // first but its misspelt word's).
            const bool slip = transposition_has_slip(rows, group);
            std::vector<std::int32_t> rowsInOrder = group.rows;
            std::sort(rowsInOrder.begin(), rowsInOrder.end());
            if (slip)
                rowsInOrder.erase(std::remove(rowsInOrder.begin(), rowsInOrder.end(), group.anchor3),
                                  rowsInOrder.end());
            RowCharge half;
            half.kind = ErrorTag::Spelling;
            if (group.kind() == MistakeGroupType::EdgePunctuation) {
                half.source = RowChargeSource::EdgePunctuation;
            } else {
                half.source = RowChargeSource::WordTransposition;
                std::tie(half.reference, half.typed) = transposition_words(rows, group);
            }
            place_charge(charges, rows, charge_candidates(rowsInOrder, group), std::move(half));
            // A word typed as its parts pays for each mistake in them as
            // well, on the same row (part_mistakes; the last typed row is at
            // the stop).
            std::vector<ErrorTag> partMistakes;
            if (group.kind() == MistakeGroupType::EdgePunctuation && group.rows.size() == 1 &&
                row_in_range(rows, group.rows.front()) &&
                part_mistakes(row_reference(rows[static_cast<size_t>(group.rows.front())]),
                              row_typed(rows[static_cast<size_t>(group.rows.front())]), language,
                              group.rows.front() == lastTypedRow, &partMistakes)) {
                for (const ErrorTag kind : partMistakes) {
                    RowCharge partMistake;
                    partMistake.kind = kind;
                    place_charge(charges, rows, group.rows, std::move(partMistake));
                }
            }
            // A moved word typed with a slip pays for the slip as well.
            if (slip) {
                RowCharge slipCharge;
                std::tie(slipCharge.reference, slipCharge.typed) = transposition_slip_pair(rows, group);
                slipCharge.kind = get_tag_from_pair(slipCharge.reference, slipCharge.typed, language);
                slipCharge.source = RowChargeSource::TranspositionSlip;
                if (slipCharge.kind != ErrorTag::Correct)
                    place_charge(charges, rows, charge_candidates({group.anchor3}, group),
                                 std::move(slipCharge));
            }
            continue;
        }
        RowCharge pair;
        std::vector<std::int32_t> from;
        if (!find_group_pair(rows, group, &pair.reference, &pair.typed, &from))
            continue;
        pair.kind = get_tag_from_pair(pair.reference, pair.typed, language);
        pair.source = RowChargeSource::GroupPair;
        if (pair.kind != ErrorTag::Correct)
            place_charge(charges, rows, charge_candidates(from, group), std::move(pair));
    }
    return charges;
}

ErrorDict ScoringPolicy::errors_of(const std::vector<RowCharge> &charges)
{
    ErrorDict dict;
    for (const char *key :
         {kFullErrorKeystrokes, kHalfErrorKeystrokes, "spacing_errors", "capitalization_errors",
          "spelling_errors", "substitution_errors", "omission_errors", "addition_errors"})
        dict[key] = 0.0;
    const auto count = [&dict](ErrorTag kind) {
        const char *category = nullptr;
        switch (kind) {
        case ErrorTag::Spacing:
            category = "spacing_errors";
            break;
        case ErrorTag::Capitalization:
            category = "capitalization_errors";
            break;
        case ErrorTag::Spelling:
            category = "spelling_errors";
            break;
        case ErrorTag::Substitution:
        case ErrorTag::None:
            category = "substitution_errors";
            break;
        case ErrorTag::Omission:
            category = "omission_errors";
            break;
        case ErrorTag::Addition:
            category = "addition_errors";
            break;
        default:
            return;
        }
        if (tier_for_tag(kind) == PairPenaltyTier::Full)
            dict.at(kFullErrorKeystrokes) += 5;
        else
            dict.at(kHalfErrorKeystrokes) += 2.5;
        dict.at(category) += 1;
    };
    for (const RowCharge &charge : charges) {
        count(charge.kind);
        for (const ErrorTag kind : charge.also)
            count(kind);
    }
    return dict;
}

ErrorDict ScoringPolicy::compute_errors(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                        EvaluationLanguage language)
{
    return errors_of(charge_rows(rows, groups, language));
}
