#pragma once

#include <QString>

// The default font-family list of the on-screen keyboard's key style sheets.
inline constexpr const char *kKeyDefaultFamilyList = "\"Segoe UI\", Tahoma, sans-serif";

// A key style sheet with its font family switched to the Kruti Dev family list
// when useKruti is set; otherwise, or without the default family list, qss as given.
QString keyQssWithOptionalKruti(QString qss, bool useKruti);
