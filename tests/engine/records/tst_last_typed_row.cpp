/*
 * Checks where typing stopped: last_typed_row gives the index of the last row with typed text, or
 * -1, and is_past_the_stop tells whether a row lies after it. The cases are written as text, which
 * rowsOf turns into AlignmentRows for stop() to check.
 */
#include "engine/records/last_typed_row.h"

#include <QtTest>

namespace {

// Rows from "reference/typed" pairs joined by " | "; the etype does not
// decide the stop.
AlignmentRows rowsOf(const QString &text)
{
    AlignmentRows rows;
    // Splitting an empty string gives one empty part, which has no second side, so sides.at(1)
    // below would be out of range.
    if (text.isEmpty())
        return rows;
    for (const QString &row : text.split(QStringLiteral(" | "))) {
        // Empty sides are kept, so "the/" gives "the" and "". Every row needs its slash.
        const QStringList sides = row.split(QLatin1Char('/'));
        rows.emplace_back(sides.at(0).toStdString(), sides.at(1).toStdString(), "any");
    }
    return rows;
}

} // namespace

// Where the typist stopped, which every stage, the detailed rows and the
// comparison paragraph ask.
class TestLastTypedRow : public QObject
{
    Q_OBJECT

private slots:
    void stop_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("lastTyped");
        QTest::addColumn<QString>("pastTheStop"); // one letter a row: p past, . not

        QTest::newRow("no rows") << "" << -1 << "";
        // Index 0 is greater than -1, yet it must not count as past, so -1 cannot go through a
        // plain comparison.
        QTest::newRow("nothing typed: no row lies past") << "the/ | cat/" << -1 << "..";
        QTest::newRow("all typed") << "the/the | cat/cat" << 1 << "..";
        QTest::newRow("stopped after the first word") << "the/the | cat/ | sat/" << 0 << ".pp";
        QTest::newRow("a word left out before the stop is not past it")
            << "the/the | cat/ | sat/sat | on/" << 2 << "...p";
        QTest::newRow("an added word is the last typed") << "the/the | /big | cat/" << 1 << "..p";
        QTest::newRow("only the first row empty") << "/ | cat/cat" << 1 << "..";
    }

    void stop()
    {
        QFETCH(QString, rows);
        QFETCH(int, lastTyped);
        QFETCH(QString, pastTheStop);
        const AlignmentRows aligned = rowsOf(rows);
        QCOMPARE(int(last_typed_row(aligned)), lastTyped);
        QString past;
        for (std::size_t r = 0; r < aligned.size(); ++r)
            past += is_past_the_stop(static_cast<std::int32_t>(r), lastTyped) ? QLatin1Char('p') : QLatin1Char('.');
        QCOMPARE(past, pastTheStop);
    }
};

QTEST_APPLESS_MAIN(TestLastTypedRow)
#include "tst_last_typed_row.moc"
