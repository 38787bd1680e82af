#pragma once

#include "app/result_method_views.h"

#include <QSize>
#include <QString>

// The rich text of the calculation guides: each walks the student through
// his own figures of one method.

QString method1_calculation_guide_html(const Method1ResultView &view, double minutes);
QString method2_calculation_guide_html(const Method2ResultView &view, bool hindi);
QString method3_calculation_guide_html(const Method3ResultView &view);
QString method4_calculation_guide_html(const Method4ResultView &view, double minutes);
QString method5_calculation_guide_html(double typedCharacters, double grossWpm, double mistakes,
                                       double netWpm, double marks, const QString &status);

// The time a method-4 guide shows: the passed minutes (never below 0.01)
// when they give the view's net strokes per hour, else worked back from the
// net strokes and the net strokes per hour when both are above 0, so that no
// zero DPH is divided by.
double method4_guide_minutes(const Method4ResultView &view, double minutes);

struct CalculationGuideFrame
{
    QString windowTitle;
    QSize size;
};
// Window title and size of the guide of method 1 to 5.
CalculationGuideFrame calculation_guide_frame(int method);
