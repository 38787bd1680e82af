#pragma once

#include <QJsonObject>
#include <QVariantMap>

// The answer of GET /rankings/daily read tolerantly into OnlineRankingData:
// one map with fixed keys ("student_current_rank", "rank", "total_students",
// "student", "test_date", "neighboring_ranks", "top_performers",
// "exam_name" always; the student's own figures when sent). Whole numbers
// are ints; every other value is the JSON value as a variant. Never fails.
QVariantMap parseRankingResponse(const QJsonObject &root);

// True for a non-empty object that carries one of the ranking keys, or a
// "student" object with a rank.
bool objectLooksLikeRankingPayload(const QJsonObject &object);

// One neighbour or top-performer entry; every key present.
QVariantMap neighborEntryFromJson(const QJsonObject &element);
