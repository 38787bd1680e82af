#include "engine/display/resolved_display.h"
#include "engine/hybrid_ssot_metrics.h"
#include "engine/records/alignment_row_map.h"
#include "engine/typing_engine_ui.h"
#include "tests/engine/display/display_row_maps.h"

#include <QtTest>

class TestHybridSsotMetrics : public QObject
{
    Q_OBJECT

private slots:
    void countsRows()
    {
        QVariantMap correctSkipped = rowMap("z", "z", "correct");
        correctSkipped.insert(kRowMapVisibility, "SkippedByJump"); // passes: tier "Correct"
        const QList<QVariant> rows{
            rowMap("The", "The", "correct"),
            rowMap("quick", "quikc", "substitution_error"), // charged half: counted half
            rowMap("cat", "dog", "substitution_error"),     // full, differing
            rowMap("fox", "", "omission_error"),            // full, omitted
            rowMap("", "big", "addition_error"),            // full, added
            rowMap("jump", "", "skipped_by_jump"),          // not shown: nowhere
            rowMap("over", "", "unreached"),                // not shown: nowhere
            rowMap("  ", " ", "substitution_error"),        // blank cells: not counted
            correctSkipped,
            QVariantMap{{kRowMapReferenceWord, "no display"}},
            QVariant(QString("junk")),
        };
        const HybridSsotMetrics m = extract_hybrid_ssot(rows, QString::fromUtf8("कमल ab"));
        QCOMPARE(m.typed_characters, 6); // UTF-16 units, not bytes
        QCOMPARE(m.counted_rows, 6);
        QCOMPARE(m.full, 3);
        QCOMPARE(m.half, 1);
        QCOMPARE(m.equal_pairs, 2);
        QCOMPARE(m.differing_pairs, 2);
        QCOMPARE(m.omitted, 1);
        QCOMPARE(m.added, 1);
        QCOMPARE(m.typed_rows, 5);
    }

    // A row that carries a charge beside its own (a word typed as its parts
    // with one part slipped: the joins' half and the slip's tier) counts
    // both, and a map read back keeps them.
    void furtherChargesCount()
    {
        qputenv("KL_FAIR_SCORING", "1");
        const QList<QVariant> rows = TypingEngineUI::evaluate("an all-weather road", "an all wetaher road",
                                                              1.0, EvaluationLanguage::English)
                                         .rows;
        const QList<QVariant> cutShort =
            TypingEngineUI::evaluate("an all-weather road to the village", "an all weath", 1.0,
                                     EvaluationLanguage::English)
                .rows;
        qunsetenv("KL_FAIR_SCORING");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toMap().value(kRowMapFurtherPenaltyTiers).toStringList(), QStringList{"Half"});
        const HybridSsotMetrics m = extract_hybrid_ssot(rows, "an all wetaher road");
        QCOMPARE(QList<int>({m.full, m.half, m.counted_rows}), QList<int>({0, 2, 3}));
        const HybridSsotMetrics cut = extract_hybrid_ssot(cutShort, "an all weath");
        QCOMPARE(QList<int>({cut.full, cut.half}), QList<int>({1, 1}));
        // The error tables' counts by kind list the slip beside the joins' mark,
        // so they add up to the mistakes the sheets charge.
        for (const VisibleGranularErrorCounts &counts :
             {count_visible_granular_errors_english(rows), count_visible_granular_errors_hindi(rows)}) {
            QCOMPARE(QList<int>({counts.punctuation, counts.spelling, counts.spacing, counts.other}),
                     QList<int>({1, 1, 0, 0}));
        }
        const VisibleGranularErrorCounts cutCounts = count_visible_granular_errors_english(cutShort);
        QCOMPARE(cutCounts.punctuation + cutCounts.spelling + cutCounts.substitution + cutCounts.omission, 2);
        // Rows that carry nothing beside their own write no such key.
        for (const QVariant &row : rows + cutShort) {
            if (row != rows[1] && row != cutShort[1])
                QVERIFY(!row.toMap().contains(kRowMapFurtherPenaltyTiers));
        }
    }

    void chargedRowsCountWords()
    {
        // "far more" typed "more far" with "quick" skipped by a jump that left
        // the moved word "fox" on its row, and "power" split in two.
        const auto charged = [](QVariantMap map, const QString &etype, const QString &typed) {
            map.insert(kRowMapChargedErrorType, etype);
            map.insert(kRowMapChargedTypedWord, typed);
            return map;
        };
        QList<QVariant> rows{
            charged(rowMap("far", "more", "substitution_error"), "substitution_error", "more"),
            charged(rowMap("more", "far", "substitution_error"), "correct", "far"),
            charged(rowMap("quick", "fox", "skipped_by_jump"), "omission_error", ""),
            charged(rowMap("power", "po wer", "spacing_error"), "spacing_error", "po wer"),
            charged(rowMap("to", "to", "correct"), "correct", "to"),
        };
        HybridSsotMetrics m = extract_hybrid_ssot(rows, "more far po wer to");
        QCOMPARE(QList<int>({m.equal_pairs, m.differing_pairs, m.added, m.omitted, m.typed_rows}),
                 QList<int>({2, 3, 0, 1, 5}));
        const QList<int> tiers{m.full, m.half, m.counted_rows};

        // A row without its charge (an older result): every row is read as it stands.
        rows.append(rowMap("states", "states", "correct"));
        m = extract_hybrid_ssot(rows, "more far po wer to");
        QCOMPARE(QList<int>({m.equal_pairs, m.differing_pairs, m.added, m.omitted, m.typed_rows}),
                 QList<int>({2, 3, 0, 0, 5}));
        QCOMPARE(QList<int>({m.full, m.half, m.counted_rows - 1}), tiers); // the charge never moves a tier

        // The plain path hands over no charge: its rows are their own.
        qputenv("KL_FAIR_SCORING", "0");
        const QList<QVariant> plain =
            TypingEngineUI::evaluate("far more power", "more far power", 1.0, EvaluationLanguage::English)
                .rows;
        qunsetenv("KL_FAIR_SCORING");
        QVERIFY(!plain.isEmpty());
        for (const QVariant &row : plain)
            QVERIFY(!row.toMap().contains(kRowMapChargedErrorType));
    }

    // The SSC sheet works its figures out from the rows: they carry the
    // charge, so its mistakes are the evaluation's and, in English (a stroke
    // a byte), its net speed is the engine's. Two words typed in swapped
    // order here hold a free group's rows that the evaluation charges nothing.
    void sheetFiguresAreTheCharge()
    {
        const std::string reference =
            "a penalty on an officer who has denied information without reasonable cause. Public authorities "
            "are also expected to publish a great deal of information on their own, including";
        const std::string typed = "a an on an officer who hasdenied without information resonable cause. "
                                  "Public are authorities also "
                                  "deal expected to publish a great deal of on their own,including";
        qputenv("KL_FAIR_SCORING", "on");
        const TypingEvaluationResult result =
            TypingEngineUI::evaluate(reference, typed, 1.0, EvaluationLanguage::English);
        qunsetenv("KL_FAIR_SCORING");
        const Method1ResultView sheet =
            build_method1_result_view(extract_hybrid_ssot(result.rows, QString::fromStdString(typed)), 60);
        const auto key = [&](const char *name) {
            return result.metrics.value(QLatin1String(name)).toDouble();
        };
        QCOMPARE(sheet.full_mistakes, key("full_error_keystrokes") / 5);
        QCOMPARE(sheet.half_mistakes, key("half_error_keystrokes") / 2.5);
        QCOMPARE(sheet.net_speed_wpm, key("Net_WPM"));
        QCOMPARE(sheet.accuracy, key("Accuracy_Percentage"));
    }

    void emptyRows()
    {
        const HybridSsotMetrics m = extract_hybrid_ssot({}, "abcdefghij");
        QCOMPARE(m.typed_characters, 10);
        QCOMPARE(m.counted_rows + m.full + m.half + m.typed_rows, 0);
        const Method1ResultView v = build_method1_result_view(m, 60);
        QCOMPARE(v.net_strokes, 10.0);
        QCOMPARE(v.accuracy, 100.0);
        QCOMPARE(v.error_percentage, 0.0);
    }

    void method1_data()
    {
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("half");
        QTest::addColumn<int>("typed");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<double>>("figures");
        // full, half, gross errors, error strokes, total, net strokes, gross wpm, net wpm, accuracy, error %,
        // net/hour
        QTest::newRow("hand checked")
            << 2 << 1 << 40 << 60.0 << QList<double>{2, 1, 2.5, 12.5, 40, 27.5, 8, 5.5, 68.75, 31.25, 1650};
        QTest::newRow("errors exceed typed")
            << 12 << 0 << 50 << 60.0 << QList<double>{12, 0, 12, 60, 50, -10, 10, -2, -20, 120, -600};
        QTest::newRow("zero seconds")
            << 0 << 0 << 7 << 0.0 << QList<double>{0, 0, 0, 0, 7, 7, 140, 140, 100, 0, 42000};
        QTest::newRow("nothing typed")
            << 1 << 0 << 0 << 60.0 << QList<double>{1, 0, 1, 5, 0, -5, 0, -1, 0, 0, -300};
    }

    void method1()
    {
        QFETCH(int, full);
        QFETCH(int, half);
        QFETCH(int, typed);
        QFETCH(double, seconds);
        QFETCH(QList<double>, figures);
        HybridSsotMetrics m;
        m.full = full;
        m.half = half;
        m.typed_characters = typed;
        const Method1ResultView v = build_method1_result_view(m, seconds);
        const QList<double> actual{v.full_mistakes,    v.half_mistakes,       v.gross_errors,
                                   v.error_strokes,    v.total_strokes,       v.net_strokes,
                                   v.gross_speed_wpm,  v.net_speed_wpm,       v.accuracy,
                                   v.error_percentage, v.net_strokes_per_hour};
        QCOMPARE(actual, figures);
    }

    void wholeChain()
    {
        // Nothing but blanks and invisible characters: zeros without an evaluation.
        Method1ResultView v =
            evaluate_method1_ssc_session("the cat", QString::fromUtf8("  \u200b \t"), 60, "english");
        QCOMPARE(v.total_strokes, 0.0);
        QCOMPARE(v.gross_speed_wpm, 0.0);

        v = evaluate_method1_ssc_session("The quick fox", "The  quikc\tfox", 60, "english");
        QCOMPARE(v.total_strokes, 13.0); // "The quikc fox"
        QCOMPARE(v.half_mistakes, 1.0);  // quick/quikc, charged and shown as half
        QCOMPARE(v.full_mistakes, 0.0);
        QCOMPARE(v.net_strokes, 10.5);

        // Devanagari keeps its joiners under the Hindi policy and counts UTF-16 units.
        v = evaluate_method1_ssc_session(QString::fromUtf8("कमल नयन"), QString::fromUtf8("कमल नयन"), 60,
                                         " Hindi ");
        QCOMPARE(v.total_strokes, 7.0);
        QCOMPARE(v.accuracy, 100.0);
    }
};

QTEST_APPLESS_MAIN(TestHybridSsotMetrics)
#include "tst_hybrid_ssot_metrics.moc"
