#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// HTML of the Hindi detailed error table: one line per listed mistake row
// (serial number, wrong word, right word, penalty label, description). The
// int argument (the last typed row) does not change the table. Returns the
// empty string when no row qualifies; rowCount (may be null) gets the count.
QString renderDetailedErrorTable(const QList<QVariant> &rows, int lastTypedRow, int *rowCount);

// CSS font-family declaration for Kruti Dev text.
QString hindi_font_family_css();
// A span of the escaped text in Arial, with optional extra CSS.
QString asciiTableTextHtml(const QString &text, const QString &extraCss);
// A span of the escaped word in the Hindi family at 16 pt, with a colour.
QString hindiTableWordHtml(const QString &word, const QString &colorCss);
