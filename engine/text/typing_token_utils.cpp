/*
 * Splits text into words at Unicode whitespace, joins them again, and answers questions about
 * whitespace at the end or throughout. The QString functions work on UTF-16 units and all rest on
 * the word spans; the UTF-8 ones decode one code point at a time and share only the whitespace set
 * with them. No state is kept between calls.
 */
#include "engine/text/typing_token_utils.h"

#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"

namespace {

bool isSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// A surrogate is half of a code point, so it counts as part of a word and a pair is never split
// between two spans.
bool isWhitespaceUnit(char16_t u)
{
    return !isSurrogate(u) && engine_text::is_unicode_whitespace(u);
}

} // namespace

QStringList typing_words_split(const QString &text)
{
    QStringList words;
    for (const TypingWordSpan &span : typing_word_spans(text))
        words.append(text.mid(span.first, span.second - span.first));
    return words;
}

std::vector<std::string> typing_words_split_utf8(const std::string &text)
{
    std::vector<std::string> words;
    std::string current;
    for (std::size_t pos = 0; pos < text.size();) {
        const engine_text::Utf8CodePoint point = engine_text::decode_utf8_at(text, pos);
        if (engine_text::is_unicode_whitespace(point.value)) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // word.
                current.clear();
            }
        } else {
            current.append(text, pos, point.length);
        }
        pos += point.length;
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

// Joins the half-open range [from, to); an empty range gives an empty string. The caller keeps to
// within words.size(), as the index is not checked.
std::string typing_join_words_utf8(const std::vector<std::string> &words, std::size_t from, std::size_t to)
{
    std::string joined;
    for (std::size_t q = from; q < to; ++q) {
        if (q > from)
            joined.push_back(' ');
        joined += words[q];
    }
    return joined;
}

QString typing_join_words(const QStringList &words)
{
    return words.join(QLatin1Char(' '));
}

bool typing_text_ends_with_whitespace(const QString &text)
{
    if (text.isEmpty())
        return false;
    return isWhitespaceUnit(text.back().unicode());
}

bool typing_utf8_ends_with_whitespace(const std::string &text)
{
    if (text.empty())
        return false;
    std::size_t pos = text.size() - 1;
    // Steps back to the lead byte of the last code point: in "a" followed by E2 80 83, from index
    // 3 to index 1.
    while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos])))
        --pos;
    if (isContinuation(static_cast<unsigned char>(text[pos])))
        return false; // nothing but continuation bytes: no code point to judge
    return engine_text::is_unicode_whitespace(engine_text::decode_utf8_at(text, pos).value);
}

bool typing_utf8_has_non_whitespace(const std::string &text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const engine_text::Utf8CodePoint point = engine_text::decode_utf8_at(text, pos);
        if (!engine_text::is_unicode_whitespace(point.value))
            return true;
        pos += point.length;
    }
    return false;
}

// Index of the word being typed: "ab cd" gives 1, and "ab cd " gives 2, the word about to start,
// which may be one past the last word of the passage.
int typing_live_highlight_word_index(const QString &typed)
{
    if (typed.isEmpty())
        return 0;
    const int count = typing_words_split(typed).size();
    if (typing_text_ends_with_whitespace(typed))
        return count;
    return qMax(count - 1, 0);
}

// Each span is [start, end) in UTF-16 units and never empty; runs of whitespace, also at either
// edge, yield no span.
QVector<TypingWordSpan> typing_word_spans(const QString &text)
{
    // Line breaks are whitespace of the set as well.
    const int length = text.size();
    QVector<TypingWordSpan> spans;
    int pos = 0;
    while (pos < length) {
        while (pos < length && isWhitespaceUnit(text.at(pos).unicode()))
            ++pos;
        if (pos >= length)
            break;
        const int start = pos;
        while (pos < length && !isWhitespaceUnit(text.at(pos).unicode()))
            ++pos;
        spans.append(TypingWordSpan(start, pos));
    }
    return spans;
}
