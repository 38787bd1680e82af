/*
 * Registers two embedded font files with Qt and hands out the family names Qt reports for them, or
 * fixed names when that fails. The resource data is registered during static initialisation, but
 * the fonts themselves wait for the first call to the loader or to a Hindi getter. Both getters go
 * through the same once-flag, so the two shared names are written inside that single run and read
 * after it. The first call needs a running QGuiApplication, because the font database depends on
 * it. A separate helper picks a point size by measuring.
 */
#include "foundation/ui/keyloom_fonts.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The font resources live in this static library; referring to them here
// makes every program that uses the fonts link them, and registers them when
// the program starts. Q_INIT_RESOURCE must stand outside any namespace.
static int register_font_resources()
{
    Q_INIT_RESOURCE(keyloom_fonts);
    return 0;
}
static const int g_font_resources_registered = register_font_resources();

namespace {

QString g_kruti_family;
QString g_devlys_family;
std::once_flag g_embedded_fonts_once;

QString register_embedded_font(const char *resourcePath, const char *fallbackFamily, const char *label)
{
    const QString path = QString::fromUtf8(resourcePath);
    const bool exists = QFile::exists(path);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    qInfo().noquote() << QStringLiteral("[EMBEDDED_FONT] %1 path=%2 exists=%3 font_id=%4 families=%5")
                             .arg(QString::fromUtf8(label), path,
                                  exists ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(id)
                             .arg(families.join(QStringLiteral(", ")));
    // A failed load leaves the list empty as well, so first() below is reached only with at least
    // one family.
    if (id < 0 || families.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "[EMBEDDED_FONT] %1 registration failed; using fallback name \"%2\"")
                                    .arg(QString::fromUtf8(label), QString::fromUtf8(fallbackFamily));
        return QString::fromUtf8(fallbackFamily);
    }
    return families.first();
}

QString as_bool_text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void load_embedded_fonts_impl()
{
    g_kruti_family = register_embedded_font(kKrutiResource, kKrutiFallbackFamily, "KrutiDev");
    g_devlys_family = register_embedded_font(kDevLysResource, kDevLysFallbackFamily, "DevLys");
    // Looked up for the log line alone; a family missing from the database does not change the
    // names handed out.
    const QStringList families = QFontDatabase().families(QFontDatabase::Any);
    qInfo().noquote() << QStringLiteral("[EMBEDDED_FONT] active_kruti_family=%1 active_devlys_family=%2 "
                                        "kruti_in_database=%3 devlys_in_database=%4")
                             .arg(g_kruti_family, g_devlys_family,
                                  as_bool_text(families.contains(g_kruti_family, Qt::CaseSensitive)),
                                  as_bool_text(families.contains(g_devlys_family, Qt::CaseSensitive)));
}

} // namespace

void keyloom_load_embedded_fonts_once()
{
    Q_UNUSED(g_font_resources_registered);
    // A thread that arrives during the first run waits here until it ends, so the getters read
    // finished names.
    std::call_once(g_embedded_fonts_once, load_embedded_fonts_impl);
}

QString app_font_hindi()
{
    keyloom_load_embedded_fonts_once();
    return g_kruti_family.isEmpty() ? QString::fromUtf8(kKrutiFallbackFamily) : g_kruti_family;
}

QString app_font_hindi_devlys()
{
    keyloom_load_embedded_fonts_once();
    return g_devlys_family.isEmpty() ? QString::fromUtf8(kDevLysFallbackFamily) : g_devlys_family;
}

QString app_font_english()
{
    return QStringLiteral("Segoe UI");
}

QString app_font_english_css_stack()
{
    return QStringLiteral("'Segoe UI', Arial, sans-serif");
}

// Measures from points downwards and returns the first size that fits. The minimum itself is
// returned unmeasured, so the text may still be too wide there. With points 12 and minimum 9,
// sizes 12, 11 and 10 are tried, then 9 is the answer. The font is a copy, so the caller's keeps
// its size.
int keyloom_point_size_fitting(QFont font, const QString &text, int width, int points, int minimum)
{
    // Whole points: fractional sizes measure differently from call to call.
    for (; points > minimum; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return points;
    }
    return minimum;
}
