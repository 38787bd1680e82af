#include "engine/text/kruti_dev_writing.h"

#include "engine/text/devanagari_classes.h"
#include "engine/text/kruti_dev_letters.h"

#include <QString>

#include <algorithm>
#include <map>
#include <string_view>

namespace engine_text {

namespace {

struct WrittenForm
{
    std::u32string_view unicode;
    std::u32string_view kruti;
};

// The form the converter writes for each Unicode text, generated from
// resources/fonts/kruti_dev_encoding.tsv at build time.
constexpr WrittenForm kForms[] = {
#include "kruti_dev_writing_table.inc"
};

constexpr char32_t kAnusvara = 0x0902;
const std::u32string kReph = {kRa, kVirama};

bool is_nasal_or_visarga(char32_t c)
{
    return c >= 0x0901 && c <= 0x0903;
}

bool passes_through(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

class Writer
{
public:
    Writer()
    {
        for (const WrittenForm &form : kForms) {
            m_forms.emplace(std::u32string(form.unicode), std::u32string(form.kruti));
            m_longest = std::max(m_longest, form.unicode.size());
        }
    }

    const std::u32string *form(const std::u32string &unicode) const
    {
        const auto found = m_forms.find(unicode);
        return found == m_forms.end() ? nullptr : &found->second;
    }

    bool append_form(const std::u32string &unicode, std::u32string *out) const
    {
        const std::u32string *written = form(unicode);
        if (written)
            out->append(*written);
        return written != nullptr;
    }

    // Text already in visual order, piece by piece, the longest piece first.
    // A half form is never taken in front of र: consonant + virama + र is
    // the rakar conjunct, the full letter followed by the rakar sign.
    bool piece_by_piece(const std::u32string &text, std::u32string *out) const
    {
        std::size_t i = 0;
        while (i < text.size()) {
            if (passes_through(text[i])) {
                out->push_back(text[i++]);
                continue;
            }
            const std::u32string *written = nullptr;
            std::size_t length = std::min(m_longest, text.size() - i);
            for (; length > 0; --length) {
                const std::u32string piece = text.substr(i, length);
                if (piece.back() == kVirama && i + length < text.size() && text[i + length] == kRa)
                    continue;
                if ((written = form(piece)))
                    break;
            }
            if (!written)
                return false;
            out->append(*written);
            i += length;
        }
        return true;
    }

    // One syllable: its consonant cluster, vowel signs and nasal signs.
    bool syllable(std::u32string cluster, std::u32string vowels, std::u32string nasals,
                  std::u32string *out) const
    {
        const bool reph = cluster.size() > 2 && cluster.compare(0, 2, kReph) == 0;
        // A reph conjunct with a code point of its own.
        if (reph && vowels.empty() && nasals.empty() && append_form(cluster, out))
            return true;
        if (reph)
            cluster.erase(0, 2);
        const auto shortI = std::remove(vowels.begin(), vowels.end(), kIMatra);
        if (shortI != vowels.end()) {
            vowels.erase(shortI, vowels.end());
            if (!append_form({kIMatra}, out))
                return false;
        }
        // A word-final halant is the full letter and the halant key: the
        // half form would draw a stub that joins nothing.
        const bool finalHalant = cluster.back() == kVirama;
        if (finalHalant)
            cluster.pop_back();
        if (!vowels.empty() && append_form(cluster + vowels.front(), out)) {
            // रु and रू have keys of their own.
            vowels.erase(0, 1);
        } else if (!piece_by_piece(cluster, out)) {
            return false;
        }
        if (reph) {
            if (!piece_by_piece(vowels, out))
                return false;
            vowels.clear();
            // The reph and the anusvara after it may be one glyph.
            if (!nasals.empty() && nasals.front() == kAnusvara && append_form(kReph + kAnusvara, out))
                nasals.erase(0, 1);
            else if (!append_form(kReph, out))
                return false;
        }
        return piece_by_piece(vowels + nasals, out) && (!finalHalant || append_form({kVirama}, out));
    }

private:
    std::map<std::u32string, std::u32string> m_forms;
    std::size_t m_longest = 1;
};

} // namespace

std::optional<std::string> write_kruti_dev(const std::string &unicode)
{
    static const Writer writer;
    const std::u32string text =
        QString::fromStdString(unicode).normalized(QString::NormalizationForm_C).toStdU32String();
    std::u32string out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const std::size_t start = i;
        if (!is_devanagari_consonant(text[i])) {
            // Independent vowels, digits, punctuation and signs: no reordering.
            while (i < n && !is_devanagari_consonant(text[i]))
                ++i;
            if (!writer.piece_by_piece(text.substr(start, i - start), &out))
                return std::nullopt;
            continue;
        }
        ++i;
        if (i < n && text[i] == kNukta)
            ++i;
        while (i + 1 < n && text[i] == kVirama && is_devanagari_consonant(text[i + 1])) {
            i += 2;
            if (i < n && text[i] == kNukta)
                ++i;
        }
        if (i < n && text[i] == kVirama)
            ++i;
        const std::size_t vowelsStart = i;
        while (i < n && is_devanagari_dependent_sign(text[i]) && !is_nasal_or_visarga(text[i]))
            ++i;
        const std::size_t nasalsStart = i;
        while (i < n && is_nasal_or_visarga(text[i]))
            ++i;
        if (!writer.syllable(text.substr(start, vowelsStart - start),
                             text.substr(vowelsStart, nasalsStart - vowelsStart),
                             text.substr(nasalsStart, i - nasalsStart), &out))
            return std::nullopt;
    }
    return QString::fromUcs4(out.data(), int(out.size())).toStdString();
}

} // namespace engine_text
