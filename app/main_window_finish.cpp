// Finishing a test: the evaluation on its worker thread, the result back on
// the GUI thread, the debug log, the session meta, the history row, the
// result dashboard and the notices of what became of a result.
#include "app/main_window.h"

#include "app/evaluation_worker.h"
#include "app/result_dashboard.h"
#include "app/test_finish.h"
#include "app/typing_debug_log.h"
#include "app/typing_pane_text_edit.h"
#include "engine/scoring/scoring_metrics.h"
#include "home/dashboard_widget.h"
#include "home/my_progress_page.h"
#include "home/pending_history_retry.h"
#include "home/startup_dialog_gate.h"
#include "home/typing_session_store.h"
#include "online/exam_details_widget.h"
#include "online/online_ranking_sync.h"

#include <QComboBox>
#include <QDateTime>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

void MainWindow::start_evaluation_worker()
{
    const FinishedTestTexts texts = prepare_finished_test_texts(reference_pane->toPlainText(),
                                                                typing_pane->toPlainText(), session_language);
    if (!texts.hasTypedWords) {
        typing_pane->setEnabled(true);
        return;
    }
    // The minutes come from the countdown, so that a pause is not test time.
    const double elapsed = finished_test_elapsed_seconds(test_duration_seconds, remaining_seconds);
    const double minutes = scoring_minutes_for_seconds(elapsed);
    set_scoring_in_progress(true);
    const quint64 evaluation = ++evaluations_started;
    pending_evaluation = evaluation;

    auto *worker = new EvaluationWorker(texts.reference, texts.typed, minutes, elapsed, this,
                                        evaluation_language_for(session_language));
    connect(
        worker, &EvaluationWorker::finished_signal, this,
        [this, evaluation](const QVariantHash &result, const QVariantList &detailed, double elapsedSeconds) {
            // Only the latest attempt's result is shown and stored.
            if (evaluation == pending_evaluation)
                on_evaluation_finished(result, detailed, elapsedSeconds);
        },
        Qt::QueuedConnection);
    connect(
        worker, &EvaluationWorker::refused_signal, this,
        [this, evaluation](const QString &reason) {
            if (evaluation == pending_evaluation)
                show_scoring_error(reason);
        },
        Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void MainWindow::abandon_pending_evaluation()
{
    if (!pending_evaluation)
        return;
    pending_evaluation = 0;
    set_scoring_in_progress(false);
    release_scoring_controls();
}

void MainWindow::release_scoring_controls()
{
    typing_pane->setEnabled(true);
    for (QWidget *widget : {static_cast<QWidget *>(submit_button), static_cast<QWidget *>(go_exam_button),
                            static_cast<QWidget *>(printout_mode_btn)}) {
        if (widget)
            widget->setEnabled(true);
    }
    if (!online_live_module_active) {
        for (QWidget *widget :
             {static_cast<QWidget *>(prev_button), static_cast<QWidget *>(next_button),
              static_cast<QWidget *>(exercise_selector), static_cast<QWidget *>(time_selector)}) {
            if (widget)
                widget->setEnabled(true);
        }
    }
}

void MainWindow::on_evaluation_finished(const QVariantHash &result, const QVariantList &detailed,
                                        double elapsed_seconds)
{
    if (result.isEmpty()) {
        show_scoring_error(QStringLiteral("Could not compute typing results. Please try again."));
        return;
    }
    pending_evaluation = 0;
    set_scoring_in_progress(false);

    const QString rawInput = typing_pane->toPlainText();
    append_typing_debug_log_entry(
        typing_debug_log_exercise_label(current_exercise_title, current_exercise_index), rawInput,
        build_evaluated_tagged_plain_for_debug_log(detailed));

    const HybridSsotMetrics metrics = finished_test_metrics(detailed, rawInput, session_language);
    const QVariantHash meta =
        build_result_session_meta(result, metrics, elapsed_seconds, session_language,
                                  online_live_module_active, preferred_result_method_tab_);
    // A result the history could not take, or a history started afresh, is
    // said, over the dashboard or after it, or after the next test when the
    // student has started it meanwhile.
    auto *append = new QFutureWatcher<TypingHistoryWrite>(this);
    connect(append, &QFutureWatcher<TypingHistoryWrite>::finished, this, [this, append] {
        append->deleteLater();
        // Kept results that wait: the rest at once where the history took
        // this one, else once it may have become free.
        if (append->result().stored && append->result().keptWaiting > 0)
            pending_history_retry->tryNow();
        else if (append->result().keptWaiting > 0)
            pending_history_retry->start();
        const TypingHistoryNotice notice =
            typing_history_notice(append->result(), TypingSessionStore::historyFilePath());
        if (!notice.title.isEmpty())
            show_notice_between_tests(notice.title, notice.text);
    });
    append->setFuture(start_typing_session_history_append(
        build_typing_session_history_row(QDateTime::currentDateTimeUtc(), metrics, elapsed_seconds,
                                         session_language, online_live_module_active)));

    show_result_popup(result, detailed, static_cast<double>(test_duration_seconds), elapsed_seconds, meta,
                      metrics);
}

void MainWindow::start_adding_kept_history_results()
{
    pending_history_retry = new PendingHistoryRetry(this);
    if (dashboard && dashboard->progressPage())
        dashboard->progressPage()->setPendingHistoryRetry(pending_history_retry);
    connect(pending_history_retry, &PendingHistoryRetry::filesSetAside, this,
            [this](const QStringList &paths) {
                showWhenStartupAllows(this, [this, paths] {
                    show_notice_between_tests(QStringLiteral("Waiting Result Not Added"),
                                              typing_history_files_set_aside_text(paths));
                });
            });
    // Results kept by an earlier run (closed, or killed, while they waited)
    // go in from the start, without a test taken.
    pending_history_retry->tryNow();
}

void MainWindow::show_notice_between_tests(const QString &title, const QString &text)
{
    notices_held.append({title, text});
    show_held_notices();
}

void MainWindow::show_held_notices()
{
    // Each taken before its box opens: one that comes while a box is open
    // opens over it.
    while (!testRunning() && !notices_held.isEmpty()) {
        const QPair<QString, QString> notice = notices_held.takeFirst();
        QMessageBox::warning(this, notice.first, notice.second);
    }
}

void MainWindow::show_scoring_error(const QString &text)
{
    pending_evaluation = 0;
    set_scoring_in_progress(false);
    QMessageBox::warning(this, QStringLiteral("Scoring Error"), text);
    // The typed text stays, so that the student can submit again.
    release_scoring_controls();
}

void MainWindow::show_result_popup(const QVariantHash &result, const QVariantList &detailed,
                                   double test_duration, double elapsed, const QVariantHash &meta,
                                   const HybridSsotMetrics &metrics)
{
    ResultDashboardInput input;
    input.result = result;
    input.rows = detailed;
    input.testDurationSeconds = test_duration;
    input.elapsedSeconds = elapsed;
    input.sessionMeta = meta;
    input.backspaces = live_session.backspace_count;
    input.metrics = metrics;
    input.sessionLanguage = session_language;
    input.preferredResultMethodTab = preferred_result_method_tab_;
    input.onlineLiveModuleActive = online_live_module_active;
    input.onlineLiveStartPending = online_live_start_pending;
    input.onlineExitGateActions.submit = [this](const QVariantHash &sessionMeta) {
        executeOnlineRankingSync(true, sessionMeta, this, exam_details);
    };
    input.onlineExitGateActions.enterOnlinePage = [this] {
        if (page_stack && exam_details) {
            online_live_module_active = true;
            exam_details->setExamMode(true);
            page_stack->setCurrentWidget(exam_details);
        } else if (typing_page) {
            typing_page->hide();
        }
    };
    bool enterOnlineModuleOnClose = false;
    run_result_dashboard(this, input, &enterOnlineModuleOnClose);
    clear_and_reset_ui();
    if (enterOnlineModuleOnClose)
        enter_online_live_test_module();
}
