#include "online/online_profile_entry.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void onlineMakeMobileNumberField(QLineEdit *field)
{
    field->setMaxLength(kOnlineMobileNumberDigits);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\d{0,%1}$").arg(kOnlineMobileNumberDigits)), field));
}

bool onlineMobileNumberAccepted(const QString &mobile)
{
    const QString number = mobile.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{%1}$").arg(kOnlineMobileNumberDigits));
    return number.isEmpty() || digits.match(number).hasMatch();
}

QString onlineProfileEntryProblem(const QString &name, const QString &mobile)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter your full name to save.");
    if (!onlineMobileNumberAccepted(mobile))
        return QStringLiteral("A mobile number has 10 digits: complete it, or leave it empty.");
    return QString();
}
