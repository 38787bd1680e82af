#include "engine/text/typing_token_utils.h"

namespace {

// The Unicode whitespace set shared by the splitters, spans and end tests.
bool isUnicodeWhitespace(char32_t cp)
{
    if (cp >= 0x09 && cp <= 0x0D)
        return true;
    switch (cp) {
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

bool isSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes the code point at pos and returns its byte length (0 at or past the
// end). Broken, truncated or stray bytes are taken one at a time as their own
// value; overlong forms and encoded surrogates are let through.
int decodeUtf8At(const std::string &text, std::size_t pos, char32_t *cp)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = -1;
    char32_t value = 0;
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    }
    if (extra > 0 && pos + static_cast<std::size_t>(extra) < text.size()) {
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[pos + k]);
            if (!isContinuation(b)) {
                ok = false;
                break;
            }
            value = (value << 6) | (b & 0x3F);
        }
        if (ok) {
            *cp = value;
            return extra + 1;
        }
    }
    *cp = lead;
    return 1;
}

QString withLineBreaksAsSpaces(const QString &text)
{
    QString copy = text;
    copy.replace(QLatin1Char('\n'), QLatin1Char(' '));
    copy.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return copy;
}

bool isWhitespaceUnit(char16_t u)
{
    return !isSurrogate(u) && isUnicodeWhitespace(u);
}

} // namespace

const QRegularExpression &typing_unicode_whitespace_regex()
{
    // Function-local static: initialised once, safely under concurrent first use.
    static const QRegularExpression kWhitespace(QStringLiteral(
        "[ \\t\\r\\n\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]+"));
    return kWhitespace;
}

QStringList typing_words_split(const QString &text)
{
    return withLineBreaksAsSpaces(text).split(typing_unicode_whitespace_regex(), Qt::SkipEmptyParts);
}

std::vector<std::string> typing_words_split_utf8(const std::string &text)
{
    std::vector<std::string> words;
    std::string current;
    std::size_t pos = 0;
    char32_t cp = 0;
    while (const int len = decodeUtf8At(text, pos, &cp)) {
        if (isUnicodeWhitespace(cp)) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
        } else {
            current.append(text, pos, static_cast<std::size_t>(len));
        }
        pos += static_cast<std::size_t>(len);
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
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
    while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos])))
        --pos;
    if (isContinuation(static_cast<unsigned char>(text[pos])))
        return false; // nothing but continuation bytes: no code point to judge
    char32_t cp = 0;
    decodeUtf8At(text, pos, &cp);
    return isUnicodeWhitespace(cp);
}

bool typing_utf8_has_non_whitespace(const std::string &text)
{
    std::size_t pos = 0;
    char32_t cp = 0;
    while (const int len = decodeUtf8At(text, pos, &cp)) {
        if (!isUnicodeWhitespace(cp))
            return true;
        pos += static_cast<std::size_t>(len);
    }
    return false;
}

int typing_live_highlight_word_index(const QString &typed)
{
    if (typed.isEmpty())
        return 0;
    const int count = typing_words_split(typed).size();
    if (typing_text_ends_with_whitespace(typed))
        return count;
    return qMax(count - 1, 0);
}

QVector<TypingWordSpan> typing_word_spans(const QString &text)
{
    const QString copy = withLineBreaksAsSpaces(text);
    const int length = copy.size();
    QVector<TypingWordSpan> spans;
    int pos = 0;
    while (pos < length) {
        while (pos < length && isWhitespaceUnit(copy.at(pos).unicode()))
            ++pos;
        if (pos >= length)
            break;
        const int start = pos;
        while (pos < length && !isWhitespaceUnit(copy.at(pos).unicode()))
            ++pos;
        spans.append(TypingWordSpan(start, pos));
    }
    return spans;
}
