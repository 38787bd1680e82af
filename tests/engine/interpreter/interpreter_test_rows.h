/*
 * Builds alignment rows from plain words and turns rows and groups back into short strings, so
 * that a test can state its input in one line and compare its result as text. The four labelled
 * builders go through R, which sets the three fields of a row: passage word, typed word and label.
 */
#pragma once

// Small builders shared by the interpreter tests.

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cstdint>
#include <string>
#include <unordered_set>

inline AlignmentRow R(const std::string &reference, const std::string &typed, const std::string &etype)
{
    return AlignmentRow(reference, typed, etype);
}

inline AlignmentRow ok(const std::string &word)
{
    return R(word, word, "correct");
}

inline AlignmentRow omit(const std::string &word)
{
    return R(word, "", "omission_error");
}

inline AlignmentRow add(const std::string &word)
{
    return R("", word, "addition_error");
}

// Has the same empty typed side as an omission; the label alone tells the two apart.
inline AlignmentRow unreached(const std::string &word)
{
    return R(word, "", "unreached");
}

// No rows owned by earlier groups, and no groups: the Level-2B stages' inputs
// when only the rows matter.
inline const std::unordered_set<std::int32_t> kNoOwned;
inline const LogicalMistakeGroups kNoGroups;

// "type w=weight rows=[..] anchors=(a1,a2,a3) tail level" for readable comparisons.
inline QString describeGroup(const LogicalMistakeGroup &g)
{
    QStringList rows;
    for (const auto r : g.rows)
        rows << QString::number(r);
    // The tail text brings its own leading space, so a group that is not at the tail reads
    // "anchors=(-1,-1,-1) L0".
    return QStringLiteral("%1 w=%2 rows=[%3] anchors=(%4,%5,%6)%7 L%8")
        .arg(g.type)
        .arg(g.weight)
        .arg(rows.join(','))
        .arg(g.anchor1)
        .arg(g.anchor2)
        .arg(g.anchor3)
        .arg(g.tail ? QStringLiteral(" tail") : QString())
        .arg(g.level);
}

inline QStringList describeGroups(const LogicalMistakeGroups &groups)
{
    QStringList out;
    for (const auto &g : groups)
        out << describeGroup(g);
    return out;
}

inline QString describeRow(const AlignmentRow &row)
{
    // One arg call fills all three places at once, so a percent sign inside a word is not taken
    // for a place marker.
    return QStringLiteral("%1|%2|%3")
        .arg(QString::fromStdString(std::get<0>(row)), QString::fromStdString(std::get<1>(row)),
             QString::fromStdString(std::get<2>(row)));
}

inline QStringList describeRows(const AlignmentRows &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << describeRow(row);
    return out;
}

// Lets a test data column hold a whole list of rows.
Q_DECLARE_METATYPE(AlignmentRows)
