#pragma once

// The Devanagari letters the Kruti Dev reader and writer move between the
// typed (visual) order and Unicode's: the short i matra, and the reph (ra
// and virama), with the nukta that stays on its letter.
namespace engine_text {

constexpr char32_t kVirama = 0x094D;
constexpr char32_t kNukta = 0x093C;
constexpr char32_t kRa = 0x0930;
constexpr char32_t kIMatra = 0x093F;

} // namespace engine_text
