#include "engine/interpreter/mistake_interpreter.h"

#include "interpreter_test_rows.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

#include <algorithm>

class TestMistakeInterpreter : public QObject
{
    Q_OBJECT

private slots:
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    void emptyAndCleanRows()
    {
        const MistakeInterpreter::Analysis empty =
            MistakeInterpreter::analyze_with_alignment({}, EvaluationLanguage::English);
        QVERIFY(empty.rows.empty());
        QVERIFY(empty.groups.empty());

        const AlignmentRows clean = {ok("the"), ok("quick"), ok("brown"), ok("fox")};
        const MistakeInterpreter::Analysis analysis =
            MistakeInterpreter::analyze_with_alignment(clean, EvaluationLanguage::English);
        QCOMPARE(describeRows(analysis.rows), describeRows(clean));
        QVERIFY(analysis.groups.empty());
    }

    void retryGroups_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("hindi");

        // Equal compact forms score 1.0 in Level-2B.
        QTest::newRow("score 1") << QByteArray("Word,") << QByteArray("word")
                                 << "2 w=0 rows=[1,2] anchors=(-1,-1,-1) L25" << false;
        // A zero-width space lowers the Level-2B score, but the words are equivalent here.
        QTest::newRow("equivalent below 1") << QByteArray("ab")
                                            << QByteArray("a\xE2\x80\x8B"
                                                          "b")
                                            << "2 w=0 rows=[1,2] anchors=(-1,-1,-1) L25" << false;
        // Equivalent, but only one of them holds a (no-break) space.
        QTest::newRow("spacing differs") << QByteArray("ab")
                                         << QByteArray("a\xC2\xA0"
                                                       "b")
                                         << "6 w=1 rows=[1,2] anchors=(-1,1,2) L25" << false;
        QTest::newRow("misspelt retry")
            << QByteArray("quick") << QByteArray("quikc") << "6 w=1 rows=[1,2] anchors=(-1,1,2) L25" << false;
        // In Kruti Dev the comma key types a letter (fy, is लिए): the retry
        // misses a letter and is charged; in Unicode Hindi it is a comma.
        QTest::newRow("kruti letter missing")
            << QByteArray("fy,") << QByteArray("fy") << "6 w=1 rows=[1,2] anchors=(-1,1,2) L25" << true;
        QTest::newRow("kruti case is a letter")
            << QByteArray("gS") << QByteArray("gs") << "6 w=1 rows=[1,2] anchors=(-1,1,2) L25" << true;
        QTest::newRow("unicode hindi comma") << QByteArray("\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\x8F,")
                                             << QByteArray("\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\x8F")
                                             << "2 w=0 rows=[1,2] anchors=(-1,-1,-1) L25" << true;
    }

    void retryGroups()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QString, group);
        QFETCH(bool, hindi);
        // The extra "zzz" keeps the gap from reading the same on both sides,
        // so that the alignment shift pass leaves the pair to Level-2B.
        const AlignmentRows rows = {ok("one"), omit(reference.toStdString()), add(typed.toStdString()),
                                    add("zzz"), ok("three")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, hindi ? EvaluationLanguage::Hindi
                                                                        : EvaluationLanguage::English)),
                 QStringList{group});
    }

    // A retry whose two rows each hold a passage word of their own ("R. Das,
    // Das," for "C. R. Das,": R. typed on the C. row, Das, on the R. row) is
    // never bound free: those rows' own mistakes would go uncharged.
    void retryOnWordsOfTheirOwnIsNotFree()
    {
        const AlignmentRows rows = {ok("and"), R("C.", "R.", "spelling_error"),
                                    R("R.", "Das,", "substitution_error"), ok("Das,"), ok("gave")};
        const QStringList groups =
            describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English));
        QVERIFY2(std::none_of(groups.begin(), groups.end(),
                              [](const QString &group) { return group.startsWith(QLatin1String("2 w=0")); }),
                 qPrintable(groups.join(QLatin1String("; "))));
    }

    // Two weak substitutions whose words the typist swapped: Level-2B binds
    // them crosswise, and each binding gets a group of its own omission row,
    // so that a misspelt one is still charged.
    void crosswiseRetries_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QStringList>("groups");
        // Two words typed in swapped order, exactly or one of them with a
        // half slip, are one transposition found before Level-2B, not two
        // retries; with both misspelt Level-2B binds them.
        QTest::newRow("clean swap") << QByteArray("charlie") << QByteArray("bravo")
                                    << QStringList{"7 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L1"};
        QTest::newRow("swap and misspelling")
            << QByteArray("charlee") << QByteArray("bravo")
            << QStringList{"7 w=0.5 rows=[1,2] anchors=(-1,2,1) L1"};
        QTest::newRow("both misspelt")
            << QByteArray("charlee") << QByteArray("bravx")
            << QStringList{"6 w=1 rows=[1] anchors=(-1,1,2) L25", "6 w=1 rows=[2] anchors=(-1,2,1) L25"};
    }

    void crosswiseRetries()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, groups);
        const AlignmentRows rows = {ok("alpha"), R("bravo", first.toStdString(), "substitution_error"),
                                    R("charlie", second.toStdString(), "substitution_error"), ok("delta"),
                                    ok("echo")};
        const MistakeInterpreter::Analysis analysis =
            MistakeInterpreter::analyze_with_alignment(rows, EvaluationLanguage::English);
        QCOMPARE(describeGroups(analysis.groups), groups);
        QCOMPARE(describeRows(analysis.rows), describeRows(rows));
    }

    void level2bFlags_data()
    {
        QTest::addColumn<QByteArray>("production");
        QTest::addColumn<QByteArray>("intent");
        QTest::addColumn<QString>("group");
        // Without Level-2B the pair stage recognises the transposition.
        QTest::newRow("production on")
            << QByteArray() << QByteArray() << "6 w=1 rows=[1,2] anchors=(-1,1,2) L25";
        QTest::newRow("both off") << QByteArray("0") << QByteArray()
                                  << "4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L2";
        QTest::newRow("intent only") << QByteArray("off") << QByteArray("on")
                                     << "4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L2";
    }

    void level2bFlags()
    {
        QFETCH(QByteArray, production);
        QFETCH(QByteArray, intent);
        QFETCH(QString, group);
        if (!production.isEmpty())
            qputenv("KL_LEVEL2B_PRODUCTION", production);
        if (!intent.isEmpty())
            qputenv("KL_LEVEL2B_INTENT", intent);
        const AlignmentRows rows = {ok("one"), omit("quick"), add("quikc"), ok("three")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English)),
                 QStringList{group});
    }

    void structuralStageComesFirst()
    {
        // The alignment placed "in" twice: the shift pass claims both rows
        // before Level-2B could bind them.
        const AlignmentRows rows = {ok("one"), omit("in"), add("in"), ok("three")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English)),
                 QStringList{"1 w=0 rows=[1,2] anchors=(-1,-1,-1) L1"});
    }

    void commitOrder()
    {
        // The fallback group is made before the tail stage but committed after it.
        const AlignmentRows rows = {omit("quick"),
                                    add("brown"),
                                    ok("fox"),
                                    ok("jumps"),
                                    ok("over"),
                                    ok("lazy"),
                                    R("examination", "exa", "substitution_error"),
                                    unreached("hall")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English)),
                 (QStringList{"9 w=0.5 rows=[6] anchors=(-1,-1,-1) tail L4",
                              "4 w=1 rows=[0,1] anchors=(-1,-1,-1) L5"}));

        qputenv("KL_LEVEL4_FALLBACK", "0");
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English)),
                 QStringList{"9 w=0.5 rows=[6] anchors=(-1,-1,-1) tail L4"});
    }

    void tailStage()
    {
        // The reconciliation rewrites the rows; the rows it pairs and the last
        // typed row are claimed, so no tail rule fires after it.
        const AlignmentRows retyped = {ok("alpha"), omit("their"), ok("bravo"), ok("charlie"), add("thier")};
        const MistakeInterpreter::Analysis reconciled =
            MistakeInterpreter::analyze_with_alignment(retyped, EvaluationLanguage::English);
        QVERIFY(reconciled.groups.empty());
        QCOMPARE(describeRows(reconciled.rows),
                 (QStringList{"alpha|alpha|correct", "their|thier|spelling_error", "bravo|bravo|correct",
                              "charlie|charlie|correct", "|thier|skipped_by_jump"}));

        // The last word matching a passage word beyond the last typed row
        // makes no tail match: the word typed stays where it was typed.
        // (Short anchor words keep the multi-omission realignment out of it.)
        const AlignmentRows stopped = {
            ok("a"),          ok("to"),        ok("be"), ok("so"), R("on", "mat", "substitution_error"),
            unreached("the"), unreached("mat")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(stopped, EvaluationLanguage::English)),
                 QStringList());

        const AlignmentRows skipped = {ok("the"),    ok("exam"),   omit("is"),
                                       omit("very"), omit("easy"), R("for", "easi", "substitution_error")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(skipped, EvaluationLanguage::English)),
                 QStringList{"10 w=1 rows=[1,2,3,4,5] anchors=(1,4,5) tail L4"});
    }

    void analyzeMatchesAnalyzeWithAlignment()
    {
        const AlignmentRows rows = {ok("the"),     R("The", "The", "capitalization_error"),
                                    omit("quick"), add("quikc"),
                                    ok("fox"),     R("examination", "exa", "substitution_error")};
        QCOMPARE(describeGroups(MistakeInterpreter::analyze(rows, EvaluationLanguage::English)),
                 describeGroups(
                     MistakeInterpreter::analyze_with_alignment(rows, EvaluationLanguage::English).groups));
    }
};

QTEST_APPLESS_MAIN(TestMistakeInterpreter)
#include "tst_mistake_interpreter.moc"
