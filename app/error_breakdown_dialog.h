#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class QDialog;
class QWidget;

// The "Detailed Error Breakdown & Rules" dialog: the student's mistakes, the
// exams' penalty rules and, for English, the count of each kind of mistake.
QDialog *create_error_breakdown_dialog(QWidget *parent, const QHash<QString, QVariant> &result, bool hindi,
                                       const QString &mistakesTable, const QList<QVariant> &rows,
                                       const QString &englishFontFamily);
// Builds, sizes and runs the dialog modally; returns when it closes.
void show_error_breakdown_dialog(QWidget *parent, const QHash<QString, QVariant> &result, bool hindi,
                                 const QString &mistakesTable, const QList<QVariant> &rows,
                                 const QString &englishFontFamily);
