#include "learning/kruti_alt_code_helpers.h"

#include "engine/typing_token_utils.h"

#include <QHash>
#include <QStringList>

namespace {

struct AltCodeOverride
{
    char16_t character;
    qint32 code;
};

// Characters whose Alt code is not their code point: three Latin-1 letters
// the font moves, and the Windows-1252 characters the font uses.
constexpr AltCodeOverride kKrutiOverrideTable[] = {
    {0x00ED, 204}, {0x00EE, 205}, {0x00EF, 206}, {0x0152, 140}, {0x0153, 156}, {0x0160, 138},
    {0x0161, 154}, {0x017D, 142}, {0x017E, 158}, {0x02C6, 131}, {0x2013, 150}, {0x2014, 151},
    {0x2018, 145}, {0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149}, {0x2026, 133},
    {0x2030, 137}, {0x2039, 139}, {0x203A, 155}, {0x2122, 153},
};

const QHash<char16_t, qint32> &kKrutiOverrides()
{
    static const QHash<char16_t, qint32> table = [] {
        QHash<char16_t, qint32> hash;
        for (const AltCodeOverride &entry : kKrutiOverrideTable)
            hash.insert(entry.character, entry.code);
        return hash;
    }();
    return table;
}

int kruti_alt_code_decimal(QChar ch)
{
    const auto &overrides = kKrutiOverrides();
    const auto it = overrides.constFind(ch.unicode());
    if (it != overrides.constEnd())
        return it.value();
    if (ch.unicode() >= 0x80 && ch.unicode() <= 0xFF)
        return ch.unicode();
    return -1;
}

bool is_alt_code_character(QChar ch)
{
    if (ch.unicode() >= 0x80 && ch.unicode() <= 0xFF)
        return true;
    return kKrutiOverrides().contains(ch.unicode());
}

} // namespace

bool hindi_word_contains_alt_code(const QString &word)
{
    const QString trimmed = word.trimmed();
    for (const QChar ch : trimmed) {
        if (is_alt_code_character(ch))
            return true;
    }
    return false;
}

QString hindi_filter_alt_key_words(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QStringList words = typing_words_split(text);
    if (words.isEmpty())
        return QString();
    QStringList kept;
    kept.reserve(words.size());
    for (const QString &word : words) {
        if (!hindi_word_contains_alt_code(word))
            kept.append(word);
    }
    return typing_join_words(kept);
}

QString kruti_alt_numpad_code_for_keystroke(const QChar &ch)
{
    const int code = kruti_alt_code_decimal(ch);
    if (code < 0)
        return QString();
    return QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0'));
}

QString kruti_reference_text_for_display(const QString &text, bool allowAltCodeWords)
{
    if (text.isEmpty() || allowAltCodeWords)
        return text;
    return hindi_filter_alt_key_words(text);
}
