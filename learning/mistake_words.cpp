#include "learning/mistake_words.h"

#include "engine/records/alignment_display_utils.h"

MistakeWords mistakeWordsFromRows(const QList<QVariant> &rows)
{
    static const QStringList kNotMistakes = {QStringLiteral("correct"),
                                             QStringLiteral("omission error"),
                                             QStringLiteral("omission_error"),
                                             QStringLiteral("omission"),
                                             QStringLiteral("o"),
                                             QStringLiteral("omit"),
                                             QStringLiteral("unreached")};
    MistakeWords result;
    for (const QVariant &row : rows) {
        QString reference;
        QString typed;
        QString type;
        if (!extract_detailed_alignment_row(row, &reference, &typed, &type))
            continue;
        if (kNotMistakes.contains(normalize_alignment_error_type(type).trimmed().toLower()))
            continue;
        const QString word = reference.trimmed();
        if (!word.isEmpty() && !result.words.contains(word))
            result.words.append(word);
    }
    return result;
}
