/*
 * Turns failure messages and bearer tokens into short forms for the log, keeping no state beyond
 * constant tables, so the calls need no order.
 */
#include "online/online_sync_diagnostics.h"

#include <QRegularExpression>
#include <QStringList>

QString onlineFailureForLog(const QString &message)
{
    // The text is cut right after the first match: "upload: HTTP 500: <html>" becomes "upload:
    // HTTP 500". This test runs before the fixed texts, so a message with a status is always cut
    // there.
    static const QRegularExpression kQuoteStart(
        QStringLiteral("HTTP \\d+|JSON parse error \\([^)]*\\)|expected JSON object in response"));
    const QRegularExpressionMatch match = kQuoteStart.match(message);
    if (match.hasMatch())
        return message.left(match.capturedEnd());
    // The client's own fixed texts quote nothing; any other text (a body
    // start without a status, a network error string) is withheld.
    static const QStringList kFixedTexts{
        QStringLiteral("unable to derive HWID, roll number, or student name"),
        QStringLiteral("exam name is required for online sync"),
        QStringLiteral("exam name is required for daily ranking fetch"),
        QStringLiteral("exam selection is required"),
        QStringLiteral("null network reply"),
        QStringLiteral("missing bearer token in response"),
        QStringLiteral("bearer token is empty after sanitization"),
        QStringLiteral("rankings/daily returned an empty response"),
        QStringLiteral("no exercises returned for selected language and exam"),
    };
    // Compares the end only, so a fixed text with a step name in front passes whole, prefix
    // included. Additions to the list must be constant texts.
    for (const QString &fixed : kFixedTexts) {
        if (message.endsWith(fixed))
            return message;
    }
    return QStringLiteral("<%1 chars withheld>").arg(message.size());
}

QString onlineTokenForLog(const QString &token)
{
    if (token.isEmpty())
        return QStringLiteral("<absent>");
    return QStringLiteral("<present> (%1 chars)").arg(token.size());
}
