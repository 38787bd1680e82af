#pragma once

#include <QJsonValue>
#include <QString>

// Language keys, language folders and the form of exercise ids ("en_007").

// Trimmed and lower-cased.
QString exerciseNormalizeLanguageKey(const QString &language);

// "hindi", "marathi", or "english" for any other key.
QString exerciseLanguageFolderName(const QString &language);

// "hi", "mr", or "en" for any other key.
QString exerciseStableIdPrefixForLanguage(const QString &language);

// Prefix, '_' and the number zero-padded to at least three digits.
QString exerciseMakeStableId(const QString &language, int number);

// An id from a JSON value: a string trimmed, lower-cased and reduced to
// [a-z0-9_] (runs of anything else become '_'); a number as a stable id;
// anything else, or a string that comes out empty, the fallback number.
QString exerciseSanitizeStableIdFromJsonValue(const QString &language, const QJsonValue &value, int fallback);
