#pragma once

#include "engine/text/evaluation_language.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The word forms the engine compares words by, each written once. A form is
// a rule of the module that reads it: they differ in which bytes they drop,
// and each says why.
namespace engine_text {

// The normalised word: the ASCII word marks stripped at both edges, A-Z
// folded. The alignment's word measures and the pre-alignment window's
// index compare words so.
std::string normalized_word(const std::string &word);

// The compact form: A-Z folded, tab, newline, space and the ASCII word marks
// dropped wherever they stand, every other byte kept. The alignment (for a
// word still being typed) and the scoring policy (for English pairs) grade
// by it; it knows no language, as the plain path does not.
std::string compact_form(const std::string &word);

// The byte length of compact_form(word), without making it.
std::size_t compact_form_size(const std::string &word);

// `part` is the start of `word`, cut off where the typist stopped: both in
// one word form, `part` not empty and shorter. Every test of a word cut off
// by the stop asks this one, on the form its module compares words by.
bool is_cut_off(const std::string &part, const std::string &word);

// The compact form of a Hindi reading (word_reading): the code points
// without tab, newline, space, the ASCII word marks and the danda and double
// danda, which an examiner grades as punctuation in Devanagari; no case.
std::string reading_compact_form(const std::string &reading);

// The language's edge marks (edge_punctuation_bounds) stripped, tab,
// newline and space dropped wherever they stand, A-Z folded where the
// language folds case: the form Level-2B binds words by.
std::string level2b_compact_form(const std::string &word, EvaluationLanguage language);

// As level2b_compact_form, but the interpreter's whitespace (with its wide
// spaces, interpreter_space_length_at) and the zero-width characters are
// dropped too: its same-word tests match a word split or joined by any of
// them, when the bytes of the character lie inside the kept part.
std::string interpreter_compact_form(const std::string &word, EvaluationLanguage language);

// The two texts are the same words but for the joins between a word's parts:
// a hyphen typed as a space or left out, or a space typed as a hyphen,
// anywhere and as often as the parts go ("day to day", "daytoday" or
// "day to-day" for "day-to-day"; "day-to-day" for "day to day"). The hyphen
// is "-" or a Unicode hyphen (U+2010, U+2011); in Hindi the texts are compared
// by what their words read (word_reading), so whatever key writes the
// passage's hyphen (Kruti Dev's "&" shows "-"). Such a slip is of the space
// bar and the hyphen's key only; any other difference is not, and texts that
// differ only in their spaces are not either (that is the spacing kind).
bool hyphen_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language);
// What hyphen_slip reads of one text: its reading and that reading without
// the joins of its parts; worked out once per text and evaluation.
struct JoinsRead
{
    std::string reading;
    std::string parts;
    bool partsRead = false; // the joins stand between parts
    bool hyphen = false;    // a hyphen joins two of them
};
std::shared_ptr<const JoinsRead> joins_read(const std::string &text, EvaluationLanguage language);
// hyphen_slip of two texts that differ, one of them holding a hyphen, by
// what each reads (joins_read).
bool hyphen_slip(const JoinsRead &reference, const JoinsRead &typed);

// A passage word joined by hyphens typed as its parts, some of its joins
// typed as spaces (the rest as hyphens), the parts not all as it has them
// ("staate of the atr", "state of the", "state of of the art" for
// "state-of-the-art"): its parts and the typed parts, as typed (cut at the
// passage word's own hyphen) and as read (Hindi words by what they read, as
// hyphen_slip compares them).
struct HyphenParts
{
    std::string join; // the passage word's own hyphen, as it writes it
    std::vector<std::string> passage;
    std::vector<std::string> typed;
    std::vector<std::string> passageRead;
    std::vector<std::string> typedRead;

    // The passage word with its part k typed as typed part t: what that
    // part costs in the word typed whole ("state-of-the-atr").
    std::string with_part(std::size_t k, std::size_t t) const;
    // The typed parts joined by the passage word's hyphen ("state-of-the").
    std::string typed_whole() const;
    // Typed part t (from 1) is the part before it typed again, but for the
    // marks at its edges: the word's punctuation typed on either copy ("two
    // wheelers wheelers," for "two-wheelers,").
    bool typed_again(std::size_t t, EvaluationLanguage language) const;
};

// The typed words are such parts of the passage word (*parts receives
// them), each standing on a part of it but for parts typed again. False
// where they are not, and where every part is typed as it stands (that is
// hyphen_slip).
bool hyphen_parts_typed(const std::string &reference, const std::string &typed, EvaluationLanguage language,
                        HyphenParts *parts);

// The hyphen that joins a word's parts, as the word reads (word_reading):
// "-", U+2010 or U+2011, whatever writes it (Kruti Dev's "&" reads "-"). Its
// length in bytes at `pos` (below the reading's size), 0 for any other
// character. Every rule of the joins between a word's parts asks this one.
std::size_t hyphen_length_at(const std::string &reading, std::size_t pos);

// The text holds a hyphen (hyphen_length_at) or Kruti Dev's key for one:
// two texts without one are no hyphen slip, told apart unread.
bool may_hold_hyphen(const std::string &text);

// `part` reads as one of the parts `word` joins by hyphens (hyphen_length_at):
// "of" in "state-of-the-art", written with "-" or U+2010; in Hindi "ls" in
// the Kruti Dev "de&ls&de". A word without a hyphen is no join of parts.
bool is_hyphen_joined_part(const std::string &part, const std::string &word, EvaluationLanguage language);

} // namespace engine_text
