/*
 * Screens a passage and a typed text by word counts and byte lengths before they are aligned, and
 * shortens typed words that run past the length bound. A refusal is a finished sentence, and an
 * empty string means the texts pass. The text checks come first because they need no window; the
 * window checks then price only the passage words that are kept. The second step tests neither
 * word lengths nor the typed count on its own, so callers using the steps separately must keep
 * that order.
 */
#include "engine/alignment/alignment_limits.h"

#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/text/whitespace.h"

#include <algorithm>

namespace {

// count includes the long words, so the short ones are count - longWords; longWordBytes sums the
// whole lengths of long words only.
struct WordStats
{
    std::uint64_t count = 0;
    std::size_t longest = 0;
    std::uint64_t longWords = 0;
    std::uint64_t longWordBytes = 0;
};

void count_word(WordStats &stats, std::size_t length)
{
    ++stats.count;
    stats.longest = std::max(stats.longest, length);
    if (length > kLongWordBytes) {
        ++stats.longWords;
        stats.longWordBytes += length;
    }
}

// What comparing every word of one text with every word of the other costs,
// counted as kMaxLongWordComparisonCost counts it.
std::uint64_t long_word_comparison_cost(const WordStats &a, const WordStats &b)
{
    // Short words against short words add nothing. With long words of 100 and 200 bytes beside 2
    // and 3 short ones, the cost is 100 * 200 + 2 * 200 + 100 * 3 = 20,700.
    const std::uint64_t shortA = a.count - a.longWords;
    const std::uint64_t shortB = b.count - b.longWords;
    return a.longWordBytes * b.longWordBytes + shortA * b.longWordBytes + a.longWordBytes * shortB;
}

bool is_word_separator(char c)
{
    return engine_text::is_ascii_whitespace_byte(static_cast<unsigned char>(c));
}

// UTF-8 continuation bytes have the form 10xxxxxx; cutting before any other byte keeps code points
// whole.
bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Words as the alignment splits them: runs of bytes between ASCII whitespace.
WordStats word_stats(const std::string &text)
{
    WordStats stats;
    std::size_t length = 0;
    for (const char c : text) {
        if (is_word_separator(c)) {
            if (length > 0)
                count_word(stats, length);
            length = 0;
            continue;
        }
        ++length;
    }
    // A text that does not end in whitespace leaves its last word open here.
    if (length > 0)
        count_word(stats, length);
    return stats;
}

} // namespace

std::string cut_overlong_typed_words(const std::string &typed)
{
    std::string cut;
    std::size_t copiedTo = 0;  // bytes before this index are in `cut` (or left out)
    std::size_t wordStart = 0; // of the word under way
    bool cutting = false;      // the word under way is past its cut
    // The extra step at i == size closes the last word just as a separator would.
    for (std::size_t i = 0; i <= typed.size(); ++i) {
        if (i == typed.size() || is_word_separator(typed[i])) {
            if (cutting)
                copiedTo = i;
            cutting = false;
            wordStart = i + 1;
            continue;
        }
        // The first byte past the bound that begins a code point ends the kept part.
        if (!cutting && i - wordStart > kMaxAlignedWordBytes && !is_continuation_byte(typed[i])) {
            // Takes everything since the last cut, untouched words and separators included. For a
            // first word of 5,000 ASCII bytes this fires at i = 4,097 and keeps 4,097 bytes; its
            // end then moves copiedTo to 5,000, which skips the rest.
            cut.append(typed, copiedTo, i - copiedTo);
            cutting = true;
        }
    }
    // A cut word ends well past index 0, so zero here means that nothing was cut.
    if (copiedTo == 0)
        return typed;
    cut.append(typed, copiedTo, std::string::npos);
    return cut;
}

std::string alignment_texts_refusal(const std::string &reference, const std::string &typed)
{
    const WordStats typedStats = word_stats(typed);
    // Tested against the cut length, not kMaxAlignedWordBytes, so that a word already cut to 4,097
    // to 4,100 bytes passes.
    if (typedStats.longest > kMaxCutTypedWordBytes)
        return "The typed text holds a word of " + std::to_string(typedStats.longest) +
               " bytes; words longer than " + std::to_string(kMaxAlignedWordBytes) +
               " bytes cannot be evaluated.";
    if (typedStats.count > kMaxAlignedWords)
        return "The typed text is too long to evaluate: " + std::to_string(typedStats.count) +
               " words (at most " + std::to_string(kMaxAlignedWords) + ").";
    // Lengths are tested over the whole passage, but its word count is left to the window step,
    // since a long passage may be cropped to an acceptable part.
    const WordStats wholeReference = word_stats(reference);
    if (wholeReference.longest > kMaxAlignedWordBytes)
        return "The passage holds a word of " + std::to_string(wholeReference.longest) +
               " bytes; words longer than " + std::to_string(kMaxAlignedWordBytes) +
               " bytes cannot be evaluated.";
    return std::string();
}

std::string alignment_window_refusal(const std::string &reference, const std::string &typed,
                                     const PreDpReferenceWindow &window)
{
    const WordStats typedStats = word_stats(typed);
    const WordStats used = word_stats(window.covers_whole_reference ? reference : window.text);
    if (used.count > kMaxAlignedWords)
        return "The passage is too long to evaluate: " + std::to_string(used.count) + " words (at most " +
               std::to_string(kMaxAlignedWords) + ").";
    // One row and one column more than the words: 5,999 words on each side give exactly 36,000,000
    // cells and pass, 6,000 on each side are refused.
    const std::uint64_t cells = (used.count + 1) * (typedStats.count + 1);
    if (cells > kMaxAlignmentCells)
        return "The texts are too long to evaluate together: " + std::to_string(used.count) +
               " passage words against " + std::to_string(typedStats.count) + " typed words (at most " +
               std::to_string(kMaxAlignmentCells) + " word pairs).";
    const std::uint64_t cost = long_word_comparison_cost(used, typedStats);
    if (cost > kMaxLongWordComparisonCost)
        return "The texts hold too many long words to evaluate together: comparing them costs " +
               std::to_string(cost) + " byte pairs (at most " + std::to_string(kMaxLongWordComparisonCost) +
               ").";
    return std::string();
}

std::string alignment_input_refusal(const std::string &reference, const std::string &typed, WindowReach reach,
                                    EvaluationLanguage language)
{
    const std::string refusal = alignment_texts_refusal(reference, typed);
    if (!refusal.empty())
        return refusal;
    // The window is cheap next to the table, and what it keeps is what is aligned.
    return alignment_window_refusal(reference, typed,
                                    build_pre_dp_reference_window(reference, typed, reach, language));
}
