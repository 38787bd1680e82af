#pragma once

#include "app/result_dashboard.h"
#include "app/test_finish.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/text/evaluation_language.h"
#include "engine/typing_engine_ui.h"

#include <QString>

// The result dashboard's input for a test evaluated here as the program
// evaluates a finished one: the two texts in the language, over the elapsed
// seconds; the result, its rows and its figures. The rest is as a new input
// has it.
inline ResultDashboardInput evaluated_dashboard_input(const QString &reference, const QString &typed,
                                                      const QString &language, double elapsedSeconds)
{
    const TypingEvaluationResult r = TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(),
                                                              scoring_minutes_for_seconds(elapsedSeconds),
                                                              evaluation_language_for(language));
    ResultDashboardInput input;
    input.result = r.metrics;
    input.rows = r.rows;
    input.elapsedSeconds = elapsedSeconds;
    input.metrics = finished_test_metrics(r.rows, typed, language);
    input.sessionLanguage = language;
    return input;
}
