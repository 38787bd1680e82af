#pragma once

// How a typed word stands on a passage word: the one test the pre-alignment
// window and the stop's reading place the typist by. Each caller compares
// words in its own forms (the window its index forms and the keys typed, a
// stretch's word table the words' bytes and the language's forms), so it
// hands in the test of each kind it accepts; the kinds, their order and
// which typed word may be cut off are this test's.
namespace word_standing {

// One bit a kind; a caller names the kinds it accepts (a set of them,
// `Standings`).
enum Standing : unsigned {
    kNotStanding = 0,
    kExact = 1u << 0,      // the same word, in the caller's form
    kCutOff = 1u << 1,     // its start, cut off by the stop: the word the typist stopped in only
    kHalfSlip = 1u << 2,   // with a slip the policy grades a half (a slip at the stop is read as anywhere)
    kHyphenPart = 1u << 3, // one of the parts the passage word joins by hyphens ("of" in "state-of-the-art")
};
using Standings = unsigned;

// A kind its caller does not test: it never applies.
struct NotTested
{
    constexpr bool operator()() const { return false; }
};

// How the typed word stands on the passage word: the first of the kinds
// `accepted` that applies, in the order above, kNotStanding when none does.
// Each kind's test is asked only where the kind is accepted, and the cut-off
// test only of the word the typist stopped in (`stoppedIn`); a caller that
// hands in no test of a kind does not accept it.
template <typename Exact, typename CutOff, typename HalfSlip = NotTested, typename HyphenPart = NotTested>
inline Standing standing(Standings accepted, bool stoppedIn, const Exact &exact, const CutOff &cutOff,
                         const HalfSlip &halfSlip = {}, const HyphenPart &hyphenPart = {})
{
    if ((accepted & kExact) != 0 && exact())
        return kExact;
    if ((accepted & kCutOff) != 0 && stoppedIn && cutOff())
        return kCutOff;
    if ((accepted & kHalfSlip) != 0 && halfSlip())
        return kHalfSlip;
    if ((accepted & kHyphenPart) != 0 && hyphenPart())
        return kHyphenPart;
    return kNotStanding;
}

} // namespace word_standing
