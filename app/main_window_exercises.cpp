// Which exercise the typing page shows, and loading it into the panes.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "engine/text/evaluation_text.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/keyloom_paths_win32.h"
#include "foundation/typing_ui_preferences.h"
#include "foundation/ui/pill_toggle_switch.h"
#include "home/startup_dialog_gate.h"
#include "learning/kruti_alt_code_helpers.h"
#include "online/exam_details_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Writes nothing unless the environment variable is set; its value is not looked at. A line reads,
// for example, "[EXERCISE_LOAD_PERF] stage=loadContent elapsed_ms=12 id=abc", and the last part is
// left off when detail is empty.
void log_exercise_load_perf(const char *stage, qint64 elapsedMs, const QString &detail)
{
    if (!qEnvironmentVariableIsSet("KL_EXERCISE_LOAD_PERF"))
        return;
    const QString line = detail.isEmpty() ? QStringLiteral("[EXERCISE_LOAD_PERF] stage=%1 elapsed_ms=%2")
                                                .arg(QString::fromUtf8(stage))
                                                .arg(elapsedMs)
                                          : QStringLiteral("[EXERCISE_LOAD_PERF] stage=%1 elapsed_ms=%2 %3")
                                                .arg(QString::fromUtf8(stage))
                                                .arg(elapsedMs)
                                                .arg(detail);
    qInfo().noquote() << line;
}

} // namespace

QString MainWindow::bundled_exercises_root() const
{
    return resource_path(QStringLiteral("exercises"));
}

QString MainWindow::user_exercises_root() const
{
    // An installed copy cannot write beside the program, and an update would
    // overwrite what lies there: its student's exercises live in the per-user
    // data folder. A portable copy keeps them beside the program.
    if (keyloom_is_portable_deployment())
        return resource_path(QStringLiteral("user_exercises"));
    const std::wstring dir = KeyloomLocalDataFileWin32(L"user_exercises");
    // With no per-user folder to be had, the folder beside the program is used after all, so the
    // caller still gets a path.
    if (dir.empty())
        return resource_path(QStringLiteral("user_exercises"));
    return QString::fromStdString(KeyloomWideToUtf8Win32(dir));
}

bool MainWindow::ensure_exercise_catalog_loaded()
{
    // A catalog already loaded is not read again, which makes this cheap to call ahead of any use.
    // While it is not loaded, each call tries again and reports its own failure.
    if (exercise_catalog.loaded)
        return true;
    if (exercise_catalog.load(bundled_exercises_root(), user_exercises_root())) {
        // The student's own exercises are there but cannot be listed: not the
        // same as having none. Said once the main window has taken over.
        if (!exercise_catalog.userListError.isEmpty()) {
            // Built now and captured by value, because the box may open much later, when
            // userListError may hold something else.
            const QString text =
                QStringLiteral(
                    "Your own exercises could not be read, so they are not listed.\n\n%1\n\nNothing "
                    "was changed: they are listed again once the list can be read.")
                    .arg(exercise_catalog.userListError);
            showWhenStartupAllows(
                this, [this, text] { QMessageBox::warning(this, QStringLiteral("Your Exercises"), text); });
        }
        return true;
    }
    // Said in plain words, what is wrong and what to do; the catalog's own
    // text names the file.
    const QString text =
        QStringLiteral("Keyloom could not load its exercises, so there is nothing to type.\n\nThe folder "
                       "\"exercises\" beside the program is missing or damaged:\n%1\n\nReinstall Keyloom, or "
                       "put its \"exercises\" folder back beside the program, then start Keyloom again.\n\n"
                       "Details: %2")
            .arg(QDir::toNativeSeparators(bundled_exercises_root()),
                 exercise_catalog.lastError.isEmpty() ? QStringLiteral("Could not load exercise catalog.")
                                                      : exercise_catalog.lastError);
    // At start-up the box waits for the splash to hand over, or it would
    // open hidden under it.
    showWhenStartupAllows(
        this, [this, text] { QMessageBox::critical(this, QStringLiteral("Exercise Catalog"), text); });
    // Returned at once, without waiting for the box, which may still be queued. The caller must
    // stop by the return value.
    return false;
}

void MainWindow::refresh_exercise_selector()
{
    if (!exercise_selector)
        return;
    // Clearing and refilling would otherwise emit index changes for rows that are only passing
    // through, and each could start a load and a save.
    const bool wasBlocked = exercise_selector->blockSignals(true);
    exercise_selector->clear();
    const QList<ExerciseMeta> entries = exercise_catalog.entriesForLanguage(session_language);
    for (const ExerciseMeta &meta : entries)
        exercise_selector->addItem(meta.title, meta.id);
    if (exercise_selector->count() > 0) {
        // Brings a stale index into the list: with 5 rows, 7 becomes 4 and -1 becomes 0.
        const int row = qMin(current_exercise_index, exercise_selector->count() - 1);
        exercise_selector->setCurrentIndex(qMax(0, row));
        // Read from the row really selected, so that after clamping the id names the exercise the
        // selector shows, not the one wanted before.
        current_exercise_id = exercise_selector->itemData(exercise_selector->currentIndex()).toString();
    } else {
        current_exercise_id.clear();
    }
    // Called by hand, since the blocked signals cannot bring on_exercise_changed() to do it.
    update_fullscreen_exercise_caption();
    exercise_selector->blockSignals(wasBlocked);
}

// Moves the selection without loading the passage or saving; that is left to the caller. An id the
// selector does not list leaves the row, index and id as they were.
void MainWindow::restore_exercise_selection_by_id(const QString &id)
{
    if (id.isEmpty() || !exercise_selector)
        return;
    for (int row = 0; row < exercise_selector->count(); ++row) {
        if (exercise_selector->itemData(row).toString() == id) {
            const bool wasBlocked = exercise_selector->blockSignals(true);
            exercise_selector->setCurrentIndex(row);
            exercise_selector->blockSignals(wasBlocked);
            current_exercise_index = row;
            current_exercise_id = id;
            return;
        }
    }
}

void MainWindow::on_exercise_changed(int index)
{
    // A combo box reports -1 when it loses its last row, and that is no exercise to load. Online,
    // the exercise comes from the service's item and not from this selector.
    if (online_live_module_active || index < 0)
        return;
    current_exercise_index = index;
    current_exercise_id = exercise_selector->itemData(index).toString();
    update_fullscreen_exercise_caption();
    // While settings are being put back, only the index, the id and the caption follow the row.
    // Loading here would reset the test, and saving would write preferences that are only half
    // applied.
    if (!suppress_preference_save) {
        unlisted_last_exercise_id.clear();
        display_current_exercise();
        save_typing_ui_preferences();
    }
}

void MainWindow::prev_exercise()
{
    if (online_live_module_active || !exercise_selector)
        return;
    // Signals stay open here, unlike in restore_exercise_selection_by_id(), so that the step
    // counts as a change of exercise. At row 0, or with no row selected, nothing happens.
    if (exercise_selector->currentIndex() >= 1)
        exercise_selector->setCurrentIndex(exercise_selector->currentIndex() - 1);
}

void MainWindow::next_exercise()
{
    if (online_live_module_active || !exercise_selector)
        return;
    // With 5 rows, row 4 stays put because 5 < 5 fails. An empty list is covered too: -1 + 1 is 0,
    // which is not below a count of 0.
    if (exercise_selector->currentIndex() + 1 < exercise_selector->count())
        exercise_selector->setCurrentIndex(exercise_selector->currentIndex() + 1);
}

void MainWindow::update_fullscreen_exercise_caption()
{
    if (!fullscreen_exercise_label)
        return;
    // The selected row's text comes first. The stored title serves when no row is selected, and a
    // fixed word when that is empty as well.
    const QString title = exercise_selector && exercise_selector->currentIndex() >= 0
                              ? exercise_selector->currentText()
                              : current_exercise_title;
    fullscreen_exercise_label->setText(title.isEmpty() ? QStringLiteral("Exercise") : title);
}

// Resets the attempt at once: time, backspace count, pause and typing pane. The passage itself is
// only scheduled, so the old one stays on show until the event loop runs the load. Set
// current_exercise_id and session_language before the call, as the load reads them when it runs.
void MainWindow::display_current_exercise()
{
    QElapsedTimer clock;
    clock.start();
    invalidate_typing_ui_generation();
    remaining_seconds = test_duration_seconds;
    if (timer_controller)
        timer_controller->reset();
    live_session.backspace_count = 0;
    test_paused = false;
    set_pause_button_ready(false);
    // A test paused on the last exercise leaves the pane read-only and grey.
    typing_pane->setReadOnly(false);
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    schedule_async_exercise_body_load();
    // Covers the reset alone. Reading the body and filling the pane are timed under their own
    // stages.
    log_exercise_load_perf("display_current_exercise", clock.elapsed(), QString());
}

void MainWindow::schedule_async_exercise_body_load()
{
    // Each request gets a new number and only the latest is carried out. Three quick steps might
    // queue 5, 6 and 7; when they run the counter stands at 7, so 5 and 6 return without reading a
    // file. The zero timer also lets the caller finish before the body is read, still on the GUI
    // thread.
    const quint64 generation = ++exercise_load_generation;
    QTimer::singleShot(0, this, [this, generation] { run_exercise_body_load(generation); });
}

void MainWindow::run_exercise_body_load(quint64 generation)
{
    if (generation != exercise_load_generation)
        return; // a newer request supersedes this one
    const QList<ExerciseMeta> entries = exercise_catalog.entriesForLanguage(session_language);
    // Nothing to load is not an error: an empty text with an empty error clears the passage
    // without opening a box, and the pane then says why it is empty.
    if (entries.isEmpty() || current_exercise_id.isEmpty()) {
        apply_async_exercise_load_result(QString(), QString());
        return;
    }
    std::optional<ExerciseMeta> meta = exercise_catalog.metaById(current_exercise_id);
    if (!meta) {
        // Online, an unknown id is reported and never replaced, or the student would type another
        // exercise than the one chosen for the live test. Offline, the first exercise of the
        // language takes its place.
        if (online_live_module_active) {
            apply_async_exercise_load_result(
                QString(),
                QStringLiteral("Online exercise is not available locally: %1").arg(current_exercise_id));
            return;
        }
        current_exercise_id = entries.first().id;
        meta = exercise_catalog.metaById(current_exercise_id);
        if (!meta) {
            apply_async_exercise_load_result(QString(), QString());
            return;
        }
    }
    // Set before the body is read. If reading fails, return_to_shown_exercise() puts back the
    // title of the passage on show where it can.
    current_exercise_title = meta->title;

    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> body = exercise_catalog.loadContent(meta->id);
    log_exercise_load_perf("loadContent", clock.elapsed(), QStringLiteral("id=%1").arg(meta->id));
    if (!body) {
        apply_async_exercise_load_result(QString(),
                                         exercise_catalog.lastError.isEmpty()
                                             ? QStringLiteral("Could not load the selected exercise.")
                                             : exercise_catalog.lastError);
        return;
    }

    // Every line break of the body is a word gap, as the engine reads a passage.
    QStringList words = typing_words_split(prepare_text_for_evaluation(
        *body, typing_text_policy_for_language(session_language), EvaluationTextRole::Passage));
    // Cuts by words and not by characters: with a limit of 500, a passage of 620 words keeps its
    // first 500 and one of 300 stays whole. The cut is made at load time, so a new limit shows at
    // the next load.
    if (apply_word_limit_check && apply_word_limit_check->isChecked() && max_words_spin &&
        words.size() > max_words_spin->value())
        words = words.mid(0, max_words_spin->value());
    // A body without a single word arrives as empty text and is treated like having no exercise.
    apply_async_exercise_load_result(typing_join_words(words), QString());
}

// Every load that was not superseded ends here, in one of three ways: an error, a passage, or
// neither. The error is tested first, so any text passed along with one is ignored.
void MainWindow::apply_async_exercise_load_result(const QString &text, const QString &error)
{
    if (!error.isEmpty()) {
        showWhenStartupAllows(this, [this, error] {
            QMessageBox::warning(this, QStringLiteral("Exercise Load Error"), error);
        });
        // No test may start against a passage the selector does not name: back
        // to the passage on show, or, with none to go back to, nothing to type.
        if (!return_to_shown_exercise()) {
            shown_exercise_id.clear();
            current_exercise_text.clear();
        }
        // Needed even when the old passage stays, because display_current_exercise() has already
        // reset the attempt and the panes and live session must start afresh with it.
        refresh_exercise_reference_display();
    } else if (!text.isEmpty()) {
        current_exercise_text = text;
        // Records which exercise current_exercise_text belongs to. current_exercise_id may already
        // name the next one while its load is pending or after it has failed, so the two are set
        // together here.
        shown_exercise_id = current_exercise_id;
        refresh_exercise_reference_display();
    } else {
        current_exercise_title = QStringLiteral("Unknown Exercise");
        current_exercise_text.clear();
        shown_exercise_id.clear();
        refresh_exercise_reference_display();
    }
    // Comes after all three outcomes, so that start-up is completed even when the first exercise
    // could not be loaded.
    if (suppress_preference_save)
        complete_startup_after_first_exercise_load();
}

// Selects the exercise whose passage is still on show again, when the selector
// lists it; false when there is none to go back to.
bool MainWindow::return_to_shown_exercise()
{
    // Everything is checked before anything changes, so a false return leaves the selection as it
    // was and the caller can clear the passage.
    if (online_live_module_active || shown_exercise_id.isEmpty() || current_exercise_text.isEmpty() ||
        !exercise_selector || exercise_selector->findData(shown_exercise_id) < 0)
        return false;
    // No new load is needed: current_exercise_text still holds this passage, and the caller
    // redraws it.
    restore_exercise_selection_by_id(shown_exercise_id);
    if (const std::optional<ExerciseMeta> meta = exercise_catalog.metaById(shown_exercise_id))
        current_exercise_title = meta->title;
    update_fullscreen_exercise_caption();
    // on_exercise_changed() saves right after scheduling the load, so the preferences may already
    // name the exercise that then failed. This writes the one really on show.
    if (!suppress_preference_save)
        save_typing_ui_preferences();
    return true;
}

QString MainWindow::empty_passage_reason() const
{
    // Tested first, because a catalog that failed to load may list nothing either, and the advice
    // to add an exercise would then hide the real cause.
    if (!exercise_catalog.loaded)
        return QStringLiteral("There is no exercise to type: Keyloom could not load its exercises. Reinstall "
                              "Keyloom, or put its \"exercises\" folder back beside the program, then start "
                              "Keyloom again.");
    if (exercise_catalog.entriesForLanguage(session_language).isEmpty())
        return QStringLiteral("There is no %1 exercise to type yet. Add one with Add Exercise.")
            .arg(session_language == QLatin1String("hindi") ? QStringLiteral("Hindi")
                                                            : QStringLiteral("English"));
    return QStringLiteral("The selected exercise could not be opened. Choose another exercise.");
}

QString MainWindow::reference_text_for_display() const
{
    if (current_exercise_text.isEmpty())
        return QString();
    // Only Hindi passages pass through the helper; others are shown as stored. A missing switch
    // counts as switched off.
    if (session_language == QLatin1String("hindi"))
        return kruti_reference_text_for_display(current_exercise_text,
                                                alt_keys_switch && alt_keys_switch->isChecked());
    return current_exercise_text;
}

void MainWindow::refresh_exercise_reference_display()
{
    // Filling the panes emits signals that may lead back here. A nested call is dropped, so that
    // the panes and the live session are not reset halfway through.
    if (reference_display_refreshing)
        return;
    reference_display_refreshing = true;
    QElapsedTimer clock;
    clock.start();
    const QString display = reference_text_for_display();
    // Remembers the switch position this passage was drawn with, so that a later change of the
    // switch can be told from what is on the page.
    passage_shown_with_alt_keys = alt_keys_switch && alt_keys_switch->isChecked();
    if (alt_keys_note)
        alt_keys_note->hide(); // the passage follows the switch again
    reference_pane->setPlainText(display);
    // An empty page says why it is empty.
    reference_pane->setPlaceholderText(display.isEmpty() ? empty_passage_reason() : QString());
    reference_pane->applyPaneLayout();
    log_exercise_load_perf("setPlainText", clock.elapsed(),
                           QStringLiteral("chars=%1 alt=%2")
                               .arg(display.size())
                               .arg(alt_keys_switch && alt_keys_switch->isChecked() ? 1 : 0));
    clear_typing_pane();
    // Nothing to type without a passage: no test may start against an empty one.
    typing_pane->setReadOnly(display.isEmpty());
    typing_pane->applyPaneLayout();
    update_fonts();
    // Started from the text as displayed and not from current_exercise_text, since the two can
    // differ for Hindi; the typing is then measured against what the student sees. The typing pane
    // has been emptied by now.
    live_session.start(display.toStdString());
    refresh_timer_display();
    flush_typing_metrics_now();
    // During start-up or a restore the focus stays where it is; otherwise the student can type at
    // once.
    if (!suppress_preference_save) {
        flush_typing_metrics_now();
        typing_pane->setFocus(Qt::OtherFocusReason);
    }
    reference_display_refreshing = false;
}

QString MainWindow::resolve_online_exercise_catalog_id(const QVariantMap &item)
{
    // The service names the local exercise by its reference id, at the top of
    // the item or inside the element it was read from; its own id comes last.
    const QVariantMap raw = item.value(QStringLiteral("raw")).toMap();
    // In order of preference, with blank values counting as missing. If the item has no
    // reference_id, raw has "en_12" and client_exercise_id is "7", the result is "en_12". An
    // absent raw element becomes an empty map and so yields blanks.
    const QString candidates[] = {
        item.value(QStringLiteral("reference_id")).toString().trimmed(),
        raw.value(QStringLiteral("reference_id")).toString().trimmed(),
        item.value(QStringLiteral("client_exercise_id")).toString().trimmed(),
        raw.value(QStringLiteral("client_exercise_id")).toString().trimmed(),
    };
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty())
            return candidate;
    }
    // May be empty as well, so the caller has to test the result.
    return item.value(QStringLiteral("id")).toString().trimmed();
}

bool MainWindow::apply_online_live_exercise_selection()
{
    // True means that the test may go ahead. Offline there is no online choice to apply, so the
    // current exercise stands.
    if (!online_live_module_active || !exam_details)
        return true;
    if (!ensure_exercise_catalog_loaded())
        return false;
    // The id comes from the service: shown as plain text only.
    const auto warn = [this](const QString &text) {
        // A message box guesses the format of its text by default and would render markup found in
        // the id. The static warning() call offers no way to set the format, so the box is built
        // by hand.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Online Live Tests"), text, QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    const QString id = resolve_online_exercise_catalog_id(exam_details->selectedOnlineExerciseData());
    if (id.isEmpty()) {
        warn(QStringLiteral("Select an exercise before starting the test."));
        return false;
    }
    const std::optional<ExerciseMeta> meta = exercise_catalog.metaById(id);
    if (!meta) {
        warn(QStringLiteral("The selected online exercise (%1) is not available in the local catalog.")
                 .arg(id));
        return false;
    }
    // Reached only after every check has passed, so a refusal leaves the current exercise as it
    // was. The selector row is not moved and the passage is not loaded here;
    // display_current_exercise() does the loading from this id.
    current_exercise_id = meta->id;
    current_exercise_title = meta->title;
    update_fullscreen_exercise_caption();
    return true;
}
