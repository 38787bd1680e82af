#pragma once

// Whether a document's lines break only between words, for the tests of every
// place that shows Hindi: Kruti Dev stands letters on ASCII punctuation, where
// Qt's own line breaker would split a word.

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// A long Hindi paragraph in Kruti Dev whose words hold the punctuation that
// stands for letters ("/" dha, "[" kha, ";" ya, "'" sha, "{" ksha, "=" tra,
// "}" ...), so that a narrow line meets one inside a word wherever it ends.
inline QString kruti_dev_test_paragraph()
{
    const QStringList words = {
        "vius",    "vf/kdkjksa", "ds",     "fy,",    "lHkh",  "ukxfjdksa", "dks",    "U;k;",    "dh",
        "ekax",    "djuh",       "pkfg,",  "vkSj",   "/keZ",  "ds",        "uke",    "ij",      "Hksn&Hkko",
        "ugha",    "gksuk",      "pkfg,A", "ijh{kk", "esa",   "'kCn",      "izfr",   "feuV",    "=qfV;ksa",
        "dh",      "x.kuk",      "gksrh",  "gS",     "vkSj",  "lq[k",      "nq[k",   "nksuksa", "thou",
        "ds",      "vax",        "gSaA",   "jkT;",   "ljdkj", "us",        "f'k{kk", "LokLF;",  "vkSj",
        "jkstxkj", "ds",         "{ks=",   "esa",    "ubZ",   ";kstuk,a",  "'kq:",   "dha}",    "ftuls",
    };
    QStringList text;
    for (int round = 0; round < 4; ++round)
        text << words;
    return text.join(QLatin1Char(' '));
}

// The lines of the document that start inside a word, each as "<end of the
// line before>|<start of the line>"; empty when every line starts a word. A
// line may break inside a word only when the line before holds no white space
// (one word wider than the line).
inline QStringList lines_starting_inside_words(const QTextDocument *document)
{
    document->size(); // Qt's own layout lays a long document out lazily
    QStringList broken;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout *layout = block.layout();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const QTextLine before = layout->lineAt(i - 1);
            const int start = layout->lineAt(i).textStart();
            if (start <= 0 || start >= text.size() || text.at(start - 1).isSpace() ||
                text.at(start).isSpace())
                continue;
            const QString beforeText = text.mid(before.textStart(), start - before.textStart());
            if (!beforeText.contains(QLatin1Char(' ')))
                continue;
            broken << beforeText.right(12) + QLatin1Char('|') + text.mid(start, 12);
        }
    }
    return broken;
}

// The number of lines the document is laid out in.
inline int document_line_count(const QTextDocument *document)
{
    document->size();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}
