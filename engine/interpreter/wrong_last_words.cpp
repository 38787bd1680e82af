#include "engine/interpreter/stop_reading_rules.h"

#include "engine/interpreter/interpreter_word_tests.h"

#include <algorithm>

namespace stretch_alignment {

namespace {

// How far ahead of where the typing places it a passage word typed early
// before a last word typed wrong stands at the least: a word or two on, the
// typist went on after the words between, left out ("at the stamp qzxw" for
// "at the desk will stamp each": "desk will" left out, not "stamp" typed
// early).
constexpr std::size_t kEarlyWordAhead = 3;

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

// Where the typed words from typed word `from` on, typed on in place from
// passage word `at`, place typed word `to`: each a passage word, or the
// passage words it joins with a space slipped ("arecareful" for "are
// careful" puts the word typed after it on the word after "careful").
std::size_t typed_on_to(StretchWords &words, std::size_t from, std::size_t at, std::size_t to)
{
    const std::size_t n = words.reference().size();
    for (std::size_t j = from; j < to; ++j) {
        std::size_t joined = 1;
        for (std::size_t count = 2; count <= static_cast<std::size_t>(kMaxMergeWords) && at + count <= n;
             ++count) {
            if (words.merge_slips(at + count, count, j)) {
                joined = count;
                break;
            }
        }
        at += joined;
    }
    return at;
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
// "of"). Where it stands nowhere up to its place typed on in place, it is
// read further on only so, and within kGoingOn words of that place: a few
// words left out before it ("We met the big zebra qzxv" for "We met in the
// big hall and went home.": "in" left out, "big" in order); a stretch left
// out farther back is read by the runs. Nothing where it stands so nowhere.
std::optional<std::size_t> place_in_order(StretchWords &words, const StopReading &placed, std::size_t after)
{
    // A word typed again right after itself is that word added: the word
    // typed in order is its first copy ("useful only only qzxv wjqz" for
    // "useful only if people trust it.": the wrong words on "if people").
    const std::size_t typedTo = words.led_by() + words.typed().size() - after - 1; // with the led words
    std::size_t copies = 0;
    while (after + copies < placed.typedAfter && typedTo > copies &&
           words.led_typed(typedTo - copies) == words.led_typed(typedTo - copies - 1))
        ++copies;
    if (placed.typedAfter == after + copies)
        return placed.reached;
    const std::size_t n = words.reference().size();
    const std::size_t last = words.typed().size() - after - copies - 1;
    const std::size_t inPlace =
        typed_on_to(words, words.typed().size() - placed.typedAfter, placed.reached, last);
    // The word typed in order may be the last part of a passage word typed
    // as two with a space slipped ("vill ages" for "villages"), a few words
    // from where it would stand typed on in place.
    const auto laid = [&](std::size_t p) {
        if (words.same(p, last))
            return true;
        if (p + kGoingOn + static_cast<std::size_t>(kMaxMergeWords) < inPlace)
            return false;
        for (std::size_t count = 2; count <= static_cast<std::size_t>(kMaxMergeWords) && count <= last + 1;
             ++count) {
            if (words.split_slips(p, last, count))
                return true;
        }
        return false;
    };
    std::size_t q = std::min(inPlace + 1, n);
    while (q > placed.reached && !laid(q - 1))
        --q;
    const bool standsInPlace = q > placed.reached;
    const Agreement agreeing = standsInPlace ? neighbours_agree(words, q, last) : Agreement{};
    const std::size_t farthest = standsInPlace ? n : std::min(n, inPlace + 1 + kGoingOn);
    // Followed only by words typed wrong, a word typed in order a word or two
    // on is the typist going on after the words between, left out (no word
    // typed early: wrong_words_typed_on).
    const auto followedByWrongWords = [&] {
        for (std::size_t j = last + 1; j < words.typed().size(); ++j) {
            if (placed_somewhere(words, j))
                return false;
        }
        return true;
    };
    for (std::size_t later = inPlace + 2; later <= farthest; ++later) {
        if (!words.same(later - 1, last))
            continue;
        const Agreement there = neighbours_agree(words, later, last);
        if (there.common >= 2 && there > agreeing &&
            (standsInPlace || (later - 1 < inPlace + kEarlyWordAhead && followedByWrongWords()) ||
             jump_stands(words, words.typed().size() - placed.typedAfter, placed.reached, last, later - 1)))
            return later;
    }
    if (!standsInPlace)
        return std::nullopt;
    return q;
}

} // namespace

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
               (k > 1 &&
                (interpreter_words::is_strict_incomplete_prefix(typed[m - 1], first, words.language()) ||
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
    // Typed word j is a passage word `on` or more words after passage word
    // `after`, where the typed word after it does not go on with the passage
    // ("into qzxv with a" for "into an institution with a wide range": "with
    // a" typed on in place, not "with" typed early).
    const auto typed_early = [&](std::size_t j, std::size_t after, std::size_t on) {
        const Standings goingOn = j + 2 == m ? kLastWordStanding : kExact;
        for (std::size_t i = after + on; i < n; ++i) {
            if (words.same(i, j) && !(i + 1 < n && words.stands_on(i + 1, j + 1, goingOn)))
                return true;
        }
        return false;
    };
    // The last `wrong` typed words, typed on from passage word `from` for
    // `reach` passage words: each wrong or slipped on its own passage word
    // (the last cut off there too), or, where `reach` is not `wrong`, the
    // last slipped or cut off on passage word from + reach - 1: one word
    // further on (the word before it left out), or nearer, the words before
    // it that have no passage word added, like none of the passage words
    // ("gate to the zebra sfaff" for "gate to the staff on duty."), or one
    // word added before a last word typed wrong ("useful trust qzxv" for
    // "useful only if people trust it.": "trust" typed early, "qzxv" for
    // "only"); none standing on another
    // passage word the typist may have reached (a word typed late,
    // "Monetary a" for "a Monetary", stands on its own).
    const bool lastWrong = !placed_somewhere(words, m - 1);
    const auto typed_wrong = [&](std::size_t wrong, std::size_t from, std::size_t reach) {
        const std::size_t lastOwn = from + reach - 1;
        if (reach != wrong && !(reach + 1 == wrong && lastWrong) &&
            !words.stands_on(lastOwn, m - 1, kCutOff | kHalfSlip))
            return false;
        for (std::size_t k = wrong; k-- > 0;) {
            const std::size_t j = m - wrong + k;
            const std::size_t own = k + 1 == wrong ? lastOwn : k + 1 < reach ? from + k : kAnyDrift;
            // A word added before the last may also be a passage word typed
            // early: itself only past the last word's own, standing on none
            // of the passage words up to it ("efficiency central willl" for
            // "efficiency will remain their central challenge.": "central"
            // added, "willl" for "will"). Before a last word typed wrong,
            // which says nothing of its own word, kEarlyWordAhead words on or
            // more.
            const bool typedEarly =
                own == kAnyDrift && typed_early(j, lastOwn, lastWrong ? kEarlyWordAhead : 1);
            if (own == kAnyDrift && !typedEarly && !like_none(j))
                return false;
            // A last word slipped on its own passage word is read there, not
            // where it stands again after words left out ("builds builds in
            // thhe" for "builds in the fairness of the"): as far as the
            // passage word after it, which it may join. Nor on a word beside
            // its own that it reads as with a slip too ("continue continue
            // ta" for "continue at a steady pace.": "ta" for "at", not "a").
            // Not a word cut off, whose few letters begin many words.
            const bool slippedOnItsOwn = j + 1 == m && words.stands_on(lastOwn, j, kHalfSlip);
            // A wrong word before the last stands on its own passage word
            // though it reads as a slip of the word before or after its own
            // ("lamp on river" for "the end of the month.": "on" for "end",
            // not for "of").
            const bool beforeTheLastOnItsOwn = j + 1 < m && own != kAnyDrift;
            const std::size_t to = slippedOnItsOwn ? lastOwn + 2 : typedEarly ? lastOwn + 1 : kAnyDrift;
            const Standings ownKinds = j + 1 == m ? kCutOff | kHalfSlip : kHalfSlip;
            const std::size_t led = words.led_by() + j;
            if (led > 0 && typed[j] == words.led_typed(led - 1))
                return false;
            // Nor, typed wrong on its own word, where its few letters only
            // begin a word past the one after its own: cut off there, it is
            // no sign the typist got that far ("tkrk O;; ij" for "jsy dh lcls
            // cM+h ijh{kk": "ij" for "lcls").
            // So too where it slips on the passage word before its own that
            // the word typed before it was typed for: that word typed again,
            // no sign of another place ("printed in om" for "printed on the
            // monthly bill.": "in" for "on", "om" for "the").
            // And the last word's slip of a passage word typed in order
            // before the wrong words is that word typed again ("dh 'kfDr nh"
            // for "dh 'kfDr ns": "nh" for "ns", not "dh" again).
            const bool wrongOnItsOwn = j + 1 == m && !words.stands_on(lastOwn, j, kCutOff | kHalfSlip);
            const bool slipOfTheWordBefore = wrongOnItsOwn && lastOwn > 0 && j > 0 &&
                                             words.stands_on(lastOwn - 1, j - 1, kExact | kHalfSlip) &&
                                             words.stands_on(lastOwn - 1, j, kHalfSlip);
            // (Not for a word cut off on its own: its slip of a word typed
            // before reads as well.)
            const bool slipAgain = j + 1 == m && !words.stands_on(lastOwn, j, kCutOff);
            const auto slipOfAWordTypedBefore = [&] {
                for (std::size_t i = placed.reached; i < from; ++i) {
                    if (words.standing(i, j, kExact | kCutOff | kHalfSlip) == kHalfSlip)
                        return true;
                }
                return false;
            };
            const std::size_t start = slipAgain && slipOfAWordTypedBefore() ? from : placed.reached;
            if ((start > placed.reached && placed_from(words, j, placed.reached, kAnyDrift, kNotStanding,
                                                       start, false, kExact | kCutOff | kHyphenPart)) ||
                (wrongOnItsOwn ? placed_from(words, j, start, own, ownKinds, to, slipOfTheWordBefore,
                                             kExact | kHalfSlip | kHyphenPart) ||
                                     placed_from(words, j, start, own, ownKinds, std::min(to, lastOwn + 2),
                                                 slipOfTheWordBefore)
                               : placed_from(words, j, start, own, ownKinds, to,
                                             slippedOnItsOwn || beforeTheLastOnItsOwn)))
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

} // namespace stretch_alignment
