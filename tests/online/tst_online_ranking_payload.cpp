/*
 * Checks how a ranking reply in JSON is turned into the flat map that callers read. The parse rows
 * feed a reply through parseRankingResponse(), convert the resulting map back to JSON and compare
 * single values, picked by dotted path, with short text checks. Between them the rows pin down
 * which of several competing places a figure is taken from and what appears when nothing usable is
 * sent. The remaining tests look at the map directly, for key presence, list length and variant
 * types, and at the test that decides whether an object counts as a ranking payload.
 */
#include "online/online_ranking_payload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The value at a dotted path ("student.rank", "top_performers.0.name");
// undefined when absent.
QJsonValue at(const QJsonValue &root, const QString &path)
{
    QJsonValue value = root;
    // A numeric part is an index only while the current value is an array; on an object it is
    // looked up as a key. A missing key gives undefined, which is neither array nor object, so any
    // further part ends in the final return.
    for (const QString &part : path.split(QLatin1Char('.'))) {
        bool index = false;
        const int i = part.toInt(&index);
        if (index && value.isArray()) {
            const QJsonArray array = value.toArray();
            value = i < array.size() ? array.at(i) : QJsonValue(QJsonValue::Undefined);
        } else if (value.isObject()) {
            value = value.toObject().value(part);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return value;
}

QString shown(const QJsonValue &value)
{
    // Must come before the array below, where an undefined value would turn into null and "absent"
    // could not be told from "null".
    if (value.isUndefined())
        return QStringLiteral("absent");
    // QJsonDocument holds just an object or an array at its top, so the value is wrapped in an
    // array and the brackets are cut off again: 4 becomes [4], then 4.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QJsonObject object(const char *json)
{
    // Text that does not parse yields an empty object here, not an error.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestOnlineRankingPayload : public QObject
{
    Q_OBJECT

private slots:
    // Each check is "path=value" with the value as compact JSON, or "absent".
    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("checks");

        // One rank has to appear under three paths: 4 at the top under both names and again inside
        // student.
        QTest::newRow("wrapper inside data")
            << R"({"data":{"ranking":{"student_current_rank":4,"total_students":9}}})"
            << QStringList{"student_current_rank=4", "rank=4", "total_students=9", "student.rank=4"};
        // The two places are not merged: data supplies the total of 10, and the rank stays 0
        // although the root wrapper holds 2.
        QTest::newRow("data before any root wrapper")
            << R"({"data":{"total_students":10},"ranking":{"rank":2}})"
            << QStringList{"total_students=10", "student_current_rank=0"};
        QTest::newRow("data array: root wrappers, then the root")
            << R"({"data":[1],"daily":{"current_rank":6}})" << QStringList{"student_current_rank=6"};
        QTest::newRow("data with only a ranked student")
            << R"({"data":{"student":{"rank":3,"name":"A"}}})"
            << QStringList{"student_current_rank=3", "student.rank=3", "student.student_name=\"A\""};
        // The checks separate two kinds of missing: null means the key is in the map without a
        // value, absent means the key was not inserted at all.
        QTest::newRow("nothing known")
            << R"({"message":"ok"})" << QStringList{"student_current_rank=0", "total_students=0",
                                                    "neighboring_ranks=[]",   "top_performers=[]",
                                                    "test_date=null",         "exam_name=null",
                                                    "student.rank=0",         "student.student_name=null",
                                                    "student.is_you=null",    "has_completed_test=absent",
                                                    "student_wpm=absent"};
        QTest::newRow("rank as a string") << R"({"student_current_rank":" 5 "})" << QStringList{"rank=5"};
        // A fractional rank is neither rounded nor cut to 5; it counts as no rank, so the
        // student's 2 is used.
        QTest::newRow("rank 5.5 falls back to the student")
            << R"({"student_current_rank":5.5,"student":{"rank":2}})"
            << QStringList{"rank=2", "student.rank=2"};
        // 1e30 does not fit an int, and converting such a double directly is undefined behaviour
        // in C++.
        QTest::newRow("huge rank counts as 0") << R"({"rank":1e30})" << QStringList{"rank=0"};
        QTest::newRow("completion and attempts from the student result")
            << R"({"rank":1,"student_result":{"has_completed_test":false,"attempts_count":3}})"
            << QStringList{"has_completed_test=false", "attempt_count=3"};
        // The two speeds have different sources: student_wpm takes 38 from the result, while the
        // net speed keeps the student's own 40.
        QTest::newRow("student result speed against student speed")
            << R"({"rank":1,"student_result":{"net_speed":38},"student":{"net_speed":40}})"
            << QStringList{"student_wpm=38", "student_net_speed=40", "student.net_speed=40"};
        QTest::newRow("payload speed without student result")
            << R"({"rank":1,"student_wpm":33,"student":{"wpm":31}})"
            << QStringList{"student_wpm=33", "student_net_speed=31", "student.net_speed=31"};
        // The gross speed is copied down into student, but it does not stand in for a net speed.
        QTest::newRow("gross speed only at the top")
            << R"({"rank":1,"student_gross_speed":52})"
            << QStringList{"student_gross_speed=52", "student.gross_speed=52", "student.net_speed=absent"};
        // Accuracy is 95 from the student, not 90 from the payload. The student has no marks, so
        // the result's 7 is next in line and beats the payload's 1.
        QTest::newRow("student figures before the result and the payload")
            << R"({"rank":1,"accuracy":90,"marks":1,"student":{"student_accuracy":95},"student_result":{"marks":7,"submitted_at":"t"}})"
            << QStringList{"student_accuracy=95", "student_marks=7", "student.accuracy=95", "student.marks=7",
                           "student.attempted_at=\"t\""};
        // A bare string becomes an entry with just a name, and the number 7 is dropped, so index 2
        // does not exist.
        QTest::newRow("neighbours: empty list passed over, strings kept")
            << R"({"rank":2,"neighboring_ranks":[],"neighbors":["Ravi",{"position":2,"student_name":"Asha"},7]})"
            << QStringList{"neighboring_ranks.0={\"name\":\"Ravi\"}", "neighboring_ranks.1.rank=2",
                           "neighboring_ranks.1.name=\"Asha\"", "neighboring_ranks.1.student_name=\"Asha\"",
                           "neighboring_ranks.2=absent"};
        // Unlike neighbours, a bare string is dropped here, so the object sent second ends up at
        // index 0.
        QTest::newRow("top performers keep objects only")
            << R"({"rank":1,"top_performers":["x",{"rank":1,"speed":60}]})"
            << QStringList{"top_performers.0.rank=1", "top_performers.0.wpm=60", "top_performers.0.speed=60",
                           "top_performers.0.net_speed=60", "top_performers.1=absent"};
        // An entry's own figure wins over the nested one, 50 against 1. With an empty result the
        // key is still there, as null.
        QTest::newRow("entry gross speed from its result")
            << R"({"rank":1,"neighbors":[{"result":{"gross_speed":61}},{"result":{}},{"grossSpeed":50,"result":{"gross_speed":1}}]})"
            << QStringList{"neighboring_ranks.0.gross_speed=61", "neighboring_ranks.1.gross_speed=null",
                           "neighboring_ranks.2.gross_speed=50"};
        QTest::newRow("entry is_current_student mirrors is_you")
            << R"({"rank":1,"neighbors":[{"is_current_student":true}]})"
            << QStringList{"neighboring_ranks.0.is_you=true", "neighboring_ranks.0.is_current_student=true"};
        QTest::newRow("exam name and date")
            << R"({"rank":1,"series_code":"SSC CGL","test_date":"2026-12-14"})"
            << QStringList{"exam_name=\"SSC CGL\"", "test_date=\"2026-12-14\""};
        QTest::newRow("wrong types read as empty")
            << R"({"rank":"x","student":"y","student_result":[1],"neighbors":{"a":1},"total_students":true})"
            << QStringList{"rank=0", "total_students=0", "neighboring_ranks=[]", "student.rank=0"};
    }

    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, checks);
        const QJsonObject root = QJsonDocument::fromJson(reply.toUtf8()).object();
        // Stops a row with mistyped JSON, which would otherwise be parsed as an empty reply.
        QVERIFY2(!root.isEmpty(), qPrintable(reply));
        const QVariantMap map = parseRankingResponse(root);
        // The type is checked on the variant, because an int and a double of equal value print
        // alike once they are JSON text.
        QCOMPARE(map.value(QStringLiteral("rank")).type(), QVariant::Int);
        QCOMPARE(map.value(QStringLiteral("student_current_rank")).type(), QVariant::Int);
        const QJsonValue result = QJsonObject::fromVariantMap(map);
        for (const QString &check : checks) {
            const QString path = check.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so an expected value may contain one
            // itself.
            const QString expected = check.section(QLatin1Char('='), 1);
            // Rebuilds the whole check string so that a failure shows the path along with both
            // values.
            QCOMPARE(QStringLiteral("%1=%2").arg(path, shown(at(result, path))), check);
        }
    }

    void alwaysPresentKeys()
    {
        const QVariantMap map = parseRankingResponse(object(R"({"x":1})"));
        for (const char *key : {"student_current_rank", "rank", "total_students", "student", "test_date",
                                "neighboring_ranks", "top_performers", "exam_name"})
            QVERIFY2(map.contains(QLatin1String(key)), key);
        // With the loop above, an exact count also proves that no optional key, such as a speed,
        // slipped in.
        QCOMPARE(map.size(), 8);
    }

    void longTopListIsPassedOnWhole()
    {
        QJsonArray top;
        for (int i = 1; i <= 150; ++i)
            top.append(QJsonObject{{"rank", i}, {"name", QStringLiteral("S%1").arg(i)}});
        const QVariantMap map = parseRankingResponse(QJsonObject{{"rank", 1}, {"top_performers", top}});
        QCOMPARE(map.value(QStringLiteral("top_performers")).toList().size(), 150);
    }

    void wholeNumbersAreIntsEverythingElseAsSent()
    {
        // The rank arrives as a string and must come out as Int, whereas the speed 33 and the
        // marks 7 stay doubles although they are whole.
        const QVariantMap map = parseRankingResponse(
            object(R"({"rank":"2","student_wpm":33,"neighbors":[{"rank":1,"marks":7}]})"));
        QCOMPARE(map.value(QStringLiteral("rank")).type(), QVariant::Int);
        QCOMPARE(map.value(QStringLiteral("student_wpm")).type(), QVariant::Double);
        const QVariantMap entry = map.value(QStringLiteral("neighboring_ranks")).toList().first().toMap();
        QCOMPARE(entry.value(QStringLiteral("rank")).type(), QVariant::Int);
        QCOMPARE(entry.value(QStringLiteral("marks")).type(), QVariant::Double);
    }

    void payloadTest()
    {
        // Presence is enough for leaderboard, even as null, and a student counts with a rank of 0.
        // A student with just a name does not, nor does an empty top_performers list.
        QVERIFY(!objectLooksLikeRankingPayload(QJsonObject()));
        QVERIFY(objectLooksLikeRankingPayload(object(R"({"leaderboard":null})")));
        QVERIFY(objectLooksLikeRankingPayload(object(R"({"student":{"current_rank":0}})")));
        QVERIFY(!objectLooksLikeRankingPayload(object(R"({"student":{"name":"A"}})")));
        QVERIFY(!objectLooksLikeRankingPayload(object(R"({"top_performers":[]})")));
    }
};

QTEST_GUILESS_MAIN(TestOnlineRankingPayload)
#include "tst_online_ranking_payload.moc"
