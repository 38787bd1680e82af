#pragma once

#include <string>

// Numbers in the engine's diagnostic lines, written the same whatever C
// locale the application set from the environment.
namespace engine_text {

// As "%f": six decimals.
std::string format_fixed6(double value);
// As a stream writes a double by default.
std::string format_default(double value);

} // namespace engine_text
