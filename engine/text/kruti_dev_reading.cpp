#include "engine/text/kruti_dev_reading.h"

#include "engine/text/devanagari_classes.h"
#include "engine/text/kruti_dev_letters.h"
#include "engine/text/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace engine_text {

namespace {

// Every Kruti Dev text the font shows and its Unicode, generated from
// resources/fonts/kruti_dev_encoding.tsv at build time.
constexpr KrutiDevGlyph kGlyphs[] = {
#include "kruti_dev_reading_table.inc"
};

constexpr char32_t kDottedCircle = 0x25CC;
// Beyond Unicode, so no text can hold them: the short i matra and the reph
// where they were typed, before the visual order is undone.
constexpr char32_t kPendingI = 0x110001;
constexpr char32_t kPendingReph = 0x110002;

// The table is sorted by its Kruti Dev texts: the rows that start with one
// code point stand together.
constexpr bool sorted_by_first_code_point()
{
    for (std::size_t i = 1; i < std::size(kGlyphs); ++i) {
        if (kGlyphs[i].kruti.front() < kGlyphs[i - 1].kruti.front())
            return false;
    }
    return true;
}
static_assert(sorted_by_first_code_point(), "the reading table must be sorted by its Kruti Dev texts");

// The rows [first, last) of kGlyphs that start with a code point.
struct GlyphRows
{
    std::size_t first = 0;
    std::size_t last = 0;
};

// The rows of each code point below U+0100, nearly all a Kruti Dev text
// holds, found without a search.
constexpr std::size_t kDirectRows = 0x100;
constexpr std::array<GlyphRows, kDirectRows> direct_rows()
{
    std::array<GlyphRows, kDirectRows> rows{};
    for (std::size_t i = std::size(kGlyphs); i-- > 0;) {
        const char32_t first = kGlyphs[i].kruti.front();
        if (first >= kDirectRows)
            continue;
        if (rows[first].last == 0)
            rows[first].last = i + 1;
        rows[first].first = i;
    }
    return rows;
}
constexpr std::array<GlyphRows, kDirectRows> kDirectRowsOf = direct_rows();

GlyphRows rows_starting_with(char32_t code)
{
    if (code < kDirectRows)
        return kDirectRowsOf[code];
    const auto byFirst = [](const KrutiDevGlyph &glyph, char32_t c) { return glyph.kruti.front() < c; };
    const KrutiDevGlyph *first = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), code, byFirst);
    const KrutiDevGlyph *last = first;
    while (last != std::end(kGlyphs) && last->kruti.front() == code)
        ++last;
    return {static_cast<std::size_t>(first - kGlyphs), static_cast<std::size_t>(last - kGlyphs)};
}

// The row with the longest Kruti Dev text that the text holds at i; null
// when none starts there.
const KrutiDevGlyph *longest_glyph_at(std::u32string_view text, std::size_t i)
{
    const GlyphRows rows = rows_starting_with(text[i]);
    const KrutiDevGlyph *longest = nullptr;
    for (std::size_t r = rows.first; r < rows.last; ++r) {
        const KrutiDevGlyph &row = kGlyphs[r];
        if ((longest == nullptr || row.kruti.size() > longest->kruti.size()) &&
            text.substr(i, row.kruti.size()) == row.kruti)
            longest = &row;
    }
    return longest;
}

void decode_utf8(std::string_view text, std::u32string *out)
{
    out->resize(text.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const Utf8CodePoint point = decode_utf8_at(text, i);
        (*out)[count] = point.value;
        i += point.length;
    }
    out->resize(count);
}

// The glyphs in typing order, longest Kruti Dev text first, with the short i
// matra and the reph left as placeholders.
void glyphs_in_typing_order(std::u32string_view kruti, std::u32string *out)
{
    out->clear();
    std::size_t i = 0;
    while (i < kruti.size()) {
        const KrutiDevGlyph *glyph = longest_glyph_at(kruti, i);
        if (glyph == nullptr) {
            out->push_back(kruti[i]);
            ++i;
            continue;
        }
        i += glyph->kruti.size();
        const std::u32string_view unicode = glyph->unicode;
        if (unicode == std::u32string_view(&kIMatra, 1)) {
            out->push_back(kPendingI);
        } else if (unicode.size() >= 2 && unicode[0] == kRa && unicode[1] == kVirama &&
                   (unicode.size() == 2 || is_devanagari_dependent_sign(unicode[2]))) {
            // The reph (Z), or the reph with the anusvara (±).
            out->push_back(kPendingReph);
            out->append(unicode.substr(2));
        } else {
            out->append(unicode);
        }
    }
}

// Index after the consonant cluster starting at start, or start when none does.
std::size_t cluster_end(const std::u32string &text, std::size_t start)
{
    std::size_t i = start;
    if (i >= text.size() || !is_devanagari_consonant(text[i]))
        return start;
    ++i;
    if (i < text.size() && text[i] == kNukta)
        ++i;
    while (i + 1 < text.size() && text[i] == kVirama && is_devanagari_consonant(text[i + 1])) {
        i += 2;
        if (i < text.size() && text[i] == kNukta)
            ++i;
    }
    return i;
}

// Index of the first letter of the cluster whose last letter (or nukta) is at
// last; npos when no consonant stands there.
std::size_t cluster_start(const std::u32string &text, std::size_t last)
{
    std::size_t i = last;
    if (text[i] == kNukta) {
        if (i == 0)
            return std::u32string::npos;
        --i;
    }
    if (!is_devanagari_consonant(text[i]))
        return std::u32string::npos;
    while (i >= 2 && text[i - 1] == kVirama) {
        std::size_t k = i - 2;
        if (text[k] == kNukta && k > 0)
            --k;
        if (!is_devanagari_consonant(text[k]))
            break;
        i = k;
    }
    return i;
}

} // namespace

std::string read_kruti_dev(const std::string &kruti)
{
    std::string reading;
    read_kruti_dev(kruti, &reading);
    return reading;
}

void read_kruti_dev(std::string_view kruti, std::string *reading)
{
    // Kept from word to word: an evaluation reads its passage word by word.
    thread_local std::u32string decoded;
    thread_local std::u32string text;
    decode_utf8(kruti, &decoded);
    glyphs_in_typing_order(decoded, &text);

    // The short i matra is typed before its cluster: it goes after it.
    for (std::size_t at = text.find(kPendingI); at != std::u32string::npos; at = text.find(kPendingI, at)) {
        text.erase(at, 1);
        const std::size_t end = cluster_end(text, at);
        if (end == at) {
            text.insert(at, {kDottedCircle, kIMatra});
            at += 2;
        } else {
            text.insert(end, 1, kIMatra);
        }
    }

    // The reph is typed after its syllable: it goes before the cluster.
    for (std::size_t at = text.find(kPendingReph); at != std::u32string::npos;
         at = text.find(kPendingReph, at)) {
        text.erase(at, 1);
        std::size_t last = at;
        while (last > 0 && is_devanagari_dependent_sign(text[last - 1]))
            --last;
        const std::size_t first = last > 0 ? cluster_start(text, last - 1) : std::u32string::npos;
        if (first == std::u32string::npos) {
            text.insert(at, {kDottedCircle, kRa, kVirama});
            at += 3;
        } else {
            text.insert(first, {kRa, kVirama});
            at += 2;
        }
    }

    encode_utf8(text, reading);
}

std::vector<KrutiDevGlyph> kruti_dev_glyphs()
{
    return {std::begin(kGlyphs), std::end(kGlyphs)};
}

} // namespace engine_text
