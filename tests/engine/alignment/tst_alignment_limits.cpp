#include "engine/alignment/alignment_limits.h"
#include "engine/typing_engine_ui.h"
#include "foundation/logging_toggles.h"

#include <QScopeGuard>
#include <QtTest>

#include <stdexcept>

namespace {

std::string numbered_words(int count, const char *stem = "word")
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += stem + std::to_string(i % 997);
    }
    return text;
}

// Words of pseudo-random letters, each different.
QByteArray long_words(int count, int bytes, unsigned seed)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        for (int k = 0; k < bytes; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>('a' + (seed >> 16) % 26);
        }
    }
    return text;
}

} // namespace

class TestAlignmentLimits : public QObject
{
    Q_OBJECT

private slots:
    // The bounds hold the table and the word distances within about 400 MB
    // and a few seconds; inputs past them are refused with the reason.
    void refusal_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("message");
        const QByteArray hour = QByteArray::fromStdString(numbered_words(5800));
        QTest::newRow("an hour of fast typing") << hour << hour << QString();
        const QByteArray huge = QByteArray::fromStdString(numbered_words(20000));
        QTest::newRow("20,000 words against themselves") << huge << huge << "too long to evaluate";
        QByteArray repeating;
        while (repeating.size() < 2 * 1024 * 1024)
            repeating += "the same sentence comes back again and again ";
        QTest::newRow("2 MB passage that repeats itself, typed whole")
            << repeating << repeating << "too long to evaluate";
        // The fair path's window stops at the first copy of the line; the
        // plain path's follows it to the last one, past the bounds.
        QTest::newRow("2 MB passage that repeats itself, a line typed")
            << repeating << QByteArray("the same sentence comes back again and again") << QString();
        QByteArray longest;
        for (int i = 0; i < 12000; ++i)
            longest += "word ";
        QTest::newRow("a passage of 12,000 words") << longest << QByteArray("word word") << QString();
        QTest::newRow("a passage word of 4,097 bytes")
            << QByteArray(4097, 'x') << QByteArray("x") << "passage holds a word of 4097 bytes";
        QTest::newRow("a word of 4,096 bytes") << QByteArray(4096, 'x') << QByteArray(4096, 'x') << QString();
        // Long words cost the product of their lengths to compare: few of
        // them are enough to take minutes.
        QTest::newRow("30 x 30 words of 4,096 bytes")
            << long_words(30, 4096, 1) << long_words(30, 4096, 2) << "too many long words";
        QTest::newRow("100 x 100 words of 1,000 bytes")
            << long_words(100, 1000, 3) << long_words(100, 1000, 4) << "too many long words";
        QTest::newRow("12,000 passage words against 1,000 typed words of 1,000 bytes")
            << longest << long_words(1000, 1000, 5) << "too many long words";
        QTest::newRow("a few long words") << long_words(10, 1000, 6) << long_words(10, 1000, 7) << QString();
        QTest::newRow("a typed word of 4,096 bytes in an hour of typing")
            << hour << hour + ' ' + QByteArray(4096, 'k') << QString();
        QTest::newRow("a typed word of 20,000 letters in an hour of typing, cut")
            << hour << hour + ' ' + QByteArray(20000, 'k') << QString();
    }

    void refusal()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QString, message);
        const QString refusal = QString::fromStdString(
            alignment_input_refusal(reference.toStdString(), cut_overlong_typed_words(typed.toStdString()),
                                    fair_scoring_enabled() ? WindowReach::KeepReached : WindowReach::Tracker,
                                    EvaluationLanguage::English));
        if (message.isEmpty()) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            return;
        }
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        // The pipeline refuses the same input before it allocates anything.
        try {
            TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(), 1.0,
                                     EvaluationLanguage::English);
            QFAIL("evaluate took input past the bounds");
        } catch (const std::length_error &e) {
            QCOMPARE(QString::fromStdString(e.what()), refusal);
        }
    }

    // A typed word past the bound keeps its first code points past it: no
    // passage word is that long, so it stays a wrong word; every other word,
    // and every separator, stays as it was.
    void overlongTypedWordsAreCut_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray k4096(4096, 'k');
        QTest::newRow("none too long") << "a\tb  " + k4096 + "\nc"
                                       << "a\tb  " + k4096 + "\nc";
        QTest::newRow("one byte past") << "a " + k4096 + "k b"
                                       << "a " + k4096 + "k b";
        QTest::newRow("a held key") << "a " + QByteArray(5000, 'k') + " b"
                                    << "a " + k4096 + "k b";
        QTest::newRow("two, at the end") << "a " + QByteArray(6000, 'x') + "\t" + QByteArray(7000, 'y')
                                         << "a " + QByteArray(4097, 'x') + "\t" + QByteArray(4097, 'y');
        QByteArray accents;
        for (int i = 0; i < 3000; ++i)
            accents += "\xC3\xA9"; // é, two bytes
        QTest::newRow("two-byte letters") << accents << accents.left(4098);
        QByteArray faces;
        for (int i = 0; i < 1100; ++i)
            faces += "\xF0\x9F\x98\x80"; // four bytes each
        QTest::newRow("four-byte letters, the longest cut") << faces << faces.left(4100);
    }

    void overlongTypedWordsAreCut()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, expected);
        const std::string cut = cut_overlong_typed_words(typed.toStdString());
        QCOMPARE(QByteArray::fromStdString(cut), expected);
        QVERIFY(QString::fromUtf8(expected).toUtf8() == expected); // whole code points only
        QVERIFY(
            alignment_input_refusal("a b", cut, WindowReach::Tracker, EvaluationLanguage::English).empty());
    }

    // A word of 5,000 letters (a key held down) loses no test on either path:
    // it is one wrong word against the passage word it stands for, and a
    // huge one is cut as soon as it passes the bound.
    void heldKeyIsOneWrongWord_data()
    {
        QTest::addColumn<bool>("fair");
        QTest::newRow("fair path") << true;
        QTest::newRow("plain path") << false;
    }

    void heldKeyIsOneWrongWord()
    {
        QFETCH(bool, fair);
        qputenv("KL_FAIR_SCORING", fair ? "1" : "0");
        const auto restore = qScopeGuard([] { qunsetenv("KL_FAIR_SCORING"); });
        for (const int letters : {5000, 20 * 1024 * 1024}) {
            const std::string typed = "the quick " + std::string(letters, 'k') + " fox jumps";
            const TypingEvaluationResult result = TypingEngineUI::evaluate("the quick brown fox jumps", typed,
                                                                           1.0, EvaluationLanguage::English);
            QStringList mistakes;
            for (const QVariant &row : result.rows) {
                const QVariantMap map = row.toMap();
                if (map.value("error_type").toString() != QLatin1String("correct"))
                    mistakes << map.value("reference_word").toString() + '|' +
                                    map.value("typed_word").toString().left(8) + '|' +
                                    QString::number(map.value("typed_word").toString().size());
            }
            QCOMPARE(mistakes, QStringList{"brown|kkkkkkkk|4097"});
        }
    }

    void plainPathWindowFollowsTheLastCopy()
    {
        std::string repeating;
        while (repeating.size() < 2 * 1024 * 1024)
            repeating += "the same sentence comes back again and again ";
        const std::string line = "the same sentence comes back again and again";
        QVERIFY(QString::fromStdString(alignment_input_refusal(repeating, line, WindowReach::Tracker,
                                                               EvaluationLanguage::English))
                    .contains("passage is too long"));
        qputenv("KL_FAIR_SCORING", "0");
        const auto restore = qScopeGuard([] { qunsetenv("KL_FAIR_SCORING"); });
        QVERIFY_EXCEPTION_THROWN(TypingEngineUI::evaluate(repeating, line, 1.0, EvaluationLanguage::English),
                                 std::length_error);
    }
};

QTEST_GUILESS_MAIN(TestAlignmentLimits)
#include "tst_alignment_limits.moc"
