#include "engine/text/typing_text_sanitize.h"

#include "engine/text/evaluation_language.h"
#include "engine/text/whitespace.h"

namespace {

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Invisible characters that never survive, under either policy.
bool isAlwaysDropped(char16_t u)
{
    switch (u) {
    case 0x0000:
    case 0x00AD: // soft hyphen
    case 0x180E:
    case 0x200B: // zero width space
    case 0x200E:
    case 0x200F: // directional marks
    case 0x2060: // word joiner
    case 0xFEFF:
        return true;
    default:
        return u >= 0x2066 && u <= 0x2069; // directional isolates
    }
}

} // namespace

TypingTextPolicy typing_text_policy_for_language(const QString &language)
{
    // Marathi is written in Devanagari too.
    if (language_is_hindi(language) ||
        language.trimmed().compare(QLatin1String("marathi"), Qt::CaseInsensitive) == 0)
        return TypingTextPolicy::Devanagari;
    return TypingTextPolicy::Default;
}

QString typing_text_canonicalize(const QString &text, TypingTextPolicy policy)
{
    if (text.isEmpty())
        return text;

    const int length = text.size();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(text.at(i + 1).unicode())) {
            // A whole supplementary code point: none of the rules below
            // apply to it, so it is copied as its two units.
            out.append(text.at(i));
            out.append(text.at(i + 1));
            ++i;
            continue;
        }
        if (isAlwaysDropped(unit))
            continue;
        if (policy == TypingTextPolicy::Default && (unit == 0x200C || unit == 0x200D))
            continue;
        if (unit < 0x20 && unit != 0x09)
            continue; // line breaks vanish rather than becoming spaces
        if (unit >= 0x7F && unit <= 0x9F)
            continue;
        // Line breaks and U+FEFF are gone by now: the rest of the whitespace
        // set becomes one ordinary space each.
        if (engine_text::is_unicode_whitespace(unit)) {
            out.append(QLatin1Char(' '));
            continue;
        }
        out.append(text.at(i));
    }
    return out.normalized(QString::NormalizationForm_C);
}

int typing_text_canonicalize_cursor(const QString &text, int cursor, TypingTextPolicy policy)
{
    if (cursor <= 0)
        return 0;
    const int prefix = qMin(cursor, text.size());
    return typing_text_canonicalize(text.left(prefix), policy).size();
}
