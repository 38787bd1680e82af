#pragma once

// The JSON keyloom_eval prints for an evaluation: its figures, its rows and
// where the typist stopped. The evaluation recorder writes the same object.
#include "engine/typing_engine_ui.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject evaluation_json_object(const TypingEvaluationResult &result)
{
    QJsonObject out;
    out.insert(QStringLiteral("metrics"), QJsonObject::fromVariantHash(result.metrics));
    out.insert(QStringLiteral("rows"), QJsonArray::fromVariantList(result.rows));
    out.insert(QStringLiteral("canonical_last_typed_row"), result.canonical_last_typed_row);
    // Which rule of the stop's reading laid the stop, and which choice took
    // its rows (the fair path only).
    if (!result.stop_rule.empty())
        out.insert(QStringLiteral("stop_rule"), QString::fromStdString(result.stop_rule));
    if (!result.stop_choice.empty())
        out.insert(QStringLiteral("stop_choice"), QString::fromStdString(result.stop_choice));
    return out;
}

inline QByteArray evaluation_json(const TypingEvaluationResult &result,
                                  QJsonDocument::JsonFormat format = QJsonDocument::Indented)
{
    return QJsonDocument(evaluation_json_object(result)).toJson(format);
}
