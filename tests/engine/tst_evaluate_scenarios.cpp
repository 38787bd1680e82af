// End-to-end scenarios of the fair evaluation path: each one states the final
// rows, the logical mistake groups the interpreter makes of the detailed rows,
// and the figures, all worked out by hand from the scoring rules. Minutes are
// 1, so Net_WPM is (typed bytes - error keystrokes) / 5.

#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/typing_engine_core.h"
#include "engine/fair_path_stages.h"
#include "engine/interpreter/mistake_interpreter.h"
#include "engine/records/alignment_row_map.h"
#include "engine/typing_engine_ui.h"

#include "interpreter/interpreter_test_rows.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

namespace {

QStringList finalRows(const TypingEvaluationResult &result)
{
    QStringList out;
    for (const QVariant &row : result.rows) {
        const QVariantMap map = row.toMap();
        out << QStringLiteral("%1|%2|%3")
                   .arg(map.value(kRowMapReferenceWord).toString(), map.value(kRowMapTypedWord).toString(),
                        map.value(kRowMapErrorType).toString());
    }
    return out;
}

// The groups the interpreter makes of the rows the pipeline aligns.
QStringList interpreterGroups(const std::string &reference, const std::string &typed)
{
    const PreDpReferenceWindow window =
        build_pre_dp_reference_window(reference, typed, WindowReach::Tracker, EvaluationLanguage::English);
    TypingEngineCore engine(window.covers_whole_reference ? reference : window.text, typed, 1.0,
                            EvaluationLanguage::English);
    return describeGroups(MistakeInterpreter::analyze(
        fair_stage_realign_word_stretches(engine.get_detailed_alignment(), EvaluationLanguage::English),
        EvaluationLanguage::English));
}

// full, half, spacing, capitalization, spelling, substitution, omission,
// addition, typed bytes, Net_WPM, accuracy, method 2 typed and right words,
// method 3 mistakes (each charged mistake once: a skipped word is one, a
// transposition one), last typed row.
using Figures = QList<double>;

const char *const kFigureKeys[] = {"full_error_keystrokes",   "half_error_keystrokes",
                                   "spacing_errors",          "capitalization_errors",
                                   "spelling_errors",         "substitution_errors",
                                   "omission_errors",         "addition_errors",
                                   "Total_Keystrokes",        "Net_WPM",
                                   "Accuracy_Percentage",     "method2_total_typed_words",
                                   "method2_right_words",     "method3_total_mistakes",
                                   "canonical_last_typed_row"};

} // namespace

class TestEvaluateScenarios : public QObject
{
    Q_OBJECT

private slots:
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    void scenario_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<Figures>("figures");

        QTest::newRow("exact copy") << QByteArray("the cat sat on the mat")
                                    << QByteArray("the cat sat on the mat")
                                    << QStringList{"the|the|correct", "cat|cat|correct", "sat|sat|correct",
                                                   "on|on|correct",   "the|the|correct", "mat|mat|correct"}
                                    << QStringList()
                                    << Figures{0, 0, 0, 0, 0, 0, 0, 0, 22, 4.4, 100, 6, 6, 0, 5};

        // The/the: a real capitalisation difference, no label ghost: one half error.
        QTest::newRow("capitalisation")
            << QByteArray("The exam starts at ten") << QByteArray("the exam starts at ten")
            << QStringList{"The|the|capitalization_error", "exam|exam|correct", "starts|starts|correct",
                           "at|at|correct", "ten|ten|correct"}
            << QStringList() << Figures{0, 2.5, 0, 1, 0, 0, 0, 0, 22, 3.9, 88.64, 5, 4, 1, 4};

        // quikc is two byte edits from quick, so the row says substitution;
        // the pair classifier sees one swap of neighbours: a half spelling error.
        QTest::newRow("transposition typo")
            << QByteArray("the quick brown fox jumps") << QByteArray("the quikc brown fox jumps")
            << QStringList{"the|the|correct", "quick|quikc|substitution_error", "brown|brown|correct",
                           "fox|fox|correct", "jumps|jumps|correct"}
            << QStringList() << Figures{0, 2.5, 0, 0, 1, 0, 0, 0, 25, 4.5, 90, 5, 4, 1, 4};

        // The last word stops inside "mat": a type 9 group, charged once by
        // its pair (mat/ma, one byte short: spelling).
        QTest::newRow("unfinished last word")
            << QByteArray("the cat sat on the mat") << QByteArray("the cat sat on the ma")
            << QStringList{"the|the|correct", "cat|cat|correct", "sat|sat|correct",
                           "on|on|correct",   "the|the|correct", "mat|ma|spelling_error"}
            << QStringList{"9 w=0.5 rows=[5] anchors=(-1,-1,-1) tail L4"}
            << Figures{0, 2.5, 0, 0, 1, 0, 0, 0, 21, 3.7, 88.1, 6, 5, 1, 5};

        // "lazy the" for "the lazy dog" and the stop: two words typed in
        // swapped order (a half), "dog" never reached. The typed words differ
        // from the passage's: no reading of them is free.
        QTest::newRow("adjacent swap near the end")
            << QByteArray("the quick brown fox jumps over the lazy dog")
            << QByteArray("the quick brown fox jumps over lazy the")
            << QStringList{"the|the|correct",
                           "quick|quick|correct",
                           "brown|brown|correct",
                           "fox|fox|correct",
                           "jumps|jumps|correct",
                           "over|over|correct",
                           "the|lazy|substitution_error",
                           "lazy|the|substitution_error",
                           "dog||unreached"}
            << QStringList{"7 w=0.5 rows=[6,7] anchors=(-1,-1,-1) L1"}
            << Figures{0, 2.5, 0, 0, 1, 0, 0, 0, 39, 7.3, 93.59, 8, 7, 1, 7};

        // Crossed words, one misspelt: one transposition (a half) and
        // charlie/charlee, one half spelling error of its own.
        QTest::newRow("swap with a misspelling")
            << QByteArray("alpha bravo charlie delta echo foxtrot")
            << QByteArray("alpha charlee bravo delta echo foxtrot")
            << QStringList{"alpha|alpha|correct",     "|charlee|addition_error", "bravo|bravo|correct",
                           "charlie||omission_error", "delta|delta|correct",     "echo|echo|correct",
                           "foxtrot|foxtrot|correct"}
            << QStringList{"7 w=0.5 rows=[1,2,3] anchors=(-1,3,1) L1"}
            << Figures{0, 5, 0, 0, 2, 0, 0, 0, 38, 6.6, 86.84, 6, 4, 2, 6};

        // "fro over over" for "for over": fro is for with a slip, typed
        // right before over, and over typed twice: one half spelling error
        // and one full addition, no typed word lost.
        QTest::newRow("retry over a split row")
            << QByteArray("the quick brown for over paper is good")
            << QByteArray("the quick brown fro over over paper is good")
            << QStringList{"the|the|correct",        "quick|quick|correct",  "brown|brown|correct",
                           "for|fro|spelling_error", "|over|addition_error", "over|over|correct",
                           "paper|paper|correct",    "is|is|correct",        "good|good|correct"}
            << QStringList() << Figures{5, 2.5, 0, 0, 1, 0, 0, 1, 43, 7.1, 82.56, 9, 7, 2, 8};

        // "lie" typed after the merged "meantyou": the alignment lays "lie"
        // on the "you" row, which holds a reference word of its own, and a
        // free retry would show "lie" twice. The re-aligned stretch joins
        // "meant you" (a missing space, one half) and leaves "lie" typed
        // after it, a word transposition (one half), shown once each.
        QTest::newRow("retry onto a row with its own word")
            << QByteArray("also lie meant you in all lay") << QByteArray("also meantyou lie in all lay")
            << QStringList{"also|also|correct",   "lie||omission_error", "meant you|meantyou|spacing_error",
                           "|lie|addition_error", "in|in|correct",       "all|all|correct",
                           "lay|lay|correct"}
            << QStringList{"7 w=0.5 rows=[1,3] anchors=(-1,-1,-1) L1"}
            << Figures{0, 5, 1, 0, 1, 0, 0, 0, 28, 4.6, 82.14, 6, 4, 2, 6};

        // One word after "exam" and the stop: "easi" typed for "is", a word
        // typed wrong. Moving it onto "easy", one byte from it, would charge
        // "is" and "very" left out besides: a move forward past passage words
        // lands only on the word itself (the typist may as well have stopped).
        QTest::newRow("skipping ahead at the end")
            << QByteArray("the exam is very easy for") << QByteArray("the exam easi")
            << QStringList{"the|the|correct", "exam|exam|correct", "is|easi|substitution_error",
                           "very||unreached", "easy||unreached",   "for||unreached"}
            << QStringList() << Figures{5, 0, 0, 0, 0, 1, 0, 0, 13, 1.6, 61.54, 3, 2, 1, 2};

        // Skipping the word before the last one: the last word typed right on
        // its own passage word, the skipped word, like a word skipped
        // anywhere, a full omission.
        QTest::newRow("word skipped before the last")
            << QByteArray("the quick brown fox") << QByteArray("the quick fox")
            << QStringList{"the|the|correct", "quick|quick|correct", "brown||omission_error",
                           "fox|fox|correct"}
            << QStringList() << Figures{5, 0, 0, 0, 0, 0, 1, 0, 13, 1.6, 61.54, 3, 3, 1, 3};

        // The same skip inside the passage is no tail: a full omission.
        QTest::newRow("word skipped mid-passage")
            << QByteArray("the quick brown fox jumps over the lazy dog")
            << QByteArray("the quick fox jumps over the lazy dog")
            << QStringList{"the|the|correct", "quick|quick|correct", "brown||omission_error",
                           "fox|fox|correct", "jumps|jumps|correct", "over|over|correct",
                           "the|the|correct", "lazy|lazy|correct",   "dog|dog|correct"}
            << QStringList() << Figures{5, 0, 0, 0, 0, 0, 1, 0, 37, 6.4, 86.49, 8, 8, 1, 8};

        // The last word also stands earlier in the passage, where it was
        // skipped: it is typed on its own row, so the earlier copy is no
        // tail the typist stopped at; that omission is charged and nothing
        // fills it.
        QTest::newRow("repeated last word skipped earlier")
            << QByteArray("सरकार जाती लाभ भारत के छात्र के") << QByteArray("सरकार जाती लाभ भारत छात्र के")
            << QStringList{"सरकार|सरकार|correct", "जाती|जाती|correct", "लाभ|लाभ|correct", "भारत|भारत|correct",
                           "के||omission_error",   "छात्र|छात्र|correct", "के|के|correct"}
            << QStringList() << Figures{5, 0, 0, 0, 0, 0, 1, 0, 74, 13.8, 93.24, 6, 6, 1, 6};

        // The last word, split by a space, lies on its own row; the earlier
        // "seen" was skipped. Moving "see n" there would drop the typed split
        // and free the omission: both are charged.
        QTest::newRow("split last word skipped earlier")
            << QByteArray("they have seen it now seen") << QByteArray("they have it now see n")
            << QStringList{"they|they|correct", "have|have|correct", "seen||omission_error",
                           "it|it|correct",     "now|now|correct",   "seen|see n|spacing_error"}
            << QStringList() << Figures{5, 2.5, 1, 0, 0, 0, 1, 0, 22, 2.9, 65.91, 6, 4, 2, 5};

        // The typist stopped inside "water"; the alignment put "not" on its
        // later copy. The re-alignment of the last stretch takes "not" back
        // to the first copy, and the unfinished last word is charged by its
        // pair, once: each typed word shows once.
        QTest::newRow("stop after a repeated word")
            << QByteArray("we make large not water here not typing") << QByteArray("we make large not wa")
            << QStringList{"we|we|correct",
                           "make|make|correct",
                           "large|large|correct",
                           "not|not|correct",
                           "water|wa|substitution_error",
                           "here||unreached",
                           "not||unreached",
                           "typing||unreached"}
            << QStringList{"9 w=0.5 rows=[4] anchors=(-1,-1,-1) tail L4"}
            << Figures{5, 0, 0, 0, 0, 1, 0, 0, 20, 3, 75, 5, 4, 1, 4};

        // Swapped words at the end, one misspelt: "fox" is typed where it
        // belongs, "brwon" typed before its neighbour is one transposition (a
        // half), and brwon (one swap of letters) a half spelling error. Every
        // typed word shows once, where it was typed.
        QTest::newRow("swap with a misspelling at the end")
            << QByteArray("the quick brown fox") << QByteArray("the brwon quick fox")
            << QStringList{"the|the|correct", "|brwon|addition_error", "quick|quick|correct",
                           "brown||omission_error", "fox|fox|correct"}
            << QStringList{"7 w=0.5 rows=[1,2,3] anchors=(-1,3,1) L1"}
            << Figures{0, 5, 0, 0, 2, 0, 0, 0, 19, 2.8, 73.68, 4, 2, 2, 4};

        // The same swap one word before the end of a longer passage: one
        // transposition, the last word on its own row.
        QTest::newRow("swap one word before the end")
            << QByteArray("the quick brown fox jumps over the lazy dog and the cat")
            << QByteArray("the quick brown fox jumps over the lazy dog the and cat")
            << QStringList{"the|the|correct",
                           "quick|quick|correct",
                           "brown|brown|correct",
                           "fox|fox|correct",
                           "jumps|jumps|correct",
                           "over|over|correct",
                           "the|the|correct",
                           "lazy|lazy|correct",
                           "dog|dog|correct",
                           "and|the|substitution_error",
                           "the|and|substitution_error",
                           "cat|cat|correct"}
            << QStringList{"7 w=0.5 rows=[9,10] anchors=(-1,-1,-1) L1"}
            << Figures{0, 2.5, 0, 0, 1, 0, 0, 0, 55, 10.5, 95.45, 12, 11, 1, 11};

        // A missing space is a half spacing error, not an alignment shift.
        QTest::newRow("missing space")
            << QByteArray("I went to day with him") << QByteArray("I went today with him")
            << QStringList{"I|I|correct", "went|went|correct", "to day|today|spacing_error",
                           "with|with|correct", "him|him|correct"}
            << QStringList() << Figures{0, 2.5, 1, 0, 0, 0, 0, 0, 21, 3.7, 88.1, 5, 4, 1, 4};

        // Devanagari, 137 bytes: श/स and ष/स differ in one byte (spelling);
        // है for हैं lacks the three bytes of the anusvara, an unfinished
        // last word (type 9) whose pair is a substitution: one full error.
        QTest::newRow("hindi")
            << QByteArray("भारत एक विशाल देश है और यहाँ अनेक भाषाएँ बोली जाती हैं")
            << QByteArray("भारत एक विशाल देस है और यहाँ अनेक भासाएँ बोली जाती है")
            << QStringList{"भारत|भारत|correct",    "एक|एक|correct",     "विशाल|विशाल|correct",
                           "देश|देस|spelling_error", "है|है|correct",       "और|और|correct",
                           "यहाँ|यहाँ|correct",      "अनेक|अनेक|correct",   "भाषाएँ|भासाएँ|spelling_error",
                           "बोली|बोली|correct",    "जाती|जाती|correct", "हैं|है|substitution_error"}
            << QStringList{"9 w=0.5 rows=[11] anchors=(-1,-1,-1) tail L4"}
            << Figures{5, 5, 0, 0, 2, 1, 0, 0, 137, 25.4, 92.7, 12, 9, 3, 11};
    }

    void scenario()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, groups);
        QFETCH(Figures, figures);

        const TypingEvaluationResult result = TypingEngineUI::evaluate(
            reference.toStdString(), typed.toStdString(), 1.0, EvaluationLanguage::English);
        QCOMPARE(finalRows(result), rows);
        QCOMPARE(interpreterGroups(reference.toStdString(), typed.toStdString()), groups);
        QCOMPARE(result.metrics.size(), 49);
        QCOMPARE(figures.size(), int(sizeof(kFigureKeys) / sizeof(kFigureKeys[0])));
        for (int i = 0; i < figures.size(); ++i)
            QVERIFY2(qFuzzyCompare(1.0 + result.metrics.value(QLatin1String(kFigureKeys[i])).toDouble(),
                                   1.0 + figures[i]),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(kFigureKeys[i])
                                    .arg(result.metrics.value(QLatin1String(kFigureKeys[i])).toDouble())
                                    .arg(figures[i])));
        QCOMPARE(result.canonical_last_typed_row, int(figures.last()));
    }
};

QTEST_APPLESS_MAIN(TestEvaluateScenarios)
#include "tst_evaluate_scenarios.moc"
