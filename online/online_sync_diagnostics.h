#pragma once

#include <QString>

// Diagnostic lines of the service client carry neither the bearer token
// nor reply bodies (rankings hold other students' names). A failure text
// may quote the start of a body; its log form ends before the quote.
QString onlineFailureForLog(const QString &message);

// "<present> (<n> chars)" or "<absent>": never any part of the token.
QString onlineTokenForLog(const QString &token);
