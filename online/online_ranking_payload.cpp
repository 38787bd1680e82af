/*
 * Turns a ranking answer of uncertain shape into one map with fixed key names.
 * parseRankingResponse first picks the object that holds the ranking, then reads the figures from
 * it, its "student" object and its "student_result" object, trying several spellings. The chosen
 * figures are collected in a TopLevelFigures so that the nested student map can fall back on them,
 * so they must be settled before buildStudentRankingMap runs. Objects in the neighbour and
 * top-performer lists go through neighborEntryFromJson. Apart from constant key tables, nothing is
 * kept between calls.
 */
#include "online/online_ranking_payload.h"

#include "online/online_service_http.h"

#include <QJsonArray>
#include <QVariantList>

namespace {

using Keys = QStringList;

QVariant variantOf(const QJsonValue &value)
{
    return jsonValueToVariant(value);
}

// An absent value still gives a variant, so a caller that inserts the result directly creates the
// key whether or not anything was sent. Where absence must stay visible, the code tests the JSON
// value with jsonValuePresent instead.
QVariant firstVariant(const QJsonObject &object, const Keys &keys)
{
    return variantOf(firstPresentValue(object, keys));
}

// The first present value over several (object, keys) sources, in order.
QJsonValue firstPresentAcross(const QList<QPair<const QJsonObject *, Keys>> &sources)
{
    // Source order outranks key order: all the keys of the first object are tried before the
    // second object is looked at. The object pointers are borrowed, so the objects must live until
    // the call returns.
    for (const auto &source : sources) {
        const QJsonValue value = firstPresentValue(*source.first, source.second);
        if (jsonValuePresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

// Chooses the object the rest of the parser reads: a wrapper inside "data", then "data" itself,
// then a wrapper at the root, then the root. For example, {"data":{"ranking":{"rank":3}}} gives
// {"rank":3}, while {"data":{"rank":3}} gives the "data" object.
QJsonObject findRankingPayloadObject(const QJsonObject &root)
{
    static const Keys kWrappers{QStringLiteral("ranking"), QStringLiteral("daily_ranking"),
                                QStringLiteral("daily"), QStringLiteral("result"), QStringLiteral("payload")};
    // toObject gives an empty object when the key is missing or holds another type, so such an
    // answer skips straight to the root-level search.
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    if (!data.isEmpty()) {
        // The wrappers go before "data" itself because "data" may carry a marker such as
        // "total_students" beside a wrapped ranking, and would then be taken in place of the inner
        // object.
        for (const QString &key : kWrappers) {
            const QJsonObject candidate = data.value(key).toObject();
            if (objectLooksLikeRankingPayload(candidate))
                return candidate;
        }
        if (objectLooksLikeRankingPayload(data))
            return data;
    }
    for (const QString &key : kWrappers) {
        const QJsonObject candidate = root.value(key).toObject();
        if (objectLooksLikeRankingPayload(candidate))
            return candidate;
    }
    if (objectLooksLikeRankingPayload(root))
        return root;
    // Nothing was recognised, yet the parser still gets an object to read instead of an error; a
    // non-empty "data" is preferred to the root.
    return data.isEmpty() ? root : data;
}

// Skips keys that are missing, hold no array or hold an empty one, so an empty "neighbors" does
// not hide a filled "nearby". When no key yields elements the result is empty and the callers'
// loops do nothing.
QJsonArray firstNonEmptyArray(const QJsonObject &payload, const Keys &keys)
{
    for (const QString &key : keys) {
        const QJsonArray array = payload.value(key).toArray();
        if (!array.isEmpty())
            return array;
    }
    return QJsonArray();
}

QJsonArray findNeighborArray(const QJsonObject &payload)
{
    // Key order is priority: the names that speak of neighbours come before loose ones such as
    // "context" and "ranks", which are used only when the earlier lists have no elements.
    return firstNonEmptyArray(
        payload, {QStringLiteral("neighboring_ranks"), QStringLiteral("neighbouring_ranks"),
                  QStringLiteral("neighbors"), QStringLiteral("nearby_ranks"), QStringLiteral("nearby"),
                  QStringLiteral("context"), QStringLiteral("surrounding_ranks"), QStringLiteral("ranks")});
}

QJsonArray findTopPerformersArray(const QJsonObject &payload)
{
    return firstNonEmptyArray(payload, {QStringLiteral("top_performers"), QStringLiteral("top_100"),
                                        QStringLiteral("leaderboard_top")});
}

// The student's figures as settled over all sources, kept as raw JSON so that a missing one can
// still be told from a real 0. A member that is never assigned stays null, the default of
// QJsonValue.
struct TopLevelFigures
{
    QJsonValue speed;
    QJsonValue grossSpeed;
    QJsonValue accuracy;
    QJsonValue marks;
};

// Builds the nested "student" map. Speeds, accuracy and marks come from the student object, then
// from student_result, and last from top, so a figure sent only at payload level still appears
// here. Rank, names, roll number and "is_you" are inserted without a presence check, even for an
// empty student object.
QVariantMap buildStudentRankingMap(const QJsonObject &student, const QJsonObject &studentResult, int rank,
                                   const TopLevelFigures &top)
{
    QVariantMap map;
    int studentRank = jsonValueToInt(
        firstPresentValue(student, {QStringLiteral("rank"), QStringLiteral("current_rank"),
                                    QStringLiteral("student_rank"), QStringLiteral("student_current_rank")}));
    // A rank of zero or less counts as not sent. With 0 in the student object and 12 from the
    // caller, the map gets 12; the caller's rank may itself be 0.
    if (studentRank <= 0)
        studentRank = rank;
    map.insert(QStringLiteral("rank"), studentRank);
    map.insert(QStringLiteral("student_name"),
               firstVariant(student, {QStringLiteral("student_name"), QStringLiteral("name")}));
    map.insert(QStringLiteral("roll_number"),
               firstVariant(student, {QStringLiteral("roll_number"), QStringLiteral("roll_no")}));

    // The value is taken by copy because the fallback may replace it. When neither is present the
    // key is left out, so a reader can tell a figure that was not sent from a 0.
    const auto putFigure = [&map](const QString &key, QJsonValue value, const QJsonValue &fallback) {
        if (!jsonValuePresent(value))
            value = fallback;
        if (jsonValuePresent(value))
            map.insert(key, variantOf(value));
    };
    // All spellings in the student object go before student_result, even the looser ones: student
    // {"wpm":40} with student_result {"net_speed":38} gives 40.
    putFigure(
        QStringLiteral("net_speed"),
        firstPresentAcross({{&student,
                             {QStringLiteral("net_speed"), QStringLiteral("wpm"), QStringLiteral("speed"),
                              QStringLiteral("student_wpm")}},
                            {&studentResult,
                             {QStringLiteral("net_speed"), QStringLiteral("wpm"), QStringLiteral("speed")}}}),
        top.speed);
    putFigure(QStringLiteral("gross_speed"),
              firstPresentAcross(
                  {{&student, {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed")}},
                   {&studentResult, {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed")}}}),
              top.grossSpeed);
    putFigure(QStringLiteral("accuracy"),
              firstPresentAcross(
                  {{&student, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")}},
                   {&studentResult, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")}}}),
              top.accuracy);
    putFigure(
        QStringLiteral("marks"),
        firstPresentAcross({{&student, {QStringLiteral("marks"), QStringLiteral("student_marks")}},
                            {&studentResult, {QStringLiteral("marks"), QStringLiteral("student_marks")}}}),
        top.marks);
    map.insert(QStringLiteral("is_you"),
               firstVariant(student, {QStringLiteral("is_you"), QStringLiteral("is_current_student")}));
    // "test_date" can stand in for the time of the attempt, but only from student_result and only
    // after both timestamp keys there.
    const QJsonValue attempted = firstPresentAcross(
        {{&student, {QStringLiteral("attempted_at"), QStringLiteral("submitted_at")}},
         {&studentResult,
          {QStringLiteral("attempted_at"), QStringLiteral("submitted_at"), QStringLiteral("test_date")}}});
    if (jsonValuePresent(attempted))
        map.insert(QStringLiteral("attempted_at"), variantOf(attempted));
    return map;
}

} // namespace

// findRankingPayloadObject picks between candidates with this test, so adding or removing a marker
// can change which object of an answer is read.
bool objectLooksLikeRankingPayload(const QJsonObject &object)
{
    if (object.isEmpty())
        return false;
    static const Keys kMarkers{QStringLiteral("student_current_rank"),
                               QStringLiteral("current_rank"),
                               QStringLiteral("student_rank"),
                               QStringLiteral("rank"),
                               QStringLiteral("total_students"),
                               QStringLiteral("has_completed_test"),
                               QStringLiteral("attempt_count"),
                               QStringLiteral("total_attempts"),
                               QStringLiteral("neighboring_ranks"),
                               QStringLiteral("neighbouring_ranks"),
                               QStringLiteral("neighbors"),
                               QStringLiteral("leaderboard")};
    // Only the key is tested, not its value, so {"rank":null} is accepted as a ranking.
    for (const QString &key : kMarkers) {
        if (object.contains(key))
            return true;
    }
    // Without a marker of its own, an object still qualifies through a nested student that has a
    // rank key; a student with just a name is not enough.
    const QJsonObject student = object.value(QStringLiteral("student")).toObject();
    return !student.isEmpty() &&
           (student.contains(QStringLiteral("rank")) || student.contains(QStringLiteral("current_rank")) ||
            student.contains(QStringLiteral("student_current_rank")));
}

// Reads one list entry under several spellings and writes some values under two names. Everything
// is inserted without a presence check, which keeps the key set the same from entry to entry.
QVariantMap neighborEntryFromJson(const QJsonObject &element)
{
    QVariantMap entry;
    entry.insert(
        QStringLiteral("rank"),
        jsonValueToInt(firstPresentValue(
            element, {QStringLiteral("rank"), QStringLiteral("position"), QStringLiteral("current_rank"),
                      QStringLiteral("student_rank"), QStringLiteral("student_current_rank")})));
    entry.insert(QStringLiteral("name"),
                 firstVariant(element, {QStringLiteral("name"), QStringLiteral("student_name")}));
    entry.insert(QStringLiteral("roll_number"),
                 firstVariant(element, {QStringLiteral("roll_number"), QStringLiteral("roll_no")}));
    // "wpm" and "speed" share this one value, while "net_speed" is looked up again with its own
    // order. {"wpm":40,"net_speed":38} therefore gives wpm 40, speed 40 and net_speed 38.
    const QVariant wpm =
        firstVariant(element, {QStringLiteral("wpm"), QStringLiteral("speed"), QStringLiteral("net_wpm")});
    entry.insert(QStringLiteral("wpm"), wpm);
    entry.insert(QStringLiteral("speed"), wpm);
    entry.insert(
        QStringLiteral("net_speed"),
        firstVariant(element, {QStringLiteral("net_speed"), QStringLiteral("speed"), QStringLiteral("wpm")}));
    QJsonValue gross = firstPresentValue(
        element, {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed"),
                  QStringLiteral("gross_wpm"), QStringLiteral("Gross_WPM"), QStringLiteral("grossSpeed")});
    // Gross speed may sit in a nested "result" object, which is opened only when the entry itself
    // has none.
    if (!jsonValuePresent(gross)) {
        const QJsonObject result = element.value(QStringLiteral("result")).toObject();
        if (!result.isEmpty())
            gross = firstPresentValue(result,
                                      {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed"),
                                       QStringLiteral("gross_wpm")});
    }
    entry.insert(QStringLiteral("gross_speed"), variantOf(gross));
    entry.insert(QStringLiteral("accuracy"),
                 firstVariant(element, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")}));
    entry.insert(QStringLiteral("marks"),
                 firstVariant(element, {QStringLiteral("marks"), QStringLiteral("student_marks")}));
    // The lookup order is the reverse of the one for "name" above, so an entry that sends both
    // keeps them apart and one that sends either fills both. The two flags below work the same
    // way.
    entry.insert(QStringLiteral("student_name"),
                 firstVariant(element, {QStringLiteral("student_name"), QStringLiteral("name")}));
    entry.insert(QStringLiteral("is_you"),
                 firstVariant(element, {QStringLiteral("is_you"), QStringLiteral("is_current_student")}));
    entry.insert(QStringLiteral("is_current_student"),
                 firstVariant(element, {QStringLiteral("is_current_student"), QStringLiteral("is_you")}));
    return entry;
}

QVariantMap parseRankingResponse(const QJsonObject &root)
{
    const QJsonObject payload = findRankingPayloadObject(root);
    // Either object may be missing. It is then empty, and the lookups below move on to their next
    // source without a special case.
    const QJsonObject student = payload.value(QStringLiteral("student")).toObject();
    const QJsonObject studentResult = payload.value(QStringLiteral("student_result")).toObject();
    QVariantMap map;

    const Keys rankKeys{QStringLiteral("student_current_rank"), QStringLiteral("current_rank"),
                        QStringLiteral("student_rank"), QStringLiteral("rank")};
    int rank = jsonValueToInt(firstPresentValue(payload, rankKeys));
    // Zero or less is treated as absent here too: payload {"rank":0} with student {"rank":7} gives
    // 7.
    if (rank <= 0)
        rank = jsonValueToInt(firstPresentValue(student, rankKeys));
    int total = jsonValueToInt(
        firstPresentValue(payload, {QStringLiteral("total_students"), QStringLiteral("total_participants"),
                                    QStringLiteral("participant_count"), QStringLiteral("students_count")}));
    // The total follows the same rule as the rank. Whatever the second lookup gives is kept, so
    // both keys are inserted even when no usable number was sent.
    if (total <= 0)
        total = jsonValueToInt(firstPresentValue(
            student, {QStringLiteral("total_students"), QStringLiteral("total_participants")}));
    map.insert(QStringLiteral("student_current_rank"), rank);
    map.insert(QStringLiteral("total_students"), total);

    // Inserts only what was sent. A value that is found replaces an earlier one under the same
    // key, and the net speed below depends on that.
    const auto putWhenFound = [&map](const QString &key, const QJsonValue &value) {
        if (jsonValuePresent(value))
            map.insert(key, variantOf(value));
    };
    putWhenFound(QStringLiteral("has_completed_test"),
                 firstPresentAcross({{&payload, {QStringLiteral("has_completed_test")}},
                                     {&student, {QStringLiteral("has_completed_test")}},
                                     {&studentResult, {QStringLiteral("has_completed_test")}}}));
    // The same spellings are tried at three levels and the payload wins: attempt_count 2 in the
    // payload and total_attempts 5 in the student object give 2.
    const Keys attemptKeys{QStringLiteral("attempt_count"), QStringLiteral("total_attempts"),
                           QStringLiteral("attempts_count")};
    putWhenFound(QStringLiteral("attempt_count"),
                 firstPresentAcross(
                     {{&payload, attemptKeys}, {&student, attemptKeys}, {&studentResult, attemptKeys}}));

    const QJsonValue payloadSpeed =
        firstPresentValue(payload, {QStringLiteral("student_wpm"), QStringLiteral("student_speed"),
                                    QStringLiteral("wpm"), QStringLiteral("speed")});
    const QJsonValue studentSpeed = firstPresentValue(
        student, {QStringLiteral("wpm"), QStringLiteral("speed"), QStringLiteral("student_wpm")});
    const QJsonValue resultSpeed = firstPresentValue(
        studentResult, {QStringLiteral("net_speed"), QStringLiteral("wpm"), QStringLiteral("speed")});
    TopLevelFigures top;
    // For the speed, student_result wins over the payload, and the payload over the student
    // object. Only the first case also sets "student_net_speed"; the other two fill "student_wpm"
    // alone.
    if (jsonValuePresent(resultSpeed)) {
        map.insert(QStringLiteral("student_wpm"), variantOf(resultSpeed));
        map.insert(QStringLiteral("student_net_speed"), variantOf(resultSpeed));
        top.speed = resultSpeed;
    } else if (jsonValuePresent(payloadSpeed)) {
        map.insert(QStringLiteral("student_wpm"), variantOf(payloadSpeed));
        top.speed = payloadSpeed;
    } else if (jsonValuePresent(studentSpeed)) {
        map.insert(QStringLiteral("student_wpm"), variantOf(studentSpeed));
        top.speed = studentSpeed;
    }

    // Gross speed, accuracy and marks use another order than the speed above: the student object
    // first, then student_result, then the payload. At payload level the "student_" name goes
    // before the plain one.
    top.grossSpeed = firstPresentAcross(
        {{&student, {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed")}},
         {&studentResult, {QStringLiteral("gross_speed"), QStringLiteral("student_gross_speed")}},
         {&payload, {QStringLiteral("student_gross_speed"), QStringLiteral("gross_speed")}}});
    putWhenFound(QStringLiteral("student_gross_speed"), top.grossSpeed);
    top.accuracy = firstPresentAcross(
        {{&student, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")}},
         {&studentResult, {QStringLiteral("accuracy"), QStringLiteral("student_accuracy")}},
         {&payload, {QStringLiteral("student_accuracy"), QStringLiteral("accuracy")}}});
    putWhenFound(QStringLiteral("student_accuracy"), top.accuracy);
    top.marks =
        firstPresentAcross({{&student, {QStringLiteral("marks"), QStringLiteral("student_marks")}},
                            {&studentResult, {QStringLiteral("marks"), QStringLiteral("student_marks")}},
                            {&payload, {QStringLiteral("student_marks"), QStringLiteral("marks")}}});
    putWhenFound(QStringLiteral("student_marks"), top.marks);
    // Must stay after the speed choice, because a speed in the student object replaces the net
    // speed set there. Student {"wpm":40} with student_result {"net_speed":38} ends with
    // student_net_speed 40 and student_wpm 38.
    putWhenFound(QStringLiteral("student_net_speed"),
                 firstPresentValue(
                     student, {QStringLiteral("net_speed"), QStringLiteral("wpm"), QStringLiteral("speed")}));

    map.insert(QStringLiteral("rank"), rank);
    map.insert(QStringLiteral("student"), buildStudentRankingMap(student, studentResult, rank, top));
    // Read from the payload alone and inserted unchecked, so the key exists even when no date was
    // sent.
    map.insert(QStringLiteral("test_date"), variantOf(payload.value(QStringLiteral("test_date"))));

    QVariantList neighbours;
    // A neighbour may be an object or a bare name. A string gives an entry with only "name", so
    // readers must cope with entries that lack a rank and speeds; other element types are dropped.
    for (const QJsonValue &element : findNeighborArray(payload)) {
        if (element.isObject())
            neighbours.append(neighborEntryFromJson(element.toObject()));
        else if (element.isString())
            neighbours.append(QVariantMap{{QStringLiteral("name"), element.toString()}});
    }
    map.insert(QStringLiteral("neighboring_ranks"), neighbours);
    QVariantList performers;
    // Only objects are kept here; a bare name is skipped, unlike in the neighbour list.
    for (const QJsonValue &element : findTopPerformersArray(payload)) {
        if (element.isObject())
            performers.append(neighborEntryFromJson(element.toObject()));
    }
    map.insert(QStringLiteral("top_performers"), performers);
    // A series code takes the place of the exam name when the payload has no "exam_name".
    map.insert(QStringLiteral("exam_name"),
               firstVariant(payload, {QStringLiteral("exam_name"), QStringLiteral("test_series_code"),
                                      QStringLiteral("series_code")}));
    return map;
}
