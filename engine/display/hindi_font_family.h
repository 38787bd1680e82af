#pragma once

#include <QString>

// The engine draws Kruti Dev words in HTML but must not pull in QtGui, where
// the embedded fonts are registered. The program installs the font module's
// family function here (app_font_hindi, which also registers the fonts);
// until then, and after a reset with nullptr, the fallback family is used.
using HindiFontFamilyProvider = QString (*)();

inline constexpr char kHindiFallbackFontFamily[] = "Kruti Dev 010";

void set_hindi_font_family_provider(HindiFontFamilyProvider provider);
QString hindi_font_family_name();
