#include "engine/text/evaluation_text.h"

#include "engine/text/typing_token_utils.h"

QString prepare_text_for_evaluation(const QString &text, TypingTextPolicy policy, EvaluationTextRole role)
{
    QString source = text;
    if (role == EvaluationTextRole::Passage)
        source.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return typing_join_words(typing_words_split(typing_text_canonicalize(source, policy)));
}

std::string prepare_text_for_evaluation_utf8(const QString &text, TypingTextPolicy policy,
                                             EvaluationTextRole role)
{
    return prepare_text_for_evaluation(text, policy, role).toUtf8().toStdString();
}
