#pragma once

#include "app/result_method_views.h"

class QDialog;
class QWidget;

// The modal guides behind each sheet's "Check Calculation" button; each
// returns when the student closes it.
void show_method1_calculation_guide(QWidget *parent, const Method1ResultView &view, double minutes);
void show_method2_calculation_guide(QWidget *parent, const Method2ResultView &view, bool hindi);
void show_method3_calculation_guide(QWidget *parent, const Method3ResultView &view);
void show_method4_calculation_guide(QWidget *parent, const Method4ResultView &view, double minutes);
void show_method5_calculation_guide(QWidget *parent, double typedCharacters, double grossWpm, double mistakes,
                                    double netWpm, double marks, const QString &status);

// The guide dialog of a method with its HTML, not yet run (for the callers
// above and for tests).
QDialog *create_calculation_guide_dialog(QWidget *parent, int method, const QString &html);

// Sizes and centres a guide as the callers above open it: the method's size,
// taller where its text needs it, at most the screen less 32 pixels (where
// the text scrolls).
void resize_and_center_calculation_guide(QDialog *dialog, int method, QWidget *anchor);
