/*
 * Turns free-form language names and JSON values into folder names, id prefixes and exercise ids.
 * The folder and prefix lookups first normalise the language, so " Hindi " and "hindi" give the
 * same result. No state is kept.
 */
#include "foundation/exercise_id_utils.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

QString exerciseNormalizeLanguageKey(const QString &language)
{
    return language.trimmed().toLower();
}

// A further language needs a branch both here and in exerciseStableIdPrefixForLanguage; otherwise
// it ends up as "english" or "en".
QString exerciseLanguageFolderName(const QString &language)
{
    const QString key = exerciseNormalizeLanguageKey(language);
    if (key == QLatin1String("hindi"))
        return QStringLiteral("hindi");
    if (key == QLatin1String("marathi"))
        return QStringLiteral("marathi");
    return QStringLiteral("english");
}

QString exerciseStableIdPrefixForLanguage(const QString &language)
{
    const QString key = exerciseNormalizeLanguageKey(language);
    if (key == QLatin1String("hindi"))
        return QStringLiteral("hi");
    if (key == QLatin1String("marathi"))
        return QStringLiteral("mr");
    return QStringLiteral("en");
}

QString exerciseMakeStableId(const QString &language, int number)
{
    // Widened first, because the magnitude of the lowest int does not fit an int. The sign is put
    // back after padding, so -7 gives "en_-007".
    const qint64 magnitude = std::abs(static_cast<qint64>(number));
    QString digits = QString::number(magnitude).rightJustified(3, QLatin1Char('0'));
    if (number < 0)
        digits.prepend(QLatin1Char('-'));
    return QStringLiteral("%1_%2").arg(exerciseStableIdPrefixForLanguage(language), digits);
}

QString exerciseSanitizeStableIdFromJsonValue(const QString &language, const QJsonValue &value, int fallback)
{
    if (value.isString()) {
        static const QRegularExpression kOutsideIdAlphabet(QStringLiteral("[^a-z0-9_]+"));
        // " My Ex-1 " becomes "my_ex_1", and "!!" becomes "_", which is not empty and so is kept.
        QString id = value.toString().trimmed().toLower();
        id.replace(kOutsideIdAlphabet, QStringLiteral("_"));
        if (!id.isEmpty())
            return id;
    } else if (value.isDouble()) {
        // Cut towards zero; values beyond the int range are held at its ends.
        const double cut = std::trunc(value.toDouble());
        const double lowest = static_cast<double>(std::numeric_limits<int>::min());
        const double highest = static_cast<double>(std::numeric_limits<int>::max());
        // Clamped before the cast, since converting a double outside the int range is undefined;
        // 7.9 gives "en_007".
        return exerciseMakeStableId(language, static_cast<int>(std::min(std::max(cut, lowest), highest)));
    }
    return exerciseMakeStableId(language, fallback);
}
