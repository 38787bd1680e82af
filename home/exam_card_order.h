#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One exam card of the home screen's Typing Tests page.
struct ExamCardSpec
{
    QString title;                 // shown on the card; key of play counts and pins
    QString subtitle;              // line under the title
    QString badge;                 // "live", "locked", or "new"/empty outside the grid
    QString icon;                  // picture file name, looked up in the icons folders
    QString targetResultMethodTab; // result-method tab of the exam; empty when locked

    bool locked() const { return badge == QLatin1String("locked"); }
};

// The twelve exam cards in default order (the order's tie-break).
QVector<ExamCardSpec> defaultExamCards();

// Display order: the pinned titles in pin order (titles that are no default
// card skipped), then the available cards by play count, most played first
// and ties by default position, then the locked cards in default order.
QVector<ExamCardSpec> orderExamCards(const QVector<ExamCardSpec> &defaults, const QStringList &pinnedTitles,
                                     const std::function<int(const QString &)> &playCount);

// The pinned titles that a pin file holds: a JSON array of strings in pin
// order; only exact default titles are kept, each once. Anything else (not
// JSON, not an array, other elements) gives no pins.
QStringList parsePinnedExamTitles(const QByteArray &json, const QVector<ExamCardSpec> &defaults);

// The pin file's JSON: an indented array of the titles in order.
QByteArray serializePinnedExamTitles(const QStringList &titles);

// Where the pins live. A portable copy keeps them beside the program; an
// installed copy, which cannot write its own folder, in its per-user data
// folder. The program folder's file is then only the first start's source.
QString pinnedExamsStorePath();
QString pinnedExamsProgramFolderPath();
