#pragma once

#include "app/main_window.h"

#include <QBoxLayout>
#include <QByteArray>
#include <QMargins>
#include <QSplitter>

// Reaches the main window's inner state where no widget shows it, and its
// way into the online live tests, which only the home screen's service check
// and the result dashboard take (MainWindow befriends this class).
class MainWindowTestAccess
{
public:
    static QString exerciseText(const MainWindow &w) { return w.current_exercise_text; }
    static void setExerciseId(MainWindow &w, const QString &id) { w.current_exercise_id = id; }
    static QString userExercisesRoot(const MainWindow &w) { return w.user_exercises_root(); }
    static int generation(const MainWindow &w) { return w.typing_ui_generation; }
    static void setRemaining(MainWindow &w, int seconds) { w.remaining_seconds = seconds; }
    static void setOnlineModule(MainWindow &w, bool on) { w.online_live_module_active = on; }
    static void savePreferences(MainWindow &w) { w.save_typing_ui_preferences(); }
    static void enterOnlineModule(MainWindow &w) { w.enter_online_live_test_module(); }
    static QMargins rootMargins(const MainWindow &w) { return w.root_layout->contentsMargins(); }
    static int rootSpacing(const MainWindow &w) { return w.root_layout->spacing(); }
    static QByteArray splitterState(const MainWindow &w) { return w.main_work_splitter->saveState(); }
    // Loads the exercises again from another folder and shows what it gives.
    static void loadExercisesFrom(MainWindow &w, const QString &folder)
    {
        w.exercise_catalog.load(folder, QString());
        w.refresh_exercise_selector();
        w.display_current_exercise();
    }
};
