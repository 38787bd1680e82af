/*
 * Formats doubles through streams set to the classic locale, so the global locale cannot change
 * the decimal point.
 */
#include "engine/text/locale_free_numbers.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace engine_text {

std::string format_fixed6(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << value;
    return out.str();
}

std::string format_default(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Six significant digits: 1234567.0 gives 1.23457e+06.
    out << value;
    return out.str();
}

} // namespace engine_text
