#pragma once

#include "learning/strict_learning_exercise.h"
#include "learning/strict_learning_panel.h"

#include <QVector>

// The built-in lessons of a language, in list order: 14 English lessons, or
// 19 Hindi lessons for any other value.
QVector<StrictLearningExercise> strictLearningExercises(StrictLearningPanel::Language language);
