#include "engine/text/kruti_dev_reading.h"

#include "engine/text/devanagari_classes.h"
#include "engine/text/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace engine_text {

namespace {

// Every Kruti Dev text the font shows and its Unicode, generated from
// resources/fonts/kruti_dev_encoding.tsv at build time.
constexpr KrutiDevGlyph kGlyphs[] = {
#include "kruti_dev_reading_table.inc"
};

constexpr char32_t kVirama = 0x094D;
constexpr char32_t kNukta = 0x093C;
constexpr char32_t kRa = 0x0930;
constexpr char32_t kIMatra = 0x093F;
constexpr char32_t kDottedCircle = 0x25CC;
// Beyond Unicode, so no text can hold them: the short i matra and the reph
// where they were typed, before the visual order is undone.
constexpr char32_t kPendingI = 0x110001;
constexpr char32_t kPendingReph = 0x110002;

class GlyphIndex
{
public:
    GlyphIndex()
    {
        for (const KrutiDevGlyph &glyph : kGlyphs) {
            m_unicode.emplace(std::u32string(glyph.kruti), glyph.unicode);
            m_longest = std::max(m_longest, glyph.kruti.size());
        }
    }
    std::size_t longest() const { return m_longest; }
    const std::u32string_view *find(const std::u32string &kruti) const
    {
        const auto it = m_unicode.find(kruti);
        return it == m_unicode.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::u32string, std::u32string_view> m_unicode;
    std::size_t m_longest = 1;
};

const GlyphIndex &glyph_index()
{
    static const GlyphIndex index;
    return index;
}

std::u32string decode_utf8(const std::string &text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8CodePoint point = decode_utf8_at(text, i);
        out.push_back(point.value);
        i += point.length;
    }
    return out;
}

// The glyphs in typing order, longest Kruti Dev text first, with the short i
// matra and the reph left as placeholders.
std::u32string glyphs_in_typing_order(const std::u32string &kruti)
{
    const GlyphIndex &index = glyph_index();
    std::u32string out;
    out.reserve(kruti.size() * 2);
    std::u32string piece;
    std::size_t i = 0;
    while (i < kruti.size()) {
        const std::u32string_view *unicode = nullptr;
        std::size_t length = std::min(index.longest(), kruti.size() - i);
        for (; length > 0; --length) {
            piece.assign(kruti, i, length);
            unicode = index.find(piece);
            if (unicode != nullptr)
                break;
        }
        if (unicode == nullptr) {
            out.push_back(kruti[i]);
            ++i;
            continue;
        }
        i += length;
        if (*unicode == std::u32string_view(&kIMatra, 1)) {
            out.push_back(kPendingI);
        } else if (unicode->size() >= 2 && (*unicode)[0] == kRa && (*unicode)[1] == kVirama &&
                   (unicode->size() == 2 || is_devanagari_dependent_sign((*unicode)[2]))) {
            // The reph (Z), or the reph with the anusvara (±).
            out.push_back(kPendingReph);
            out.append(unicode->substr(2));
        } else {
            out.append(*unicode);
        }
    }
    return out;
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
    std::u32string text = glyphs_in_typing_order(decode_utf8(kruti));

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

    std::string out;
    out.reserve(text.size() * 3);
    for (const char32_t c : text)
        append_utf8(&out, c);
    return out;
}

std::vector<KrutiDevGlyph> kruti_dev_glyphs()
{
    return {std::begin(kGlyphs), std::end(kGlyphs)};
}

} // namespace engine_text
