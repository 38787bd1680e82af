#pragma once

#include "engine/text/evaluation_language.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The part of the reference that the typist can have reached: the words a
// tracker followed plus a lookahead of four, from the start of the passage.
struct PreDpReferenceWindow
{
    std::string text;                   // the window's reference text
    bool covers_whole_reference = true; // when true the whole reference is used and text is ignored
    std::int32_t window_word_count = 0;
    std::int32_t tracker_index = -1; // reference words reached; -1 when the reference has no words
};

struct TypingRefProgress
{
    std::int32_t reached_count = 0;
    std::int32_t last_reached_index = -1;
    bool valid = false;
};

// How far the window reaches. `Tracker` (the plain path): to where the
// tracker ended. `KeepReached` (the fair path): three typed words move the
// tracker to the place nearest to it where they stand, and the window keeps
// every word the tracker reached, and at least as many words as were typed.
// A slip can make three words read as an earlier place ("the Constitution
// of" for "the Constitution spoke" after two words swapped: the passage's
// first words); a window ending there would end long before the typist, and
// every word typed after it would be charged as added. The nearest place,
// not the last one ahead: a word added puts the tracker a word past the
// typist, and the passage's last copy of common words would stretch the
// window over most of the passage.
enum class WindowReach {
    Tracker,
    KeepReached,
};

// `language`: the passage's, in which a typed word slipped where the window
// weighs a jump is graded (run_place::jump_stands_clearly).
PreDpReferenceWindow build_pre_dp_reference_window(const std::string &reference, const std::string &typed,
                                                   WindowReach reach, EvaluationLanguage language);
PreDpReferenceWindow build_tracker_cropped_reference_window(const std::string &reference,
                                                            const std::string &typed, WindowReach reach,
                                                            EvaluationLanguage language);
TypingRefProgress resolve_typing_ref_progress(const std::string &reference, const std::string &typed);

// How far past where the typing places the typist a run of the last typed
// words with one of them slipped may place the typist instead: a skipped
// line or two. The window reaches that far; the stop's reading looks no
// further.
inline constexpr std::size_t kFarthestSlippedRun = 30;

// The index of each passage met is kept for the whole process, so that the
// live highlight and the evaluation of the same passage index it once. The
// cache holds at most this many passages and this many bytes of their text
// (an index takes some 30 times its text); a passage that would pass either
// bound empties it first, and one larger than the byte bound is not kept. A
// student's passage is at most a few hundred kilobytes.
inline constexpr std::size_t kReferenceIndexCacheMaxEntries = 16;
inline constexpr std::size_t kReferenceIndexCacheMaxBytes = 2 * 1024 * 1024;

// Number of reference texts the cache holds, and the bytes of their text.
std::size_t pre_dp_reference_index_count();
std::size_t pre_dp_reference_index_bytes();
