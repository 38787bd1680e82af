#include "../stderr_capture.h"
#include "engine/records/alignment_row_map.h"
#include "engine/typing_engine_ui.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

namespace {

QStringList column(const TypingEvaluationResult &result, const char *key)
{
    QStringList words;
    for (const QVariant &row : result.rows) {
        const QString word = row.toMap().value(QLatin1String(key)).toString();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

} // namespace

// Level-2B inside the evaluation: the reorder of the fair path and the
// diagnostics that must never change a result.
class TestL2BEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    // Two neighbouring words the typist swapped, one misspelt: whether the
    // re-alignment reads them as a word added and one left out or Level-2B
    // binds the weak substitutions crosswise, the rows must keep the
    // reference words in reference order and the typed words in typing order,
    // every row holding a word.
    void swappedWeakWordsKeepBothColumnsInOrder_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("intent");
        QTest::addColumn<QByteArray>("production");

        const QByteArray alphaRef = "alpha bravo charlie delta echo foxtrot";
        const QByteArray alphaTyped = "alpha charlee bravo delta echo foxtrot";
        QTest::newRow("alpha, production") << alphaRef << alphaTyped << QByteArray() << QByteArray();
        QTest::newRow("alpha, intent only")
            << alphaRef << alphaTyped << QByteArray("on") << QByteArray("off");
        QTest::newRow("numbers") << QByteArray("one two three four five")
                                 << QByteArray("one tree tow four five") << QByteArray() << QByteArray();
    }

    void swappedWeakWordsKeepBothColumnsInOrder()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, intent);
        QFETCH(QByteArray, production);
        if (!intent.isNull())
            qputenv("KL_LEVEL2B_INTENT", intent);
        if (!production.isNull())
            qputenv("KL_LEVEL2B_PRODUCTION", production);
        const TypingEvaluationResult result = TypingEngineUI::evaluate(
            reference.toStdString(), typed.toStdString(), 1.0, EvaluationLanguage::English);
        QCOMPARE(column(result, kRowMapReferenceWord), words(reference.constData()));
        QCOMPARE(column(result, kRowMapTypedWord), words(typed.constData()));
        for (const QVariant &row : result.rows) {
            const QVariantMap map = row.toMap();
            QVERIFY(!map.value(kRowMapReferenceWord).toString().isEmpty() ||
                    !map.value(kRowMapTypedWord).toString().isEmpty());
        }
    }

    // The semantic scoring comparison and the Level-2B log only write
    // diagnostics: the result hash and the rows are the same with them on.
    void diagnosticsNeverChangeTheResult_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");

        QTest::newRow("swapped weak words") << QByteArray("alpha bravo charlie delta echo foxtrot")
                                            << QByteArray("alpha charlee bravo delta echo foxtrot");
        QTest::newRow("retyped word")
            << QByteArray("one abcdefgh three four five") << QByteArray("one thre abcdefgx four five");
        QTest::newRow("moved word") << QByteArray("we met at the station yesterday evening")
                                    << QByteArray("we met the at station yesterday evening");
        QTest::newRow("mixed") << QByteArray("The quick brown fox jumps over the lazy dog and runs far away")
                               << QByteArray("the quikc brown fox jumpsover the lazy dgo and and runs away");
        QTest::newRow("empty typed") << QByteArray("one two three") << QByteArray();
    }

    void diagnosticsNeverChangeTheResult()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        const TypingEvaluationResult quiet = TypingEngineUI::evaluate(
            reference.toStdString(), typed.toStdString(), 1.0, EvaluationLanguage::English);

        const std::pair<const char *, const char *> settings[] = {{"on", "off"}, {"off", "on"}, {"on", "on"}};
        for (const auto &[semantic, log] : settings) {
            qputenv("KL_LEVEL2B_SEMANTIC_SCORING", semantic);
            qputenv("KL_LEVEL2B_LOG", log);
            StderrCapture capture;
            const TypingEvaluationResult diagnosed = TypingEngineUI::evaluate(
                reference.toStdString(), typed.toStdString(), 1.0, EvaluationLanguage::English);
            const QByteArray written = capture.take();
            // With both flags on the comparison really ran and wrote its lines.
            if (qstrcmp(semantic, "on") == 0 && qstrcmp(log, "on") == 0)
                QVERIFY(written.contains("[L2B] scoring_comparison production_total="));
            else
                QVERIFY(written.isEmpty());
            QCOMPARE(diagnosed.metrics, quiet.metrics);
            QCOMPARE(diagnosed.rows, quiet.rows);
            QCOMPARE(diagnosed.canonical_last_typed_row, quiet.canonical_last_typed_row);
        }
    }
};

QTEST_GUILESS_MAIN(TestL2BEvaluation)
#include "tst_l2b_evaluation.moc"
