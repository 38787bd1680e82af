#include "learning/kruti_keyings.h"

#include "engine/text/evaluation_language.h"
#include "engine/text/kruti_dev_reading.h"
#include "engine/text/kruti_dev_writing.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <string_view>
#include <vector>

namespace {

// Enough for the longest words of a passage; a word with more keyings keeps
// the first ones found, its own first.
constexpr int kMaxKeyings = 256;
constexpr int kMaxSteps = 20000;

class KeyingIndex
{
public:
    KeyingIndex()
    {
        // Groups of keyings of one letter or cluster, generated from
        // resources/fonts/kruti_dev_encoding.tsv at build time.
        const std::vector<std::vector<std::u32string_view>> groups = {
#include "kruti_keyings_table.inc"
        };
        for (const auto &group : groups) {
            QStringList keyings;
            for (const std::u32string_view keying : group) {
                const QString text = QString::fromUcs4(keying.data(), int(keying.size()));
                keyings << text;
                m_groupOf.insert(text, m_groups.size());
                m_longest = qMax(m_longest, int(text.size()));
            }
            m_groups << keyings;
        }
    }

    // Every way to key word by putting, for each piece of it that a group
    // holds, another keying of that group in its place.
    QStringList spellings(const QString &word) const
    {
        Walk walk{word, {}, {}, {}, kMaxSteps};
        step(walk, 0);
        return walk.found;
    }

private:
    struct Walk
    {
        const QString &word;
        QString prefix;
        QStringList found;
        QSet<QString> seen;
        int stepsLeft;
    };

    void step(Walk &walk, int at) const
    {
        if (walk.found.size() >= kMaxKeyings || --walk.stepsLeft < 0)
            return;
        if (at == walk.word.size()) {
            if (!walk.seen.contains(walk.prefix)) {
                walk.seen.insert(walk.prefix);
                walk.found << walk.prefix;
            }
            return;
        }
        // The word's own character first, so that the word itself comes first.
        walk.prefix += walk.word.at(at);
        step(walk, at + 1);
        walk.prefix.chop(1);
        for (int length = qMin(m_longest, int(walk.word.size()) - at); length > 0; --length) {
            const QString piece = walk.word.mid(at, length);
            const int group = m_groupOf.value(piece, -1);
            if (group < 0)
                continue;
            for (const QString &other : m_groups.at(group)) {
                if (other == piece)
                    continue;
                walk.prefix += other;
                step(walk, at + length);
                walk.prefix.chop(other.size());
            }
        }
    }

    QVector<QStringList> m_groups;
    QHash<QString, int> m_groupOf;
    int m_longest = 1;
};

std::string reading(const QString &kruti)
{
    return engine_text::read_kruti_dev(kruti.toStdString());
}

} // namespace

QStringList kruti_word_keyings(const QString &word)
{
    static const KeyingIndex index;
    const std::string devanagari = reading(word);
    QStringList keyings;
    for (const QString &spelling : index.spellings(word)) {
        // A piece keyed otherwise can move the short i or the reph to another
        // letter; only what still reads as the word counts.
        if (spelling == word || reading(spelling) == devanagari)
            keyings << spelling;
    }
    return keyings;
}

QString kruti_keying_continuing(const QString &word, const QString &typed)
{
    if (word.startsWith(typed))
        return word;
    for (const QString &keying : kruti_word_keyings(word)) {
        if (keying.startsWith(typed))
            return keying;
    }
    return {};
}

QStringList kruti_drill_words(const QStringList &words)
{
    QStringList drilled;
    for (const QString &word : words) {
        const std::string text = word.toStdString();
        const std::optional<std::string> keys = is_kruti_dev_word(text, EvaluationLanguage::Hindi)
                                                    ? std::nullopt
                                                    : engine_text::write_kruti_dev(text);
        drilled << (keys ? QString::fromStdString(*keys) : word);
    }
    return drilled;
}
