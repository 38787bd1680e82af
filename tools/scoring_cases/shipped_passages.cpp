/*
 * Reads the exercise catalog from the "exercises" folder beside the executable and prepares each
 * body under its language's typing policy before splitting it into words. A QCoreApplication has
 * to exist first, because applicationDirPath() depends on it.
 */
#include "tools/scoring_cases/shipped_passages.h"

#include "engine/text/evaluation_text.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/exercise_catalog.h"

#include <QCoreApplication>
#include <QDir>

std::vector<ShippedPassage> load_shipped_passages(QString *error)
{
    std::vector<ShippedPassage> passages;
    ExerciseCatalog catalog;
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("exercises");
    // `error` must not be null; it is written only on failure, so success leaves its old text.
    if (!catalog.load(folder, QString())) {
        *error = catalog.lastError;
        return {};
    }
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("hindi")}) {
        for (const ExerciseMeta &meta : catalog.entriesForLanguage(language)) {
            const std::optional<QString> body = catalog.loadContent(meta.id);
            if (!body) {
                *error = catalog.lastError;
                // One unreadable body discards the passages already collected.
                return {};
            }
            passages.push_back(
                {meta.id, evaluation_language_for(language),
                 typing_words_split_utf8(prepare_text_for_evaluation_utf8(
                     *body, typing_text_policy_for_language(language), EvaluationTextRole::Passage))});
        }
    }
    return passages;
}
