#include "engine/display/result_row.h"
#include "engine/records/alignment_row_map.h"
#include "tests/engine/display/display_row_maps.h"

#include <QtTest>

namespace {

// Everything a reader of a row takes from it, in one list: its words and
// type, the display's texts, then its two table flags.
QStringList everything(const ResultRow &row)
{
    const ResolvedRowDisplay &d = row.display;
    return {row.reference,
            row.typed,
            row.error_type,
            d.penalty_tier,
            d.display_kind,
            d.visibility,
            d.hindi_penalty_label,
            d.english_category_label,
            d.paragraph_layout,
            d.listed_reference_words,
            d.listed_typed_words,
            d.show_in_hindi_error_table ? "hindi table" : "",
            d.show_in_english_error_list ? "english list" : ""};
}

} // namespace

class TestResultRow : public QObject
{
    Q_OBJECT

private slots:
    // The error tables, the row counters of the result sheets, the result
    // paragraph and the debug log all read a row through read_result_row:
    // a row is read only when its words and its display fields both are.
    void readsWordsAndDisplay_data()
    {
        QTest::addColumn<QVariant>("row");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("a charged row as the engine hands it on")
            << QVariant(rowMap("quick", "quikc", "substitution_error")) << true
            << QStringList{"quick",      "quikc",          "substitution_error", "Half", "Spelling",
                           "Show",       "Half Error",     "Spelling Error",     "half_correction",
                           "",           "",               "hindi table",        "english list"};

        // Every field the engine writes, each with its own value, comes back.
        ResolvedRowDisplay shown;
        shown.penalty_tier = "Full";
        shown.display_kind = "Transposition";
        shown.visibility = "Show";
        shown.hindi_penalty_label = "Full Error";
        shown.english_category_label = "Transposition";
        shown.paragraph_layout = "substitution_pair";
        shown.show_in_hindi_error_table = true;
        shown.listed_reference_words = "next week";
        shown.listed_typed_words = "week next";
        QTest::newRow("every display field, the tables' own words too")
            << alignment_to_variant_list({AlignmentRow("next", "week", "substitution_error")}, {shown}).first()
            << true
            << QStringList{"next", "week", "substitution_error", "Full", "Transposition", "Show", "Full Error",
                           "Transposition", "substitution_pair", "next week", "week next", "hindi table", ""};

        QTest::newRow("older word keys")
            << QVariant(QVariantMap{{"reference", "cat"}, {"typed", "dog"}, {kRowMapPenaltyTier, "Full"}})
            << true << QStringList{"cat", "dog", "", "Full", "", "", "", "", "", "", "", "", ""};
        QTest::newRow("display fields, no words")
            << QVariant(QVariantMap{{kRowMapPenaltyTier, ""}}) << true
            << QStringList{"", "", "", "", "", "", "", "", "", "", "", "", ""};

        QTest::newRow("words without display fields")
            << QVariant(QVariantMap{{kRowMapReferenceWord, "cat"}, {kRowMapTypedWord, "cat"}}) << false
            << QStringList();
        QTest::newRow("a list of three values has no display fields")
            << QVariant(QVariantList{"cat", "dog", "substitution_error"}) << false << QStringList();
        QTest::newRow("not a row") << QVariant(QString("junk")) << false << QStringList();
        QTest::newRow("nothing") << QVariant() << false << QStringList();
    }

    void readsWordsAndDisplay()
    {
        QFETCH(QVariant, row);
        QFETCH(bool, read);
        QFETCH(QStringList, fields);

        ResultRow result;
        QCOMPARE(read_result_row(row, &result), read);
        if (read)
            QCOMPARE(everything(result), fields);
        QVERIFY(!read_result_row(row, nullptr));
    }
};

QTEST_GUILESS_MAIN(TestResultRow)
#include "tst_result_row.moc"
