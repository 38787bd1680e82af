#pragma once

#include "engine/alignment/word_standing.h"
#include "engine/text/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

// Where a run of typed words places the typist in the passage, of the places
// it stands at: the pre-alignment window and the stop's reading choose so.
namespace run_place {

struct Place
{
    std::int64_t at = -1;  // the run's first passage word; -1 where it stands nowhere
    std::size_t rank = 0; // how well the typing before the run leads there
};

// The places 0 to count - 1 of a passage, in order.
class FirstPlaces
{
public:
    explicit FirstPlaces(std::size_t count) : m_count(count) {}
    struct Iterator
    {
        std::size_t at;
        std::size_t operator*() const { return at; }
        Iterator &operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return at != other.at; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {m_count}; }

private:
    std::size_t m_count;
};

// Of `places` (ascending), those `rank` takes (nullopt: the run does not
// stand there, or the typing cannot have led there): the one the typing
// before it leads to best, then the nearest to where the typist was (`near`),
// the later on a tie, since the typist goes on rather than back.
template <typename Places, typename Rank>
Place best_place(const Places &places, std::int64_t near, Rank rank)
{
    Place best;
    std::int64_t nearest = 0;
    for (const auto candidate : places) {
        const std::int64_t p = static_cast<std::int64_t>(candidate);
        const std::optional<std::size_t> led = rank(p);
        if (!led)
            continue;
        const std::int64_t distance = std::abs(p - near);
        if (best.at < 0 || *led > best.rank || (*led == best.rank && distance <= nearest)) {
            best = {p, *led};
            nearest = distance;
        }
    }
    return best;
}

// How much a typed word weighs where a jump is weighed, in halves: the
// word itself (or the last typed word cut off by the stop) two, a half slip
// one. A short word slipped a half ("dj" for "ds") may be any word typed
// there, so it says less of where the typist was than a word typed right.
inline constexpr std::size_t kWordWeighs = 2;
inline constexpr std::size_t kHalfSlipWeighs = 1;
// How much more a jump needs standing where it places the typist than
// typed on in place (one word), and than in place after a word typed early
// (a word that stands there too: that word and a half slip more); and how
// many words it may leave out before it needs one word more of each: a
// skipped line or two.
inline constexpr std::size_t kJumpMargin = kWordWeighs;
inline constexpr std::size_t kJumpMarginOverAnEarlyWord = kWordWeighs + kHalfSlipWeighs;
inline constexpr std::size_t kJumpMarginGrowsEvery = 30;
// How many typed words before and after the word a jump places it is
// weighed on.
inline constexpr std::size_t kJumpWordsWeighed = 12;

// How a typed word stands where a jump is weighed, in word_standing's
// kinds: the word itself, slipped a half (a slipped word after words left
// out stands on its own passage word) or, the last typed word, cut off by
// the stop. Where the jump would place it (`there`), a slipped last word
// says nothing of where the typist was, any word may be typed with a slip
// at the stop; in place it is the typist's own word slipped. A wrong word
// says nothing anywhere.
inline word_standing::Standings jump_standings(bool lastTyped, bool there)
{
    return lastTyped && there ? word_standing::kExact | word_standing::kCutOff
                              : word_standing::kExact | word_standing::kCutOff | word_standing::kHalfSlip;
}

// How typed word `typed` stands where a jump is weighed, as `standing` says
// but for a last word cut off after its first letter: a letter begins many
// words ("A" of "at", "again" and "a"), so it says no more of where the
// typist was than a half slip.
inline word_standing::Standing jump_standing(word_standing::Standing standing, std::string_view typed)
{
    return standing == word_standing::kCutOff && engine_text::utf8_codepoint_count(typed) < 2
               ? word_standing::kHalfSlip
               : standing;
}

// What a typed word standing so weighs (jump_standings' kinds).
inline std::size_t jump_weight(word_standing::Standing standing)
{
    switch (standing) {
    case word_standing::kExact:
    case word_standing::kCutOff:
        return kWordWeighs;
    case word_standing::kHalfSlip:
        return kHalfSlipWeighs;
    default:
        return 0;
    }
}

// A jump: typed word j read on passage word q, ahead of where the typing
// before it places it, the passage words between charged as left out. It
// splits the typing after typed word `from` (the first after the last word
// placed): the words before the split typed in place, those after it where
// the jump places them (a split after the run's first word reads that word
// typed before the words left out, one before it the words before it
// typed right there too, slipped or wrong among them). It is read only
// where, at some split up to kJumpWordsWeighed words around typed word j
// (the last typed word being typedEnd - 1), the typed words after the
// split stand there clearly better than in place (from `inPlaceOf(t)`,
// where the typing before them places typed word t), each weighing as
// jump_weight says: more there than typed on in place, by kJumpMargin, and
// than in place with one of them added (a word typed early or typed in
// between, the words after it a passage word back), by
// kJumpMarginOverAnEarlyWord; each a word more for every
// kJumpMarginGrowsEvery words left out past the first. `stands(p, k,
// kinds)`: how typed word k stands on passage word p, of the kinds `kinds`
// (jump_standings; kNotStanding past either end). A word typed early stands
// in place too, added before the words after it, so it never makes a jump
// by itself, nor does a word added inside a run that stands whole further
// on, nor a wrong or slipped last word. The window and the stop's reading
// read a jump so.
template <typename Stands, typename InPlaceOf>
bool jump_stands_clearly(std::size_t from, std::size_t j, std::int64_t q, std::size_t typedEnd, Stands stands,
                         InPlaceOf inPlaceOf)
{
    const std::int64_t inPlace = inPlaceOf(j);
    if (q <= inPlace)
        return true;
    const std::size_t first = std::max(from, j > kJumpWordsWeighed ? j - kJumpWordsWeighed : 0);
    const std::size_t end = std::min(typedEnd, j + kJumpWordsWeighed);
    if (first >= end)
        return false;
    // From each typed word on, how much stands there, typed on in place,
    // and in place one word on (after a word added).
    std::array<std::size_t, 2 * kJumpWordsWeighed + 1> there{};
    std::array<std::size_t, 2 * kJumpWordsWeighed + 1> typedOn{};
    std::array<std::size_t, 2 * kJumpWordsWeighed + 1> afterAdded{};
    std::array<bool, 2 * kJumpWordsWeighed + 1> standsThere{}; // the word itself

    for (std::size_t k = end; k-- > first;) {
        const std::size_t at = k - first;
        const bool lastTyped = k + 1 == typedEnd;
        const std::int64_t own = inPlaceOf(k);
        const std::int64_t placed = q + static_cast<std::int64_t>(k) - static_cast<std::int64_t>(j);
        const std::size_t weighsThere = jump_weight(stands(placed, k, jump_standings(lastTyped, true)));
        standsThere[at] = weighsThere == kWordWeighs;
        there[at] = there[at + 1] + weighsThere;
        typedOn[at] = typedOn[at + 1] + jump_weight(stands(own, k, jump_standings(lastTyped, false)));
        afterAdded[at] =
            afterAdded[at + 1] + jump_weight(stands(own - 1, k, jump_standings(lastTyped, false)));
    }
    const auto leftOut = static_cast<std::size_t>(q - inPlace);
    const std::size_t growth = kWordWeighs * ((leftOut - 1) / kJumpMarginGrowsEvery);
    for (std::size_t t = first; t <= std::min(j + 1, end - 1); ++t) {
        const std::size_t at = t - first;
        // In place with one word added, which stands there too: the first
        // after the split (a word typed early), or one inside the run that
        // stands there, with typed words after it standing a passage word
        // back; the words before it typed on in place.
        std::size_t withAnAdded = afterAdded[at + 1];
        for (std::size_t added = at + 1; added < end - first; ++added) {
            if (standsThere[added] && afterAdded[added + 1] > 0)
                withAnAdded = std::max(withAnAdded, typedOn[at] - typedOn[added] + afterAdded[added + 1]);
        }
        if (there[at] >= typedOn[at] + kJumpMargin + growth &&
            there[at] >= withAnAdded + kJumpMarginOverAnEarlyWord + growth)
            return true;
    }
    return false;
}

// A run of `words` typed words stands at a place with one of them slipped:
// all of them but one stand on their passage words there (`stands(k)`: word
// k of the run does). The window and the stop's reading place a run after a
// stretch left out so.
template <typename Stands> bool stands_but_one(std::size_t words, Stands stands)
{
    std::size_t standing = 0;
    for (std::size_t k = 0; k < words; ++k)
        standing += stands(k) ? 1 : 0;
    return standing + 1 >= words;
}

} // namespace run_place
