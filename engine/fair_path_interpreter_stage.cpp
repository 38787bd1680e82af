/*
 * Adapts the interpreter's two entry points to the pipeline's stage signatures and adds no logic
 * of its own. Realignment has to run before interpretation, because it can change the number of
 * rows and the groups refer to rows by index.
 */
#include "engine/fair_path_stages.h"

#include "engine/interpreter/mistake_interpreter.h"
#include "engine/interpreter/stretch_realignment.h"

InterpretedAlignment fair_stage_interpret_mistakes(const AlignmentRows &detailedRows,
                                                   EvaluationLanguage language)
{
    MistakeInterpreter::Analysis analysis =
        MistakeInterpreter::analyze_with_alignment(detailedRows, language);
    // The analysis is a local, so its rows and groups are moved out, not copied.
    return InterpretedAlignment{std::move(analysis.rows), std::move(analysis.groups)};
}

AlignmentRows fair_stage_realign_word_stretches(const AlignmentRows &detailedRows,
                                                EvaluationLanguage language, bool passageContinues,
                                                std::string *stopRule, std::string *stopChoice)
{
    return realign_word_stretches(detailedRows, language, passageContinues, stopRule, stopChoice);
}
