#pragma once

// What an evaluation charges, and what its rows show as the result sheets
// read them (extract_hybrid_ssot counts the shown rows by their tier): the
// two must be the same full and half mistakes, on both paths.
#include "engine/hybrid_ssot_metrics.h"
#include "engine/typing_engine_ui.h"

#include <QtGlobal>

#include <string>

struct MistakeCount
{
    int full = 0;
    int half = 0;
    bool operator==(const MistakeCount &other) const { return full == other.full && half == other.half; }
    bool operator!=(const MistakeCount &other) const { return !(*this == other); }
    MistakeCount operator+(const MistakeCount &other) const { return {full + other.full, half + other.half}; }
};

inline MistakeCount charged_mistakes(const TypingEvaluationResult &result)
{
    return {qRound(result.metrics.value(QStringLiteral("full_error_keystrokes")).toDouble() / 5.0),
            qRound(result.metrics.value(QStringLiteral("half_error_keystrokes")).toDouble() / 2.5)};
}

inline MistakeCount shown_mistakes(const TypingEvaluationResult &result, const std::string &typed)
{
    const HybridSsotMetrics metrics = extract_hybrid_ssot(result.rows, QString::fromStdString(typed));
    return {metrics.full, metrics.half};
}
