#pragma once

#include "engine/interpreter/stretch_alignment.h"

#include <cstddef>
#include <optional>

// The rules stop_reading reads the stop by, shared by the files that hold
// them: the last whole run and the rules after it (stop_run_rules.cpp), the
// words typed again and the wrong last words (wrong_last_words.cpp), and
// where a typed word may stand (stop_reading.cpp).
namespace stretch_alignment {

// Where the last run of kGoingOn typed words standing whole in the passage
// places the typist (see stop_reading): the passage words up to the end of
// its place (0: no run stands) and the run's first typed word.
struct LastWholeRun
{
    std::size_t end = 0;
    std::size_t first = 0;
    bool sure = false; // the run stands whole, or cut off by the stop at one place alone
};

LastWholeRun last_whole_run(StretchWords &words);

// Typed word j stands on a passage word from `from` on (before `to`), in
// any of the kinds `kinds`, or is part of a join the alignment takes there:
// passage words typed as one ("face-to-face"), or a passage word typed as
// several ("riv ers"); but for passage word `own` in the kinds `ownKinds`,
// and, where `nearOwn`, for the passage words right before and after `own`
// with a half slip (a slip read on its own word before a nearby one).
bool placed_from(StretchWords &words, std::size_t j, std::size_t from, std::size_t own = kAnyDrift,
                 Standings ownKinds = kNotStanding, std::size_t to = kAnyDrift, bool nearOwn = false,
                 Standings kinds = kExact | kCutOff | kHalfSlip | kHyphenPart);

// Typed word j stands on some passage word in any kind, or is part of a
// join the alignment takes.
bool placed_somewhere(StretchWords &words, std::size_t j);

// Typed word j read on passage word q, where the typed words from `from` on
// stand in place from passage word `inPlace`: a jump (the passage words
// between left out), read only where the typing stands there clearly better
// (run_place::jump_stands_clearly), the one test of a jump the window reads
// too. True for a place not ahead of the typing in place.
bool jump_stands(StretchWords &words, std::size_t from, std::size_t inPlace, std::size_t j, std::size_t q);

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
        for (std::size_t count = 2; count <= static_cast<std::size_t>(kMaxMergeWords) && i + count <= n;
             ++count) {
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

// The first rule that pins the stop after the last whole run, where the run
// places the typist surely: the stop there, pinned, and the rule.
std::optional<StopReading> pinned_after_the_run(AfterTheRun &after);

// The words typed after the last whole run, one of them slipped, may go on
// with the passage further on, after a stretch left out: the typist is
// there where they stand clearly better than in place (jump_stands), and,
// where they stand near in place too, more than kGoingOn words on. The
// nearest such place within kFarthestSlippedRun, of the last such run.
std::optional<StopReading> slipped_run_further_on(StretchWords &words, const AfterTheRun &after);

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
std::optional<StopReading> words_typed_again_at_the_stop(StretchWords &words, const StopReading &placed);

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
// last words), though slipped it may read as a slip of a word beside its own
// too ("continue continue ta" for "continue at a steady pace.": "ta" for
// "at"), and a word before it may be slipped on its own so too. A word typed
// again right after itself (perhaps the last word typed right before the
// stretch) is a word added, not a wrong word; so is a passage word typed
// early before the last ("efficiency central willl" for "efficiency will
// remain their central challenge."), unless the word after it goes on with
// the passage there. The last
// word typed in order is the word the reading placed the typist after
// (`placed`), or the typed word right before the wrong words, standing as
// itself where it would typed on in place or, after words added, before (a
// word added stays added: "gate gate to zebra" for "gate to the staff" is
// "gate" added and "the" typed wrong), or a few words further on after
// words left out, the words typed before it agreeing with the passage's
// there ("We met the big zebra qzxv" for "We met in the big hall and went
// home.": "in" left out, "zebra qzxv" for "hall and"); one standing only
// farther on, after a stretch left out, is read by the rules for a stretch
// left out. Wrong words
// that would run past the passage's end are words added there, no reading
// of the stop.
std::optional<StopReading> wrong_words_typed_on(StretchWords &words, const StopReading &placed);

} // namespace stretch_alignment
