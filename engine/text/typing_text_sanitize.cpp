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

enum class UnitKind { Drop, Space, Keep };

// What the canonical form makes of one unit that is not half of a
// supplementary code point (a whole pair is always kept).
UnitKind unit_kind(char16_t unit, TypingTextPolicy policy)
{
    if (isAlwaysDropped(unit))
        return UnitKind::Drop;
    if (policy == TypingTextPolicy::Default && (unit == 0x200C || unit == 0x200D))
        return UnitKind::Drop;
    if (unit < 0x20 && unit != 0x09)
        return UnitKind::Drop; // line breaks vanish rather than becoming spaces
    if (unit >= 0x7F && unit <= 0x9F)
        return UnitKind::Drop;
    // Line breaks and U+FEFF are gone by now: the rest of the whitespace set
    // becomes one ordinary space each.
    if (engine_text::is_unicode_whitespace(unit))
        return UnitKind::Space;
    return UnitKind::Keep;
}

bool is_surrogate_pair_at(const QString &text, int i)
{
    return isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size() &&
           isLowSurrogate(text.at(i + 1).unicode());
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
        if (is_surrogate_pair_at(text, i)) {
            // A whole supplementary code point: none of the rules below
            // apply to it, so it is copied as its two units.
            out.append(text.at(i));
            out.append(text.at(i + 1));
            ++i;
            continue;
        }
        switch (unit_kind(unit, policy)) {
        case UnitKind::Drop:
            continue;
        case UnitKind::Space:
            out.append(QLatin1Char(' '));
            continue;
        case UnitKind::Keep:
            break;
        }
        out.append(text.at(i));
    }
    return out.normalized(QString::NormalizationForm_C);
}

QString typing_text_cut_long_words(const QString &text, TypingTextPolicy policy, int maxUnits)
{
    QString out;
    int copiedTo = 0; // text before this index is in `out` (or left out)
    int kept = 0;     // kept units of the word under way
    int cutAt = -1;   // where the word under way was cut, -1 while it is not
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = is_surrogate_pair_at(text, i);
        const UnitKind kind = pair ? UnitKind::Keep : unit_kind(text.at(i).unicode(), policy);
        if (kind == UnitKind::Space) {
            if (cutAt >= 0) {
                copiedTo = i; // the rest of the word is left out
                cutAt = -1;
            }
            kept = 0;
        } else if (kind == UnitKind::Keep && cutAt < 0) {
            kept += pair ? 2 : 1;
            if (kept > maxUnits) {
                out += QStringView(text).mid(copiedTo, i - copiedTo);
                cutAt = i;
            }
        }
        if (pair)
            ++i;
    }
    if (out.isNull() && cutAt < 0)
        return text;
    if (cutAt < 0)
        out += QStringView(text).mid(copiedTo);
    return out;
}

int typing_text_canonicalize_cursor(const QString &text, int cursor, TypingTextPolicy policy)
{
    if (cursor <= 0)
        return 0;
    const int prefix = qMin(cursor, text.size());
    return typing_text_canonicalize(text.left(prefix), policy).size();
}
