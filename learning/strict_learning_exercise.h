#pragma once

#include <QString>

// One built-in lesson of the strict learning mode.
struct StrictLearningExercise
{
    QString name;
    QString text;
};
