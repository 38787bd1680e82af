#include "engine/interpreter/interpreter_working_state.h"
#include "engine/records/alignment_row.h"
#include "engine/records/alignment_row_map.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/typing_engine_ui.h"

#include <QtTest>

namespace {

// The pipeline's row maps for one test with a merged pair.
QList<QVariant> evaluated_rows()
{
    return TypingEngineUI::evaluate("I went to day with him", "I went today with him ", 1.0,
                                    EvaluationLanguage::English)
        .rows;
}

} // namespace

class TestEngineRecords : public QObject
{
    Q_OBJECT

private slots:
    // Alignment writes reference, typed, etype; the row maps read them in
    // that order.
    void rowKeepsFieldOrder()
    {
        QStringList rows;
        for (const QVariant &row : evaluated_rows()) {
            const AlignmentRowMap map = row.toMap();
            rows << map.value(kRowMapReferenceWord).toString() + '/' +
                        map.value(kRowMapTypedWord).toString() + '/' + map.value(kRowMapErrorType).toString();
        }
        QCOMPARE(rows.join(" | "),
                 QStringLiteral("I/I/correct | went/went/correct | to day/today/spacing_error | "
                                "with/with/correct | him/him/correct"));
    }

    // As the record starts and as a pass makes one without anchors: the
    // stage sets the level, and the readers take -1 for an anchor not set.
    void newGroupHasUnsetAnchorsAndLevelZero()
    {
        LogicalMistakeGroup group;
        group.type = toInt(MistakeGroupType::TailMatch);
        group.weight = 0.0;
        group.tail = true;
        QVERIFY(group.rows.empty()); // a tail-match group may carry only its anchors
        QCOMPARE(group.level, 0);
        QCOMPARE(group.anchor1, -1);
        QCOMPARE(group.anchor2, -1);
        QCOMPARE(group.anchor3, -1);
        const LogicalMistakeGroup made = make_interpreter_group(MistakeGroupType::SideBySidePair, {2}, 1.0, false);
        QCOMPARE(made.level, 0);
        QCOMPARE(made.anchor1, -1);
        QCOMPARE(made.anchor2, -1);
        QCOMPARE(made.anchor3, -1);
        QCOMPARE(made.rows, std::vector<std::int32_t>{2});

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

    // Every row map of the pipeline carries the thirteen keys under the
    // names the result screens and stored results read, with their types.
    void rowMapKeys()
    {
        const QList<QVariant> rows = evaluated_rows();
        QVERIFY(!rows.isEmpty());
        const QHash<QString, int> types = {
            {"reference_word", QMetaType::QString},
            {"typed_word", QMetaType::QString},
            {"error_type", QMetaType::QString},
            {"ref_index", QMetaType::Int},
            {"ref_word_count", QMetaType::Int},
            {"penalty_tier", QMetaType::QString},
            {"display_kind", QMetaType::QString},
            {"visibility", QMetaType::QString},
            {"hindi_penalty_label", QMetaType::QString},
            {"english_category_label", QMetaType::QString},
            {"paragraph_layout", QMetaType::QString},
            {"show_in_hindi_error_table", QMetaType::Bool},
            {"show_in_english_error_list", QMetaType::Bool},
        };
        for (const QVariant &row : rows) {
            const AlignmentRowMap map = row.toMap();
            for (auto key = types.cbegin(); key != types.cend(); ++key) {
                QVERIFY2(map.contains(key.key()), qPrintable(key.key()));
                QCOMPARE(int(map.value(key.key()).userType()), key.value());
            }
        }
        // The first row's reference word is the passage's first.
        QCOMPARE(rows.first().toMap().value("ref_index").toInt(), 0);
    }
};

QTEST_APPLESS_MAIN(TestEngineRecords)
#include "tst_engine_records.moc"
