#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>

// The answer of GET /exercises. OnlineExerciseItem: one exercise as a
// QVariantMap with "title" (trimmed, never empty), "id", "content",
// "language", "test_series_code" (each the first present alias as a
// variant, null when none) and "raw" (the whole element).

// The first non-empty array of data.exercises, exercises and data.items,
// else the top-level items (possibly empty).
QJsonArray findExerciseArray(const QJsonObject &root);

// The items of the array in order; elements that are not objects or whose
// title is empty are left out.
QVariantList parseExercisesResponse(const QJsonObject &root);
