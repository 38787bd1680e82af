/*
 * Turns one result row, held as a map or as a list, into its words, its error type and two
 * reference figures. The error type comes out as the row wrote it, so a caller must pass it
 * through normalize_alignment_error_type before asking is_alignment_omission_row. Both of those
 * rest on the etype rules of row_kind.h.
 */
#include "engine/records/alignment_display_utils.h"

#include "engine/records/alignment_row_map.h"
#include "engine/records/row_kind.h"
#include "engine/text/typing_token_utils.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// Tries the keys in the order given. A key that is present but empty counts as missing: an empty
// "reference_word" beside "correct" = "cat" gives "cat". With no text under any key the result is
// empty.
QString first_non_empty(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    QString value;
    for (const char *key : keys) {
        value = map.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            break;
    }
    return value;
}

} // namespace

QString normalize_alignment_error_type(QString errorType)
{
    return QString::fromStdString(normalized_etype(errorType.toStdString()));
}

bool is_alignment_omission_row(const QString &normalizedErrorType)
{
    // Only a type already in its normalised form: "omission_error" is not.
    return row_kind_of_etype(normalizedErrorType) == RowKind::Omission &&
           normalize_alignment_error_type(normalizedErrorType) == normalizedErrorType;
}

bool extract_detailed_alignment_row(const QVariant &row, QString *referenceWord, QString *typedWord,
                                    QString *errorType, int *refIndex, int *refWordCount)
{
    if (referenceWord == nullptr || typedWord == nullptr || errorType == nullptr)
        return false;

    if (row.canConvert<QVariantMap>()) {
        const QVariantMap map = row.toMap();
        *referenceWord = first_non_empty(map, {kRowMapReferenceWord, "reference", "correct"});
        *typedWord = first_non_empty(map, {kRowMapTypedWord, "typed"});
        *errorType = map.value(QLatin1String(kRowMapErrorType)).toString();
        if (refIndex != nullptr) {
            // A missing key is caught here because toInt on an invalid variant gives 0, which
            // would read as a real index.
            const auto it = map.constFind(QLatin1String(kRowMapRefIndex));
            *refIndex = it != map.constEnd() ? it->toInt() : -1;
        }
        if (refWordCount != nullptr) {
            const auto it = map.constFind(QLatin1String(kRowMapRefWordCount));
            *refWordCount = it != map.constEnd() ? it->toInt() : 0;
        }
        return true;
    }

    if (!row.canConvert<QVariantList>())
        return false;
    const QVariantList list = row.toList();
    if (list.size() < 3)
        return false;
    *referenceWord = list.at(0).toString();
    *typedWord = list.at(1).toString();
    *errorType = list.at(2).toString();
    if (refIndex != nullptr)
        *refIndex = -1;
    // A list carries no count, so it is taken from the reference text; blank text gives 0 without
    // being split.
    if (refWordCount != nullptr) {
        const QString trimmed = referenceWord->trimmed();
        *refWordCount = trimmed.isEmpty() ? 0 : typing_words_split(trimmed).size();
    }
    return true;
}
