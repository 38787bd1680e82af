/*
 * Brings a passage or a typed text into one form for the evaluation: canonical words joined by
 * single spaces.
 */
#include "engine/text/evaluation_text.h"

#include "engine/text/typing_token_utils.h"

namespace {

bool is_line_break(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x000A || u == 0x000B || u == 0x000C || u == 0x000D || u == 0x0085 || u == 0x2028 ||
           u == 0x2029;
}

} // namespace

QString prepare_text_for_evaluation(const QString &text, TypingTextPolicy policy, EvaluationTextRole role)
{
    QString source = text;
    // Has to come before canonicalisation, which drops a line feed: the passage "one\ntwo" yields
    // "one two", the same typed text "onetwo".
    if (role == EvaluationTextRole::Passage) {
        for (QChar &c : source) {
            if (is_line_break(c))
                c = QLatin1Char(' ');
        }
    }
    // Cut first, so that normalisation never runs over a huge word.
    source = typing_text_cut_long_words(source, policy, kMaxPreparedWordUnits);
    return typing_join_words(typing_words_split(typing_text_canonicalize(source, policy)));
}

std::string prepare_text_for_evaluation_utf8(const QString &text, TypingTextPolicy policy,
                                             EvaluationTextRole role)
{
    return prepare_text_for_evaluation(text, policy, role).toUtf8().toStdString();
}
