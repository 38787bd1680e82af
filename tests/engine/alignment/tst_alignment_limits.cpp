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
        const QByteArray held = "a " + QByteArray(20000, 'k');
        QByteArray longest;
        for (int i = 0; i < 12000; ++i)
            longest += "word ";
        QTest::newRow("a passage of 12,000 words") << longest << QByteArray("word word") << QString();
        QTest::newRow("a typed word of 20,000 letters")
            << QByteArray("a kkk") << held << "typed text holds a word";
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
    }

    void refusal()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QString, message);
        const QString refusal = QString::fromStdString(
            alignment_input_refusal(reference.toStdString(), typed.toStdString(), fair_scoring_enabled()));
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

    void plainPathWindowFollowsTheLastCopy()
    {
        std::string repeating;
        while (repeating.size() < 2 * 1024 * 1024)
            repeating += "the same sentence comes back again and again ";
        const std::string line = "the same sentence comes back again and again";
        QVERIFY(QString::fromStdString(alignment_input_refusal(repeating, line, false))
                    .contains("passage is too long"));
        qputenv("KL_FAIR_SCORING", "0");
        const auto restore = qScopeGuard([] { qunsetenv("KL_FAIR_SCORING"); });
        QVERIFY_EXCEPTION_THROWN(TypingEngineUI::evaluate(repeating, line, 1.0, EvaluationLanguage::English),
                                 std::length_error);
    }
};

QTEST_GUILESS_MAIN(TestAlignmentLimits)
#include "tst_alignment_limits.moc"
