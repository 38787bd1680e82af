/*
 * Decides whether a character needs an Alt code and which one, and builds the word, text and hint
 * helpers on those two answers. A code comes from the override table or, for U+0080 to U+00FF, is
 * the character's own value. The table is built on first use and only read after that.
 */
#include "learning/kruti_alt_code_helpers.h"

#include "engine/text/typing_token_utils.h"
#include "foundation/ui/keyloom_fonts.h"

#include <QHash>
#include <QStringList>

namespace {

struct AltCodeOverride
{
    char16_t character;
    qint32 code;
};

// The Alt-code characters beyond Latin-1, each with the Windows-1252 code that
// types it. U+02C6 is typed with 136: 131 gives U+0192. No Latin-1 letter is
// overridden: í, î and ï are typed with their own codes (237 to 239), since
// 204 to 206 give Ì, Í and Î.
constexpr AltCodeOverride kKrutiOverrideTable[] = {
    {0x0152, 140}, {0x0153, 156}, {0x0160, 138}, {0x0161, 154}, {0x017D, 142}, {0x017E, 158}, {0x02C6, 136},
    {0x2013, 150}, {0x2014, 151}, {0x2018, 145}, {0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149},
    {0x2026, 133}, {0x2030, 137}, {0x2039, 139}, {0x203A, 155}, {0x2122, 153},
};

const QHash<ushort, int> &kKrutiOverrides()
{
    // A function-local static: C++ initialises it once, even when several threads make the first
    // call.
    static const QHash<ushort, int> table = [] {
        QHash<ushort, int> built;
        for (const AltCodeOverride &entry : kKrutiOverrideTable)
            built.insert(entry.character, entry.code);
        return built;
    }();
    return table;
}

bool is_alt_code_character(QChar ch)
{
    const ushort unit = ch.unicode();
    return (unit >= 0x80 && unit <= 0xFF) || kKrutiOverrides().contains(unit);
}

// The table is asked first, then the Latin-1 range. U+2013 gives 150 from the table, U+00E7 is not
// in it and gives its own value 231, and the letter a gives -1.
int kruti_alt_code_decimal(QChar ch)
{
    const auto it = kKrutiOverrides().constFind(ch.unicode());
    if (it != kKrutiOverrides().constEnd())
        return it.value();
    const ushort unit = ch.unicode();
    return (unit >= 0x80 && unit <= 0xFF) ? unit : -1;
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
    // A text that splits into no words comes back empty, not as its original blanks.
    if (words.isEmpty())
        return QString();
    QStringList kept;
    kept.reserve(words.size());
    for (const QString &word : words) {
        // One Alt-code character drops the whole word, since a word with a gap would be a
        // different word.
        if (!hindi_word_contains_alt_code(word))
            kept.append(word);
    }
    return typing_join_words(kept);
}

QString kruti_alt_numpad_code_for_keystroke(const QChar &ch)
{
    const int code = kruti_alt_code_decimal(ch);
    // The leading zero counts: on Windows it selects the ANSI code page, so 231 must be shown as
    // 0231.
    return code < 0 ? QString() : QString::asprintf("%04d", code);
}

QString kruti_alt_key_helper_html(const QChar &ch)
{
    if (!hindi_word_contains_alt_code(QString(ch)))
        return QString();
    const QString code = kruti_alt_numpad_code_for_keystroke(ch);
    keyloom_load_embedded_fonts_once();
    // One arg() call fills all three places in a single pass, so a percent sign inside a value is
    // not taken for a place marker.
    return QStringLiteral("Hint: To type '<span style=\"font-family:'%1','Kruti Dev 010','DevLys 010',"
                          "sans-serif;font-size:18pt;font-weight:700;\">%2</span>', press <b>Alt + %3</b>.")
        .arg(app_font_hindi().toHtmlEscaped(), QString(ch).toHtmlEscaped(), code);
}

QString kruti_reference_text_for_display(const QString &text, bool allowAltCodeWords)
{
    if (text.isEmpty() || allowAltCodeWords)
        return text;
    return hindi_filter_alt_key_words(text);
}
