// Every word of the shipped passages joined by hyphens, typed as its parts
// with more than one mistake in them, is one word: the half of its joins
// once and each mistake what it costs in a word of its own, never a full
// mistake per typed part. One data row per passage.
#include "scoring_truth/shipped_passages.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

// The parts of a passage word joined by hyphens ("-", Kruti Dev's "&"), none
// of them empty or holding a digit (a number's slip is no letter's); empty
// for any other word.
QStringList compound_parts(const std::string &word)
{
    const QString text = QString::fromStdString(word);
    for (const QChar hyphen : {QLatin1Char('-'), QLatin1Char('&')}) {
        const QStringList parts = text.split(hyphen);
        if (parts.size() < 2)
            continue;
        for (const QString &part : parts) {
            if (part.isEmpty() || std::any_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
                return {};
        }
        return parts;
    }
    return {};
}

struct Shape
{
    QString name;
    QStringList typed;
    FairCharge charge;
};

// The compound typed as its parts with two of them slipped (a key typed
// twice: three halves with the joins'), one typed twice or, of three parts
// or more, one left out (a full and the half).
std::vector<Shape> shapes_of(const QStringList &parts)
{
    std::vector<Shape> shapes;
    const auto doubled = [&](int k) { return QString::fromStdString(doubled_letter(parts[k].toStdString())); };
    for (int k = 0; k < parts.size(); ++k) {
        for (int l = k + 1; l < parts.size(); ++l) {
            QStringList slipped = parts;
            slipped[k] = doubled(k);
            slipped[l] = doubled(l);
            if (!slipped[k].isEmpty() && !slipped[l].isEmpty())
                shapes.push_back({QStringLiteral("parts %1 and %2 slipped").arg(k).arg(l), slipped, {0, 3}});
        }
        QStringList twice = parts;
        twice.insert(k, parts[k]);
        shapes.push_back({QStringLiteral("part %1 typed twice").arg(k), twice, {1, 1}});
        if (parts.size() > 2) {
            QStringList leftOut = parts;
            leftOut.removeAt(k);
            shapes.push_back({QStringLiteral("part %1 left out").arg(k), leftOut, {1, 1}});
        }
    }
    return shapes;
}

} // namespace

class TestCompoundsInPassages : public QObject
{
    Q_OBJECT

    ShippedPassageSweep m_sweep;

private slots:
    void initTestCase() { QVERIFY2(m_sweep.load(), qPrintable(m_sweep.error)); }

    // Each shape typed as the last typed words, and with the three passage
    // words after the compound typed after it.
    void compoundMistakes_data() { m_sweep.add_passage_rows(); }
    void compoundMistakes()
    {
        const ShippedPassage &passage = m_sweep.row_passage();
        const std::vector<std::string> &words = passage.words;
        const std::string reference = typing_join_words_utf8(words, 0, words.size());
        int tried = 0;
        QStringList failures;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const QStringList parts = compound_parts(words[i]);
            if (parts.isEmpty())
                continue;
            for (const Shape &shape : shapes_of(parts)) {
                for (const std::size_t after : {std::size_t(0), std::size_t(3)}) {
                    std::vector<std::string> typed(words.begin(), words.begin() + static_cast<long>(i));
                    for (const QString &part : shape.typed)
                        typed.push_back(part.toStdString());
                    typed.insert(typed.end(), words.begin() + static_cast<long>(i + 1),
                                 words.begin() + static_cast<long>(std::min(words.size(), i + 1 + after)));
                    ++tried;
                    const FairReading reading = fair_reading(
                        reference, typing_join_words_utf8(typed, 0, typed.size()), passage.language);
                    if (reading.charge != shape.charge || reading.shown != reading.charge)
                        failures << QStringLiteral("%1: %2 (word %3) %4, %5 words after: %6/%7, shown %8/%9 (%10)")
                                        .arg(passage.id, QString::fromStdString(words[i]))
                                        .arg(i)
                                        .arg(shape.name)
                                        .arg(after)
                                        .arg(reading.charge.full)
                                        .arg(reading.charge.half)
                                        .arg(reading.shown.full)
                                        .arg(reading.shown.half)
                                        .arg(reading.mistakes.join(QLatin1String(", ")));
                }
            }
        }
        qInfo("%d compound shapes, %d wrong", tried, static_cast<int>(failures.size()));
        print_sweep_failures(failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 8).join(QLatin1String("\n"))));
    }
};

QTEST_GUILESS_MAIN(TestCompoundsInPassages)
#include "tst_compounds_in_passages.moc"
