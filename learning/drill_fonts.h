#pragma once

#include <QFont>

// The drills' typeface: Consolas where it exists, else DejaVu Sans Mono, else
// any monospace face; Kruti Dev text takes the embedded Kruti Dev font so
// that it reads as Devanagari. Normal weight, upright, 2 px letter spacing.
QFont drillFont(int pointSize, bool hindi);
