/*
 * Turns a JSON reply that holds exercises into a list of uniform variant maps.
 * parseExercisesResponse walks the array that findExerciseArray picks, reads each field through a
 * list of alternative key names and keeps the whole element beside them. Neither function stores
 * anything between calls, so the result depends on the argument alone.
 */
#include "online/online_exercise_list.h"

#include "online/online_service_http.h"

#include <QVariantMap>

namespace {

QVariant variantOf(const QJsonValue &value)
{
    return jsonValueToVariant(value);
}

} // namespace

QJsonArray findExerciseArray(const QJsonObject &root)
{
    // A missing "data", or one that is not an object, becomes an empty object here, so its two
    // lookups below just find nothing.
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &candidate :
         {data.value(QStringLiteral("exercises")), root.value(QStringLiteral("exercises")),
          data.value(QStringLiteral("items"))}) {
        // An empty array does not end the search: with data.exercises = [] and two entries in the
        // top-level exercises, those two are returned.
        const QJsonArray array = candidate.toArray();
        if (!array.isEmpty())
            return array;
    }
    return root.value(QStringLiteral("items")).toArray();
}

QVariantList parseExercisesResponse(const QJsonObject &root)
{
    QVariantList items;
    for (const QJsonValue &element : findExerciseArray(root)) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        // The trim follows the choice of alias, so a chosen value of only blanks drops the element
        // without another alias being tried.
        const QString title =
            firstPresentValue(object, {QStringLiteral("title"), QStringLiteral("name"),
                                       QStringLiteral("exercise_title"), QStringLiteral("label")})
                .toString()
                .trimmed();
        if (title.isEmpty())
            continue;
        QVariantMap item;
        item.insert(QStringLiteral("title"), title);
        item.insert(QStringLiteral("id"),
                    variantOf(firstPresentValue(object, {QStringLiteral("id"), QStringLiteral("exercise_id"),
                                                         QStringLiteral("client_exercise_id"),
                                                         QStringLiteral("uuid")})));
        item.insert(
            QStringLiteral("content"),
            variantOf(firstPresentValue(object, {QStringLiteral("content"), QStringLiteral("body"),
                                                 QStringLiteral("text"), QStringLiteral("passage")})));
        item.insert(QStringLiteral("language"),
                    variantOf(firstPresentValue(
                        object, {QStringLiteral("language"), QStringLiteral("exam_language")})));
        item.insert(QStringLiteral("test_series_code"),
                    variantOf(firstPresentValue(object, {QStringLiteral("test_series_code"),
                                                         QStringLiteral("exam_name"),
                                                         QStringLiteral("series_code")})));
        // Keeps fields that have no alias above within reach of whoever uses the item.
        item.insert(QStringLiteral("raw"), object.toVariantMap());
        items.append(item);
    }
    return items;
}
