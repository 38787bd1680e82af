/*
 * Feeds JSON replies to parseExercisesResponse() and checks which list it picks and what the
 * returned maps hold. parse() takes the rows of parse_data() one by one and compares titles alone,
 * while itemKeys() looks at the remaining keys.
 */
#include "online/online_exercise_list.h"

#include <QJsonDocument>
#include <QtTest>

class TestOnlineExerciseList : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("data.exercises first")
            << R"({"data":{"exercises":[{"title":"A"}]},"exercises":[{"title":"B"}]})" << QStringList{"A"};
        QTest::newRow("empty data.exercises gives way to exercises")
            << R"({"data":{"exercises":[]},"exercises":[{"title":"B"}]})" << QStringList{"B"};
        QTest::newRow("data.items before items")
            << R"({"data":{"items":[{"name":"C"}]},"items":[{"title":"D"}]})" << QStringList{"C"};
        // An object under data.exercises is not a list, so the search goes on to items. The title
        // comes back trimmed, " E " as "E".
        QTest::newRow("items last") << R"({"data":{"exercises":{}},"items":[{"label":" E "}]})"
                                    << QStringList{"E"};
        // An empty title is final, so the first entry is dropped although it has the name X. A
        // null title counts as absent, so the second entry takes its name, Y.
        QTest::newRow("empty title ends the alias search")
            << R"({"exercises":[{"title":"","name":"X"},{"title":null,"name":"Y"}]})" << QStringList{"Y"};
        QTest::newRow("non-objects skipped")
            << R"({"exercises":["s",3,[1],{"exercise_title":"Z"}]})" << QStringList{"Z"};
        QTest::newRow("nothing usable") << R"({"exercises":["s",3,[1]]})" << QStringList{};
        // The number 5 is neither turned into text nor passed over for the name, so the entry is
        // dropped.
        QTest::newRow("title of another type is empty")
            << R"({"exercises":[{"title":5,"name":"N"}]})" << QStringList{};
    }

    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, titles);
        QStringList got;
        // Collects the titles in the order returned, so the comparison also catches a wrong order
        // or an extra entry.
        for (const QVariant &item : parseExercisesResponse(QJsonDocument::fromJson(reply.toUtf8()).object()))
            got << item.toMap().value(QStringLiteral("title")).toString();
        QCOMPARE(got, titles);
    }

    // The first entry has only a title and a text under alias names, so its other keys must be
    // null rather than empty. The second fills them from exercise_id, body, exam_language and
    // series_code.
    void itemKeys()
    {
        const QVariantList items = parseExercisesResponse(
            QJsonDocument::fromJson(R"({"exercises":[{"name":"Only","passage":"Text"},)"
                                    R"({"title":"T","exercise_id":17,"body":"B","exam_language":"Hindi",)"
                                    R"("series_code":"SSC CGL","extra":true}]})")
                .object());
        QCOMPARE(items.size(), 2);
        const QVariantMap first = items[0].toMap();
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("Only"));
        QCOMPARE(first.value(QStringLiteral("content")).toString(), QStringLiteral("Text"));
        QVERIFY(first.value(QStringLiteral("id")).isNull());
        QVERIFY(first.value(QStringLiteral("language")).isNull());
        QVERIFY(first.value(QStringLiteral("test_series_code")).isNull());
        const QVariantMap second = items[1].toMap();
        // The id stays a JSON number, 17.0 as a double, and is not turned into text.
        QCOMPARE(second.value(QStringLiteral("id")).type(), QVariant::Double);
        QCOMPARE(second.value(QStringLiteral("id")).toDouble(), 17.0);
        QCOMPARE(second.value(QStringLiteral("content")).toString(), QStringLiteral("B"));
        QCOMPARE(second.value(QStringLiteral("language")).toString(), QStringLiteral("Hindi"));
        QCOMPARE(second.value(QStringLiteral("test_series_code")).toString(), QStringLiteral("SSC CGL"));
        // Fields without a key of their own, such as extra, remain reachable through raw.
        QVERIFY(second.value(QStringLiteral("raw")).toMap().value(QStringLiteral("extra")).toBool());
    }
};

QTEST_GUILESS_MAIN(TestOnlineExerciseList)
#include "tst_online_exercise_list.moc"
