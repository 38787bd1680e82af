#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/run_place.h"
#include "engine/alignment/word_standing.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/typing_token_utils.h"
#include "engine/text/word_forms.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Passage words the window keeps past the last one the tracker reached: the
// word being typed and a few the typist may have typed ahead.
constexpr std::int64_t kWindowLookahead = 4;
// How far behind where the walk ended three typed words may stand and place
// the typist there without the words typed before them standing there too.
constexpr std::int64_t kWellBehind = 6;

struct ReferenceIndex
{
    std::vector<std::string> words;
    std::vector<std::string> tokens;
    std::unordered_map<std::string, std::vector<std::int32_t>> positions;
};

std::mutex &cache_mutex()
{
    static std::mutex cache_mu;
    return cache_mu;
}

// The indexes of the passages met lately, with the bytes of passage text
// they hold. Entries are shared: an index handed out stays valid while its
// caller reads it, after the lock is released and even once evicted.
struct ReferenceCache
{
    std::unordered_map<std::string, std::shared_ptr<const ReferenceIndex>> entries;
    std::size_t textBytes = 0;
};

ReferenceCache &reference_cache()
{
    static ReferenceCache cache;
    return cache;
}

std::shared_ptr<const ReferenceIndex> build_reference_index(const std::string &reference)
{
    auto index = std::make_shared<ReferenceIndex>();
    index->words = typing_words_split_utf8(reference);
    index->tokens.reserve(index->words.size());
    for (size_t i = 0; i < index->words.size(); ++i) {
        index->tokens.push_back(engine_text::normalized_word(index->words[i]));
        if (!index->tokens.back().empty())
            index->positions[index->tokens.back()].push_back(static_cast<std::int32_t>(i));
    }
    return index;
}

// Past either bound the cache starts again empty (every index is rebuilt the
// same way); a passage larger than the byte bound is indexed for its caller
// and not kept.
std::shared_ptr<const ReferenceIndex> get_or_build_reference_index(const std::string &reference)
{
    std::lock_guard<std::mutex> lock(cache_mutex());
    ReferenceCache &cache = reference_cache();
    const auto found = cache.entries.find(reference);
    if (found != cache.entries.end())
        return found->second;

    std::shared_ptr<const ReferenceIndex> index = build_reference_index(reference);
    if (reference.size() > kReferenceIndexCacheMaxBytes)
        return index;
    if (cache.entries.size() >= kReferenceIndexCacheMaxEntries ||
        cache.textBytes + reference.size() > kReferenceIndexCacheMaxBytes) {
        cache.entries.clear();
        cache.textBytes = 0;
    }
    cache.entries.emplace(reference, index);
    cache.textBytes += reference.size();
    return index;
}

std::vector<std::string> committed_typed_words(const std::string &typed)
{
    std::vector<std::string> words = typing_words_split_utf8(typed);
    if (!words.empty() && !typing_utf8_ends_with_whitespace(typed))
        words.pop_back(); // the last word may still be incomplete
    return words;
}

// The word the typist stopped in, as the index reads it and its keys as
// typed: cut off, a Kruti Dev word may be only keys the index form drops
// (";" of ";ku"). Both empty where the typing ends with a space.
struct UnfinishedWord
{
    std::string form;
    std::string keys;
};

// The kinds a typed word stands on a passage word in for the window: the
// same index token, or, for the word the typist stopped in, the passage
// word's start (engine_text::is_cut_off) in its index form or in the keys
// typed.
constexpr word_standing::Standings kWindowStandings = word_standing::kExact | word_standing::kCutOff;

// How typed word `word` (its index form) stands on passage word i: in one
// of the window's kinds, or of `accepted` with the half slip test
// `halfSlip`; `stoppedIn`: the typist stopped in it.
template <typename HalfSlip = word_standing::NotTested>
word_standing::Standing standing_on(const ReferenceIndex &index, std::int64_t i, const std::string &word,
                                    bool stoppedIn, const UnfinishedWord &unfinished,
                                    word_standing::Standings accepted = kWindowStandings,
                                    const HalfSlip &halfSlip = {})
{
    const std::string &token = index.tokens[static_cast<size_t>(i)];
    return word_standing::standing(
        accepted, stoppedIn, [&] { return !word.empty() && token == word; },
        [&] {
            const std::string &passageWord = index.words[static_cast<size_t>(i)];
            return engine_text::is_cut_off(word, token) ||
                   (!unfinished.keys.empty() && (passageWord == unfinished.keys ||
                                                 engine_text::is_cut_off(unfinished.keys, passageWord)));
        },
        halfSlip);
}

// Typed word `word` stands on passage word i in one of the window's kinds.
bool stands_on(const ReferenceIndex &index, std::int64_t i, const std::string &word, bool stoppedIn,
               const UnfinishedWord &unfinished)
{
    return standing_on(index, i, word, stoppedIn, unfinished) != word_standing::kNotStanding;
}

// Three typed words stand at passage words p to p + 2 (p + 2 inside the
// passage), the last of them cut off by the stop where `lastCutOff`.
bool run_stands(const ReferenceIndex &index, std::int64_t p, const std::array<std::string, 3> &run,
                bool lastCutOff, const UnfinishedWord &unfinished)
{
    return stands_on(index, p, run[0], false, unfinished) &&
           stands_on(index, p + 1, run[1], false, unfinished) &&
           stands_on(index, p + 2, run[2], lastCutOff, unfinished);
}

} // namespace

PreDpReferenceWindow build_pre_dp_reference_window(const std::string &reference, const std::string &typed,
                                                   WindowReach reach, EvaluationLanguage language)
{
    return build_tracker_cropped_reference_window(reference, typed, reach, language);
}

PreDpReferenceWindow build_tracker_cropped_reference_window(const std::string &reference,
                                                            const std::string &typed, WindowReach reach,
                                                            EvaluationLanguage language)
{
    const bool keepReached = reach == WindowReach::KeepReached;
    PreDpReferenceWindow window;
    window.text = reference;
    if (reference.empty())
        return window;
    const std::shared_ptr<const ReferenceIndex> held = get_or_build_reference_index(reference);
    const ReferenceIndex &index = *held;
    const auto nref = static_cast<std::int64_t>(index.words.size());
    if (nref == 0)
        return window;

    const std::vector<std::string> typedWords = committed_typed_words(typed);
    const auto typedCount = typedWords.size();
    // The fair path lets the word the typist stopped in end a run of three:
    // a run typed on after a skipped line and cut off by the stop shows where
    // the typist was, and a window ending short of it would read the run as
    // typed over the skipped words.
    UnfinishedWord unfinished;
    if (keepReached && !typing_utf8_ends_with_whitespace(typed)) {
        const std::vector<std::string> all = typing_words_split_utf8(typed);
        if (!all.empty()) {
            unfinished.keys = all.back();
            unfinished.form = engine_text::normalized_word(unfinished.keys);
        }
    }
    // Each typed word's index form, the word the typist stopped in last.
    std::vector<std::string> forms;
    forms.reserve(typedCount + 1);
    for (const std::string &word : typedWords)
        forms.push_back(engine_text::normalized_word(word));
    if (!unfinished.keys.empty())
        forms.push_back(unfinished.form);
    // Where the walk last placed three typed words: the typed word after
    // them and the passage word after their place; the typed words after
    // them stand in place from there, one a passage word.
    struct Anchor
    {
        std::size_t typed = 0;
        std::int64_t passage = 0;
    };
    // How typed word i stands on passage word q where a jump is weighed, of
    // the kinds `kinds` (run_place::jump_standings: the same index token,
    // the word the typist stopped in cut off, a slip as the policy grades
    // the words as typed).
    const auto stands_for_jump = [&](std::int64_t q, std::size_t i, word_standing::Standings kinds) {
        if (q < 0 || q >= nref || i >= forms.size())
            return word_standing::kNotStanding;
        const bool stoppedIn = i == typedCount;
        const std::string &word = stoppedIn ? unfinished.keys : typedWords[i];
        return run_place::jump_standing(
            standing_on(index, q, forms[i], stoppedIn, unfinished, kinds,
                        [&] {
                            return ScoringPolicy::is_half_penalty_tier(ScoringPolicy::classify_pair(
                                index.words[static_cast<size_t>(q)], word, language));
                        }),
            word);
    };
    // Typed word `first` read at passage word p, the typing since `anchor`
    // in place: a jump ahead is taken only where the typing stands there
    // clearly better (run_place::jump_stands_clearly).
    const auto jump_stands = [&](const Anchor &anchor, std::size_t first, std::int64_t p) {
        return run_place::jump_stands_clearly(anchor.typed, first, p, forms.size(), stands_for_jump,
                                              [&](std::size_t t) {
                                                  return anchor.passage + static_cast<std::int64_t>(t) -
                                                         static_cast<std::int64_t>(anchor.typed);
                                              });
    };
    // The words `lead` stand right before passage word p.
    const auto led_to = [&](std::int64_t p, const std::vector<std::string> &lead) {
        const auto count = static_cast<std::int64_t>(lead.size());
        if (p < count)
            return false;
        for (std::int64_t k = 0; k < count; ++k) {
            if (index.tokens[static_cast<size_t>(p - count + k)] != lead[static_cast<size_t>(k)])
                return false;
        }
        return true;
    };
    // Where the three words t0 t1 t2 stand in the passage (with
    // `endsUnfinished`, the third the unfinished word: the start of a
    // passage word, where it is not the word itself): the place nearest
    // `near` (ahead on a tie) or, without `keepReached`, the last at or after
    // `near` (else the last before it); with the `lead` typed before the
    // three words, a place well behind `near` only where the lead stands
    // before it; -1 when they stand nowhere. With `keepReached`, that place
    // only where, ahead of where the typing since `anchor` places typed word
    // `first` (t0), the typing stands there clearly better; a place further
    // away is never taken for it (a run that stands both a word ahead, after
    // a join, and far behind does not send the walk back there, whence no
    // jump would bring it back).
    const auto place_of = [&](const std::string &t0, const std::string &t1, const std::string &t2,
                              bool endsUnfinished, std::int64_t near, std::size_t first, const Anchor &anchor,
                              const std::vector<std::string> &lead = {}) -> std::int64_t {
        const auto heads = index.positions.find(t0);
        if (t0.empty() || t1.empty() || (t2.empty() && !endsUnfinished) || heads == index.positions.end())
            return -1;
        const std::array<std::string, 3> run = {t0, t1, t2};
        const auto whole = [&] {
            for (const std::int32_t p : heads->second) {
                if (p + 2 < nref && run_stands(index, p, run, false, unfinished))
                    return true;
            }
            return false;
        };
        const bool thirdWhole = !endsUnfinished || (!t2.empty() && whole());
        // Well behind where the walk ended, the three words stand where the
        // typist was only in a run typed again, whose words before them stand
        // there too ("and the St" typed after "States. The new" is not "and
        // the States." again).
        const auto standsAt = [&](std::int64_t p) {
            return p + 2 < nref && run_stands(index, p, run, !thirdWhole, unfinished) &&
                   (lead.empty() || p + kWellBehind >= near || led_to(p, lead));
        };
        if (keepReached) {
            const std::int64_t nearest =
                run_place::best_place(heads->second, near, [&](std::int64_t p) {
                    return standsAt(p) ? std::optional<std::size_t>(0) : std::nullopt;
                }).at;
            return nearest >= 0 && jump_stands(anchor, first, nearest) ? nearest : -1;
        }
        std::int64_t atOrAfter = -1;
        std::int64_t before = -1;
        for (const std::int32_t p : heads->second) {
            if (!standsAt(p))
                continue;
            if (p >= near)
                atOrAfter = std::max<std::int64_t>(atOrAfter, p);
            else
                before = std::max<std::int64_t>(before, p);
        }
        return atOrAfter >= 0 ? atOrAfter : before;
    };
    std::int64_t tracker = 0;
    std::int64_t reachedMost = 0;
    std::vector<Anchor> anchors = {Anchor{}};
    // Three typed words that stand nowhere near the tracker may stand far
    // ahead by chance (a long passage of common words; three words typed
    // around a slip or a compound typed as two): a place further ahead than
    // a skipped line or two is not reached where the walk's next place comes
    // back to where the typist was.
    std::int64_t jumpedTo = -1; // such a place, until the walk's next place
    std::int64_t reachedAhead = 0;
    size_t e = 0;
    while (e < typedCount) {
        std::int64_t chosen = -1;
        const bool endsUnfinished = !unfinished.keys.empty() && e + 2 == typedCount;
        if (e + 2 < typedCount || endsUnfinished)
            chosen =
                place_of(forms[e], forms[e + 1], forms[e + 2], endsUnfinished, tracker, e, anchors.back());
        const std::int64_t from = tracker;
        if (chosen >= 0) {
            tracker = chosen + 3;
            e += 3;
            anchors.push_back({e, tracker});
        } else {
            tracker += 1;
            e += 1;
        }
        if (chosen >= 0 && jumpedTo >= 0) {
            if (chosen + static_cast<std::int64_t>(kFarthestSlippedRun) >= jumpedTo)
                reachedMost = std::max(reachedMost, reachedAhead);
            jumpedTo = -1;
        }
        if (keepReached && chosen > from + static_cast<std::int64_t>(kFarthestSlippedRun)) {
            jumpedTo = chosen;
            reachedAhead = 0;
        }
        // Never fewer passage words than typed ones: the typist has typed
        // that far even where the tracker went back.
        if (jumpedTo >= 0)
            reachedAhead = std::max(reachedAhead, tracker);
        else
            reachedMost = std::max(reachedMost, tracker);
        reachedMost = std::max(reachedMost, static_cast<std::int64_t>(e));
    }
    if (jumpedTo >= 0)
        reachedMost = std::max(reachedMost, reachedAhead);
    // The walk may take the last words in threes other than those that end
    // the typing (a run that stands earlier in the passage too sends it
    // back): the fair path's window reaches at least to where the last
    // three words typed stand, nearest to the walk's end.
    if (keepReached) {
        const std::size_t last = forms.size();
        if (last >= 3) {
            std::vector<std::string> lead;
            for (std::size_t k = std::min<std::size_t>(last - 3, 2); k > 0; --k)
                lead.push_back(forms[last - 3 - k]);
            // The typing before the last three words places them from the
            // last three words the walk placed before them.
            const Anchor &anchor = *std::find_if(anchors.rbegin(), anchors.rend(),
                                                 [&](const Anchor &a) { return a.typed <= last - 3; });
            const std::int64_t stands =
                place_of(forms[last - 3], forms[last - 2], forms[last - 1], !unfinished.keys.empty(),
                         reachedMost, last - 3, anchor, lead);
            if (stands >= 0) {
                reachedMost = std::max(reachedMost, stands + 3);
            } else {
                // A slip in the last three words (one of them typed wrong,
                // after a skipped line): the typist is where two of them
                // stand, a little ahead of the walk's end.
                const auto standsAt = [&](std::int64_t p, std::size_t k) {
                    return stands_on(index, p + static_cast<std::int64_t>(k), forms[last - 3 + k],
                                     k == 2 && !unfinished.keys.empty(), unfinished);
                };
                for (std::int64_t p = std::max<std::int64_t>(0, reachedMost - 2);
                     p <= reachedMost + static_cast<std::int64_t>(kFarthestSlippedRun) && p + 2 < nref; ++p) {
                    if (run_place::stands_but_one(3, [&](std::size_t k) { return standsAt(p, k); }) &&
                        jump_stands(anchor, last - 3, p)) {
                        reachedMost = std::max(reachedMost, p + 3);
                        break;
                    }
                }
            }
        }
    }

    const std::int64_t reached = std::min(keepReached ? reachedMost : tracker, nref);
    window.tracker_index = static_cast<std::int32_t>(reached);
    window.window_word_count = static_cast<std::int32_t>(std::min(reached + kWindowLookahead, nref));
    window.covers_whole_reference = window.window_word_count >= nref;

    std::string text;
    for (std::int32_t i = 0; i < window.window_word_count; ++i) {
        if (i > 0)
            text.push_back(' ');
        text += index.words[static_cast<size_t>(i)];
    }
    if (text.empty()) {
        window.covers_whole_reference = true;
        window.text = reference;
        window.window_word_count = static_cast<std::int32_t>(nref);
    } else {
        window.text = std::move(text);
    }
    return window;
}

TypingRefProgress resolve_typing_ref_progress(const std::string &reference, const std::string &typed)
{
    TypingRefProgress progress;
    if (reference.empty())
        return progress;
    const std::shared_ptr<const ReferenceIndex> held = get_or_build_reference_index(reference);
    const ReferenceIndex &index = *held;
    const auto nref = static_cast<std::int32_t>(index.words.size());
    if (nref == 0)
        return progress;
    if (typed.empty()) {
        progress.valid = true;
        return progress;
    }

    std::int32_t pointer = 0;
    for (const std::string &word : committed_typed_words(typed)) {
        const std::string token = engine_text::normalized_word(word);
        if (token.empty())
            continue;
        const auto found = index.positions.find(token);
        if (found == index.positions.end())
            continue;
        const auto &list = found->second;
        const auto next = std::lower_bound(list.begin(), list.end(), pointer);
        if (next != list.end())
            pointer = *next + 1;
    }
    progress.reached_count = std::min(pointer, nref);
    progress.last_reached_index = progress.reached_count - 1;
    progress.valid = true;
    return progress;
}

std::size_t pre_dp_reference_index_count()
{
    std::lock_guard<std::mutex> lock(cache_mutex());
    return reference_cache().entries.size();
}

std::size_t pre_dp_reference_index_bytes()
{
    std::lock_guard<std::mutex> lock(cache_mutex());
    return reference_cache().textBytes;
}
