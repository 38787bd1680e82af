/*
 * Decodes a UTF-8 word one code point at a time until the first Devanagari one; an empty word has
 * none.
 */
#include "engine/text/devanagari_classes.h"

#include "engine/text/utf8_text.h"

namespace engine_text {

bool has_devanagari_code_point(std::string_view word)
{
    for (std::size_t i = 0; i < word.size();) {
        const Utf8CodePoint point = decode_utf8_at(word, i);
        if (is_devanagari(point.value))
            return true;
        i += point.length;
    }
    return false;
}

} // namespace engine_text
