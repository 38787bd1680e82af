// The map-id vocabulary of the on-screen keyboard and its Kruti Dev labels.
// Kruti Dev text is the characters a typist presses on a US keyboard, so a
// key's Hindi labels are the two characters of a US keycap, drawn in the
// Kruti Dev font.
#include "learning/kruti_key_labels.h"

#include "foundation/ui/keyloom_fonts.h"
#include "learning/virtual_keyboard_widget.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace {

const QSet<QString> &kModifierIds()
{
    static const QSet<QString> ids = {
        QStringLiteral("backspace"), QStringLiteral("tab"),     QStringLiteral("caps"),
        QStringLiteral("shift_l"),   QStringLiteral("shift_r"), QStringLiteral("enter"),
        QStringLiteral("ctrl_l"),    QStringLiteral("fn"),      QStringLiteral("win"),
        QStringLiteral("alt_l"),     QStringLiteral("alt_r"),   QStringLiteral(" "),
        QStringLiteral("left"),      QStringLiteral("up"),      QStringLiteral("down"),
        QStringLiteral("right")};
    return ids;
}

// Lower labels (= map ids) and upper labels, row by row in keyboard order.
constexpr const char *kLowerRows = "`1234567890-="
                                   "qwertyuiop[]\\"
                                   "asdfghjkl;'"
                                   "zxcvbnm,./";
constexpr const char *kUpperRows = "~!@#$%^&*()_+"
                                   "QWERTYUIOP{}|"
                                   "ASDFGHJKL:\""
                                   "ZXCVBNM<>?";

const QHash<QString, QPair<QString, QString>> &kKrutiDual()
{
    static const QHash<QString, QPair<QString, QString>> table = [] {
        QHash<QString, QPair<QString, QString>> built;
        const QString lower = QString::fromLatin1(kLowerRows);
        const QString upper = QString::fromLatin1(kUpperRows);
        for (int i = 0; i < lower.size(); ++i)
            built.insert(QString(lower.at(i)), qMakePair(QString(upper.at(i)), QString(lower.at(i))));
        return built;
    }();
    return table;
}

const QSet<QString> &kDualIds()
{
    static const QSet<QString> ids = [] {
        QSet<QString> built;
        for (auto it = kKrutiDual().cbegin(); it != kKrutiDual().cend(); ++it)
            built.insert(it.key());
        return built;
    }();
    return ids;
}

} // namespace

bool VirtualKeyboardWidget::isModifierOrActionMapId(const QString &mapId)
{
    return kModifierIds().contains(mapId);
}

bool VirtualKeyboardWidget::isHindiDualMapId(const QString &mapId)
{
    return kDualIds().contains(mapId);
}

bool VirtualKeyboardWidget::hindiDualLabelsForMapId(const QString &mapId, QString *upper, QString *lower)
{
    if (!upper || !lower)
        return false;
    const auto it = kKrutiDual().constFind(mapId);
    if (it == kKrutiDual().constEnd())
        return false;
    *upper = it->first;
    *lower = it->second;
    return true;
}

QString keyQssWithOptionalKruti(QString qss, bool useKruti)
{
    if (!useKruti)
        return qss;
    QString family = app_font_hindi();
    family.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString familyList =
        QStringLiteral("\"%1\", \"Kruti Dev 010\", \"DevLys 010\", sans-serif").arg(family);
    qss.replace(QString::fromLatin1(kKeyDefaultFamilyList), familyList, Qt::CaseSensitive);
    return qss;
}
