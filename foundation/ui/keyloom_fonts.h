#pragma once

#include <QFont>
#include <QString>

// Embedded Hindi fonts. Hindi text is stored in the Kruti Dev legacy
// encoding and is readable only in a font of that encoding; the program
// carries such a font in its resources and registers it once per process.

inline constexpr const char *kKrutiResource = ":/fonts/fonts/KrutiDev010.ttf";
inline constexpr const char *kDevLysResource = ":/fonts/fonts/DevLys010.ttf";
inline constexpr const char *kKrutiFallbackFamily = "Kruti Dev 010";
inline constexpr const char *kDevLysFallbackFamily = "DevLys 010";

// Registers both fonts on the first call in the process; later calls return
// at once. Safe from any thread.
void keyloom_load_embedded_fonts_once();

// The family to use for Kruti Dev text: the registered font's family, or
// "Kruti Dev 010" when registration failed. Registers the fonts if needed.
QString app_font_hindi();
QString app_font_hindi_devlys();

QString app_font_english();
QString app_font_english_css_stack();

// The largest size, from `points` down to `minimum` in whole points, at which
// `text` fits in `width` pixels in `font`. A fixed-width label designed for
// Tahoma or Segoe UI gets a wider substitute where those are not installed.
int keyloom_point_size_fitting(QFont font, const QString &text, int width, int points, int minimum);
