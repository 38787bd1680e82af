#include "engine/records/alignment_row.h"
#include "engine/records/alignment_row_map.h"
#include "engine/records/logical_mistake_group.h"

#include <QtTest>

class TestEngineRecords : public QObject
{
    Q_OBJECT

private slots:
    void rowKeepsFieldOrder()
    {
        const AlignmentRow row{"to day", "today", "spacing_error"};
        const auto &[reference, typed, etype] = row;
        QCOMPARE(reference, std::string("to day"));
        QCOMPARE(typed, std::string("today"));
        QCOMPARE(etype, std::string("spacing_error"));
    }

    void newGroupHasUnsetAnchorsAndLevelZero()
    {
        LogicalMistakeGroup group;
        group.type = 11;
        group.weight = 0.0;
        group.tail = true;
        QVERIFY(group.rows.empty()); // a type 11 group may carry only its anchors
        QCOMPARE(group.level, 0);
        QCOMPARE(group.anchor1, -1);
        QCOMPARE(group.anchor2, -1);
        QCOMPARE(group.anchor3, -1);

        // Groups are values: a copy owns its own row list.
        group.rows = {3, 4};
        LogicalMistakeGroup copy = group;
        copy.rows.push_back(5);
        QCOMPARE(group.rows.size(), std::size_t(2));
    }

    void levelPriority_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("priority");
        QTest::newRow("structural") << toInt(MistakeInterpreterLevel::Structural) << 0;
        QTest::newRow("level-2B retry") << toInt(MistakeInterpreterLevel::Level2BRetry) << 1;
        QTest::newRow("pair") << toInt(MistakeInterpreterLevel::Pair) << 2;
        QTest::newRow("tail") << toInt(MistakeInterpreterLevel::Tail) << 3;
        QTest::newRow("fallback") << toInt(MistakeInterpreterLevel::Fallback) << 99;
        QTest::newRow("0") << 0 << 99;
        QTest::newRow("3") << 3 << 99;
        QTest::newRow("24") << 24 << 99;
        QTest::newRow("26") << 26 << 99;
        QTest::newRow("negative") << -1 << 99;
    }

    void levelPriority()
    {
        QFETCH(int, level);
        QFETCH(int, priority);
        QCOMPARE(mistake_interpreter_level_priority(level), priority);
    }

    void rowMapKeys()
    {
        AlignmentRowMap map;
        map.insert(kRowMapReferenceWord, QString());
        map.insert(kRowMapRefIndex, -1);
        QVERIFY(map.contains("reference_word"));
        QCOMPARE(map.value("ref_index").toInt(), -1);
        QCOMPARE(QString(kRowMapShowInEnglishErrorList), QString("show_in_english_error_list"));
    }
};

QTEST_APPLESS_MAIN(TestEngineRecords)
#include "tst_engine_records.moc"
