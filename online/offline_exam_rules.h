#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The rules of one exam in one language, as the exam details page shows them
// in two bullet columns. The override texts, when either is set, stand for
// both columns; otherwise the two templates are filled.
struct TypingRulesConfig
{
    QString leadLine;
    QString time;
    QString requiredKeystrokes;
    QString requiredWords;
    QString qualifyingSpeed;
    QString errorTolerance;
    QString columnOneText;
    QString columnTwoText;
};

struct OfflineExamConfig
{
    TypingRulesConfig english;
    TypingRulesConfig hindi;
};

// The built-in rules of an exam title (whole title, any case); every other
// title, the empty one included, gets the default rules.
OfflineExamConfig offlineExamConfigFor(const QString &title);
OfflineExamConfig defaultOfflineExamConfig();

QString rulesColumnOneText(const TypingRulesConfig &config);
QString rulesColumnTwoText(const TypingRulesConfig &config);

// A rules column: a frame whose direct child labels carry the property
// "rulesContentRole" ("heading", "column_one", "column_two").
QFrame *makeRulesColumn(QWidget *parent, const QString &objectName, const QString &heading,
                        const QString &columnOne, const QString &columnTwo);
QLabel *makeBulletLabel(const QString &text, QWidget *parent);
void applyRulesColumnContent(QFrame *frame, const QString &heading, const TypingRulesConfig &config);
