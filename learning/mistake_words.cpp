/*
 * Collects the distinct words behind a test's mistakes: each row is taken apart, dropped by its
 * kind or kept, and its trimmed reference word goes into the result once.
 */
#include "learning/mistake_words.h"

#include "engine/records/alignment_display_utils.h"
#include "engine/records/row_kind.h"

MistakeWords mistakeWordsFromRows(const QList<QVariant> &rows)
{
    MistakeWords result;
    for (const QVariant &row : rows) {
        QString reference;
        QString typed;
        QString type;
        if (!extract_detailed_alignment_row(row, &reference, &typed, &type))
            continue;
        const RowKind kind = row_kind_of_etype(type);
        if (kind == RowKind::Correct || kind == RowKind::Omission || kind == RowKind::Unreached)
            continue;
        const QString word = reference.trimmed();
        if (!word.isEmpty() && !result.words.contains(word))
            result.words.append(word);
    }
    // language stays empty here; only the words are filled in.
    return result;
}
