/*
 * Checks how an alignment row is read for display: an error type is reduced to a short form,
 * omission types are recognised, and a QVariant row is unpacked into reference, typed text, type,
 * index and word count. Qt Test runs the private slots, feeding each _data slot's table to the
 * slot of the same name. The unpacking tests reuse their output variables from call to call, so a
 * value left over from an earlier row shows up as a failure.
 */
#include "engine/records/alignment_display_utils.h"

#include <QtTest>

class TestAlignmentDisplayUtils : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Spelling Error") << "Spelling Error"
                                        << "spelling";
        QTest::newRow("OMISSION-ERROR blanks") << "  OMISSION-ERROR  "
                                               << "omission";
        QTest::newRow("Addition error") << "Addition error"
                                        << "addition";
        // Both blanks go with the suffix, so no trailing blank or underscore is left behind.
        QTest::newRow("two blanks") << "spelling  error"
                                    << "spelling";
        // Only the last "_error" is removed, so "spacing_error_error" keeps its first one.
        QTest::newRow("one suffix only") << "spacing_error_error"
                                         << "spacing_error";
        QTest::newRow("bare suffix") << "_error"
                                     << "";
        // Without a separator before it, "error" is the whole type and not a suffix, unlike
        // "_error" above, which leaves nothing.
        QTest::newRow("error alone") << "error"
                                     << "error";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("skipped_by_jump") << "skipped_by_jump"
                                         << "skipped_by_jump";
        QTest::newRow("short form") << "sp"
                                    << "sp";
    }

    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(normalize_alignment_error_type(input), expected);
    }

    // The match is exact: neither case nor the suffix is forgiven here. A raw "OMISSION-ERROR" has
    // to pass through normalize_alignment_error_type first, which gives the accepted "omission".
    void omissionRow()
    {
        QVERIFY(is_alignment_omission_row("omit"));
        QVERIFY(is_alignment_omission_row("o"));
        QVERIFY(is_alignment_omission_row("omission"));
        QVERIFY(!is_alignment_omission_row("Omission"));
        QVERIFY(!is_alignment_omission_row("omission_error"));
    }

    void mapRows()
    {
        QString ref, typed, type;
        // No row here yields 99, so the later -1 and 0 prove that the call wrote both outputs.
        int index = 99, count = 99;

        // An empty reference_word falls through to "reference". The count stays 0 although "abc"
        // is one word, because a map's count comes from its own key and not from the text.
        QVariantMap map{{"reference_word", ""}, {"reference", "abc"}, {"typed", "abd"}, {"error_type", "x"}};
        QVERIFY(extract_detailed_alignment_row(map, &ref, &typed, &type, &index, &count));
        QCOMPARE(ref, QString("abc"));
        QCOMPARE(typed, QString("abd"));
        QCOMPARE(type, QString("x"));
        QCOMPARE(index, -1);
        QCOMPARE(count, 0);

        // With both earlier names empty, "correct" supplies the reference. An index that is
        // present but unreadable becomes 0, while a missing one gives -1.
        map = {{"reference_word", ""},
               {"reference", ""},
               {"correct", "zz"},
               {"ref_index", "not a number"},
               {"ref_word_count", 2}};
        QVERIFY(extract_detailed_alignment_row(map, &ref, &typed, &type, &index, &count));
        QCOMPARE(ref, QString("zz"));
        QCOMPARE(typed, QString()); // overwritten with the empty string
        QCOMPARE(index, 0);
        QCOMPARE(count, 2);

        // An empty map still counts as a readable row: the call succeeds and resets all five
        // outputs.
        QVERIFY(extract_detailed_alignment_row(QVariantMap(), &ref, &typed, &type, &index, &count));
        QVERIFY(ref.isEmpty() && typed.isEmpty() && type.isEmpty());
        QCOMPARE(index, -1);
        QCOMPARE(count, 0);

        // A hash is read like a map, and the index and count pointers may be null.
        QVariantHash hash{{"reference_word", "h"}, {"ref_index", 4}};
        QVERIFY(extract_detailed_alignment_row(hash, &ref, &typed, &type, nullptr, nullptr));
        QCOMPARE(ref, QString("h"));
    }

    void listRows()
    {
        QString ref, typed, type;
        int index = 99, count = 99;
        // A list is read by position: reference, typed, type. It carries no index, hence -1, and
        // the count is taken from the reference's words, so "ab cd" gives 2.
        QVERIFY(extract_detailed_alignment_row(QVariantList{"ab cd", "ab", "substitution_error"}, &ref,
                                               &typed, &type, &index, &count));
        QCOMPARE(ref, QString("ab cd"));
        QCOMPARE(typed, QString("ab"));
        QCOMPARE(type, QString("substitution_error"));
        QCOMPARE(index, -1);
        QCOMPARE(count, 2);

        QVERIFY(
            extract_detailed_alignment_row(QVariantList{"   ", "", ""}, &ref, &typed, &type, &index, &count));
        QCOMPARE(count, 0);
    }

    void unreadableRows_data()
    {
        QTest::addColumn<QVariant>("row");
        QTest::newRow("two values") << QVariant(QVariantList{"a", "b"});
        QTest::newRow("plain string") << QVariant(QString("a b c"));
        QTest::newRow("invalid") << QVariant();
    }

    void unreadableRows()
    {
        QFETCH(QVariant, row);
        // The outputs start with recognisable values to show that a refused row leaves them
        // untouched.
        QString ref = "r", typed = "t", type = "e";
        int index = 7, count = 8;
        QVERIFY(!extract_detailed_alignment_row(row, &ref, &typed, &type, &index, &count));
        QCOMPARE(ref, QString("r"));
        QCOMPARE(typed, QString("t"));
        QCOMPARE(type, QString("e"));
        QCOMPARE(index, 7);
        QCOMPARE(count, 8);
    }

    void nullTypedPointerRefuses()
    {
        QString ref, type;
        // The reference "a" is readable, yet it must not be written once the typed pointer is
        // null.
        QVERIFY(!extract_detailed_alignment_row(QVariantMap{{"reference_word", "a"}}, &ref, nullptr, &type));
        QVERIFY(ref.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestAlignmentDisplayUtils)
#include "tst_alignment_display_utils.moc"
