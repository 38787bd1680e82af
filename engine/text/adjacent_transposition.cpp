#include "engine/text/adjacent_transposition.h"

#include "engine/text/utf8_text.h"

namespace engine_text {

bool is_code_point_transposition(const std::string &a, const std::string &b)
{
    return is_adjacent_transposition(utf8_codepoints(a), utf8_codepoints(b));
}

} // namespace engine_text
