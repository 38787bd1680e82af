/*
 * Every call builds a fresh font, so a caller may change its copy freely.
 */
#include "learning/drill_fonts.h"

#include "foundation/ui/keyloom_fonts.h"

#include <QStringList>

QFont drillFont(int pointSize, bool hindi)
{
    QFont font;
    if (hindi) {
        keyloom_load_embedded_fonts_once();
        font.setFamily(app_font_hindi());
    } else {
        font.setFamily(QStringLiteral("Consolas"));
        // Qt tries the families in order; the Monospace hint matters only when neither is
        // installed.
        font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
    }
    font.setPointSize(pointSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return font;
}
