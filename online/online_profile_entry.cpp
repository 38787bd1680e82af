/*
 * Judges a profile entry, the name before the mobile number, and words the first problem found.
 */
#include "online/online_profile_entry.h"

#include <QLineEdit>
#include <QRegularExpression>

void onlineMakeMobileNumberField(QLineEdit *field)
{
    field->setInputMethodHints(Qt::ImhDigitsOnly);
}

bool onlineMobileNumberAccepted(const QString &mobile)
{
    const QString number = mobile.trimmed();
    // Built once, as ^\d{10}$; the anchors refuse 11 digits. The message below spells out the 10
    // itself, so change both together.
    static const QRegularExpression digits(QStringLiteral("^\\d{%1}$").arg(kOnlineMobileNumberDigits));
    return number.isEmpty() || digits.match(number).hasMatch();
}

QString onlineProfileEntryProblem(const QString &name, const QString &mobile)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter your full name to save.");
    if (!onlineMobileNumberAccepted(mobile))
        return QStringLiteral("A mobile number has exactly 10 digits: correct it, or leave it empty.");
    return QString();
}
