// The student's own exercises: the Add Exercise dialog and what follows it.
#include "app/main_window.h"

#include "app/add_exercise_dialog.h"

#include <QComboBox>
#include <QMessageBox>

// Carries one exercise from the modal dialog through the catalog into the student's own folder,
// then makes it the selected exercise and has it loaded into the panes. A failed save returns
// before the session language or the selection is touched. The language is switched ahead of the
// selector refill, because the list is drawn up for one language at a time.
void MainWindow::open_add_exercise_dialog()
{
    AddExerciseDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AddExerciseDialog::Payload payload = dialog.get_exercise_payload();
    const QString language = QString::fromUtf8(payload.language);
    ensure_exercise_catalog_loaded();
    const std::optional<QString> id = exercise_catalog.appendUserExercise(
        user_exercises_root(), language, QString::fromUtf8(payload.name), QString::fromUtf8(payload.content));
    if (!id) {
        QMessageBox::critical(this, QStringLiteral("Save Failed"),
                              exercise_catalog.lastError.isEmpty()
                                  ? QStringLiteral("Could not save exercise.")
                                  : exercise_catalog.lastError);
        return;
    }
    session_language = language.trimmed().toLower();
    update_alt_keys_panel_visibility();
    current_exercise_id = *id;
    current_exercise_index = 0;
    // The new entry's row is looked up by id rather than assumed to be last.
    // refresh_exercise_selector() takes the row from this index and then the id from that row.
    const QList<ExerciseMeta> entries = exercise_catalog.entriesForLanguage(session_language);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == *id) {
            current_exercise_index = i;
            break;
        }
    }
    refresh_exercise_selector();
    if (exercise_selector && current_exercise_index < exercise_selector->count()) {
        // Held back so that the row change does not ask for a load of its own; the one load comes
        // from display_current_exercise() below.
        const bool blocked = exercise_selector->blockSignals(true);
        exercise_selector->setCurrentIndex(current_exercise_index);
        exercise_selector->blockSignals(blocked);
    }
    display_current_exercise();
    QMessageBox::information(this, QStringLiteral("Saved"), QStringLiteral("Exercise added successfully."));
}
