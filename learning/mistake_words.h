#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The words a student got wrong in one test, handed from the result
// dashboard to the practice drills.
struct MistakeWords
{
    QStringList words; // trimmed, non-empty, no exact repeats, in first-seen order
    // "hindi" when the words are Kruti Dev text, which only a Kruti Dev font
    // shows as Devanagari; anything else is drawn in the monospace face.
    QString language;
};

// The drill style chosen for a practice session.
enum DrillMode { LineByLine = 0, WordByWord = 1 };

// The reference words of the mistaken rows, in row order, without exact
// repeats (case-sensitive). Correct, omitted and unreached rows give none;
// rows the engine's readers cannot take apart are skipped.
MistakeWords mistakeWordsFromRows(const QList<QVariant> &rows);
