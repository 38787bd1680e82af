// The rows show the charge: over seeded random transcripts of the sweep
// passages (English and Kruti Dev Hindi, light and heavy slips, whole and
// stopped early), the rows the result sheets count add up to the full and
// half mistakes the evaluation charged, on the fair and the plain path, and
// the mistakes method 3 counts are the rows charged.
#include "engine/text/typing_token_utils.h"

#include "scoring_truth/shown_charge.h"
#include "tools/scoring_cases/sweep_passages.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

namespace {

// The code points of a word, each as its UTF-8 bytes, so that a slip never
// cuts a Kruti Dev glyph or a Devanagari letter in two.
std::vector<std::string> code_points(const std::string &word)
{
    std::vector<std::string> points;
    for (std::size_t i = 0; i < word.size();) {
        const auto lead = static_cast<unsigned char>(word[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        points.push_back(word.substr(i, length));
        i += length;
    }
    return points;
}

std::string joined(const std::vector<std::string> &pieces, const char *separator)
{
    std::string text;
    for (const std::string &piece : pieces) {
        if (!text.empty() && *separator != '\0')
            text += separator;
        text += piece;
    }
    return text;
}

class Typist
{
public:
    Typist(std::uint32_t seed, double slipRate) : m_random(seed), m_slipRate(slipRate) {}

    // The passage typed with slips at the rate, stopped after a random word
    // in every other transcript.
    std::string type(const std::vector<std::string> &words, bool english, bool stopEarly)
    {
        std::vector<std::string> typed;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (chance() >= m_slipRate) {
                typed.push_back(words[i]);
                continue;
            }
            const bool hasNext = i + 1 < words.size();
            switch (below(12)) {
            case 0: // left out
                break;
            case 1: // a word of the passage added after it
                typed.push_back(words[i]);
                typed.push_back(words[below(words.size())]);
                break;
            case 2: // typed twice
                typed.push_back(words[i]);
                typed.push_back(words[i]);
                break;
            case 3: // another word of the passage in its place
                typed.push_back(words[below(words.size())]);
                break;
            case 10: // swapped with the next word
                if (hasNext) {
                    typed.push_back(words[i + 1]);
                    typed.push_back(words[i]);
                    ++i;
                } else {
                    typed.push_back(words[i]);
                }
                break;
            case 11: // joined with the next word
                if (hasNext) {
                    typed.push_back(words[i] + words[i + 1]);
                    ++i;
                } else {
                    typed.push_back(words[i]);
                }
                break;
            default:
                letter_slip(words[i], english, &typed);
            }
        }
        if (stopEarly && typed.size() > 6)
            typed.resize(5 + below(typed.size() - 5));
        return joined(typed, " ");
    }

private:
    double chance() { return static_cast<double>(m_random()) / 4294967296.0; }
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(m_random() % count); }

    // A slip inside the word: a letter dropped, two swapped or doubled, the
    // word split, its capital slipped or its closing mark left out.
    void letter_slip(const std::string &word, bool english, std::vector<std::string> *typed)
    {
        std::vector<std::string> points = code_points(word);
        if (points.size() < 4) {
            points.push_back(points.back());
            typed->push_back(joined(points, ""));
            return;
        }
        const std::size_t at = 1 + below(points.size() - 2);
        switch (below(6)) {
        case 0:
            points.erase(points.begin() + static_cast<long>(at));
            break;
        case 1:
            std::swap(points[at], points[at + 1]);
            break;
        case 2: {
            const std::vector<std::string> head(points.begin(), points.begin() + static_cast<long>(at));
            const std::vector<std::string> tail(points.begin() + static_cast<long>(at), points.end());
            typed->push_back(joined(head, ""));
            typed->push_back(joined(tail, ""));
            return;
        }
        case 3:
            if (english && points[0][0] >= 'a' && points[0][0] <= 'z') {
                points[0][0] = static_cast<char>(points[0][0] - 'a' + 'A');
                break;
            }
            points.insert(points.begin() + static_cast<long>(at), points[at]);
            break;
        case 4:
            if (english && (points.back() == "," || points.back() == ".")) {
                points.pop_back();
                break;
            }
            points.insert(points.begin() + static_cast<long>(at), points[at]);
            break;
        default:
            points.insert(points.begin() + static_cast<long>(at), points[at]);
        }
        typed->push_back(joined(points, ""));
    }

    std::mt19937 m_random;
    double m_slipRate;
};

} // namespace

class TestRowsShowTheCharge : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { qunsetenv("KL_FAIR_SCORING"); }

    void randomTranscripts_data()
    {
        QTest::addColumn<double>("slipRate");
        QTest::addColumn<uint>("seed");
        QTest::newRow("light slips, 8 %") << 0.08 << 43u;
        QTest::newRow("heavy slips, 24 %") << 0.24 << 4343u;
    }

    void randomTranscripts()
    {
        QFETCH(double, slipRate);
        QFETCH(uint, seed);
        Typist typist(seed, slipRate);
        const int transcripts = 200;
        QStringList failures;
        int disagree[2] = {};
        for (int t = 0; t < transcripts; ++t) {
            const SweepPassage &passage = kSweepPassages[t % std::size(kSweepPassages)];
            const std::vector<std::string> words = typing_words_split_utf8(passage.text);
            const std::string reference = joined(words, " ");
            const std::string typed = typist.type(words, passage.english, t % 2 == 1);
            const EvaluationLanguage language =
                passage.english ? EvaluationLanguage::English : EvaluationLanguage::Hindi;
            for (const bool fair : {true, false}) {
                qputenv("KL_FAIR_SCORING", fair ? "on" : "off");
                const TypingEvaluationResult result =
                    TypingEngineUI::evaluate(reference, typed, 2.0, language);
                const MistakeCount charged = charged_mistakes(result);
                const MistakeCount shown = shown_mistakes(result, typed);
                const int method3 =
                    qRound(result.metrics.value(QStringLiteral("method3_total_mistakes")).toDouble());
                const bool methodAgrees = !fair || method3 == shown.full + shown.half;
                if (shown == charged && methodAgrees)
                    continue;
                ++disagree[fair ? 0 : 1];
                failures << QStringLiteral("%1 path, transcript %2: charged %3 full %4 half, rows show %5 "
                                           "full %6 half, method 3 counts %7: %8")
                                .arg(fair ? "fair" : "plain")
                                .arg(t)
                                .arg(charged.full)
                                .arg(charged.half)
                                .arg(shown.full)
                                .arg(shown.half)
                                .arg(method3)
                                .arg(QString::fromStdString(typed));
            }
        }
        qInfo(
            "%d transcripts: the rows disagree with the charge in %d on the fair path, %d on the plain path",
            transcripts, disagree[0], disagree[1]);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 4).join(QLatin1String("\n"))));
    }
};

QTEST_GUILESS_MAIN(TestRowsShowTheCharge)
#include "tst_rows_show_the_charge.moc"
