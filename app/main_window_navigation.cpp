// Page navigation: home screen -> exam details -> typing page and back, and
// the online live tests' entry behind the service check.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "engine/text/evaluation_language.h"
#include "home/dashboard_widget.h"
#include "online/exam_details_widget.h"
#include "online/online_sync_client.h"

#include <QComboBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStackedWidget>

// Moves between pages with two flags: online_live_start_pending is set when an online test is
// asked for, online_live_module_active once the service check has passed. The online path runs
// from the dashboard request through a snapshot of the offline session and an asynchronous check
// to the details page; Start then applies the exercise and its rules before the typing page is
// shown. Both ways back to offline work clear the module flag before the session is restored and
// the controls are updated. Exam names map to result tabs by exact, case-sensitive match after
// trimming, with SSC as the fallback.
QString MainWindow::online_live_exam_name_to_result_tab(const QString &exam)
{
    const QString name = exam.trimmed();
    if (name == QLatin1String("RSMSSB LDC"))
        return QStringLiteral("RSSB LDC");
    if (name == QLatin1String("High Court LDC") || name == QLatin1String("High Court Steno"))
        return QStringLiteral("RAJ HC STENO/LDC/SA");
    if (name == QLatin1String("Delhi Police"))
        return QStringLiteral("DP HCM");
    if (name == QLatin1String("DSSSB LDC"))
        return QStringLiteral("DSSSB");
    return QStringLiteral("SSC");
}

void MainWindow::show_exam_details_page()
{
    if (page_stack && exam_details)
        page_stack->setCurrentWidget(exam_details);
}

void MainWindow::show_dashboard_page()
{
    if (page_stack && dashboard)
        page_stack->setCurrentWidget(dashboard);
}

void MainWindow::on_dashboard_start_typing_test_requested(QString targetResultMethodTab, QString examTitle)
{
    // A blank tab becomes "SSC"; " DSSSB " is kept as "DSSSB".
    preferred_result_method_tab_ =
        targetResultMethodTab.trimmed().isEmpty() ? QStringLiteral("SSC") : targetResultMethodTab.trimmed();
    // Both flags go down before the calls below, because update_online_live_exercise_navigation_ui
    // reads online_live_module_active to choose which controls to show.
    online_live_start_pending = false;
    online_live_module_active = false;
    restore_offline_typing_session_after_online();
    update_online_live_exercise_navigation_ui();
    if (!exam_details)
        return;
    // A blank title leaves the previous one in place, both here and on the details page.
    if (!examTitle.trimmed().isEmpty()) {
        current_exam_title = examTitle.trimmed();
        exam_details->setOfflineExamTitle(examTitle);
    }
    exam_details->setExamMode(false);
    show_exam_details_page();
}

void MainWindow::on_exam_details_start_requested()
{
    if (!exam_details)
        return;
    // The details page's own mode decides the branch. Only the offline branch takes the duration
    // from the time selector; an online start gets its time rules later, from runOnlineStart.
    if (exam_details->isOnlineExamMode()) {
        online_live_start_pending = true;
        preferred_result_method_tab_ =
            online_live_exam_name_to_result_tab(exam_details->selectedOnlineExam());
    } else {
        online_live_start_pending = false;
        sync_duration_from_time_selector();
    }
    apply_session_language_and_enter_typing(exam_details->selectedLanguage());
}

// Any language not recognised as Hindi is treated as English. The typing page is entered at the
// end of each path, and not at all if the online exercise cannot be applied.
void MainWindow::apply_session_language_and_enter_typing(const QString &language)
{
    const QString key = language_is_hindi(language) ? QStringLiteral("hindi") : QStringLiteral("english");
    auto enter = [this] {
        show_typing_page();
        reset_test();
        raise();
        activateWindow();
    };
    // Selection comes first because it can fail: on false no time or exam rule has been applied
    // and the caller stays on the current page.
    auto runOnlineStart = [this]() -> bool {
        if (!apply_online_live_exercise_selection())
            return false;
        apply_online_live_exam_time_rules();
        update_online_live_exercise_navigation_ui();
        apply_online_live_exam_rules();
        display_current_exercise();
        return true;
    };
    if (key != session_language) {
        // Set before the selector and the Alt-key row are refreshed, since the row's visibility is
        // worked out from session_language.
        session_language = key;
        setWindowTitle(QLatin1String(kMainWindowTitle));
        refresh_exercise_selector();
        update_alt_keys_panel_visibility();
        // Online, a language change is finished here. The return keeps the block below from
        // running the online start a second time.
        if (online_live_module_active) {
            if (runOnlineStart())
                enter();
            return;
        }
        display_current_exercise();
    }
    // Reached online only when the language is unchanged; offline it is reached in both cases.
    if (online_live_module_active) {
        if (!runOnlineStart())
            return;
    } else {
        update_online_live_exercise_navigation_ui();
        if (exam_mode_enabled)
            apply_exam_settings_rules(
                exam_word_limit_for_language(exam_details ? exam_details->selectedLanguage() : key));
    }
    enter();
}

void MainWindow::on_setting_panel_nav_clicked()
{
    show_exam_details_page();
}

void MainWindow::on_exam_details_back_requested()
{
    // Cleared first, so that the controls updated below come back in their offline form.
    online_live_module_active = false;
    restore_offline_typing_session_after_online();
    update_online_live_exercise_navigation_ui();
    if (exam_details)
        exam_details->setExamMode(false);
    show_dashboard_page();
}

void MainWindow::on_dashboard_online_live_tests_requested()
{
    // One check at a time: a second request while one is pending is dropped, before it can take
    // another snapshot or open another dialog.
    if (pending_preflight_client)
        return;
    snapshot_offline_typing_session_for_online();

    auto *busy = new QProgressDialog(QStringLiteral("Connecting to Server & Syncing Profile..."), QString(),
                                     0, 0, this);
    busy->setWindowTitle(QStringLiteral("Online Live Tests"));
    // With minimum and maximum both 0 the dialog shows a busy indicator, not a percentage. It has
    // no cancel button, and a minimum duration of 0 removes Qt's usual delay before it appears.
    busy->setCancelButton(nullptr);
    busy->setWindowModality(Qt::WindowModal);
    busy->setMinimumDuration(0);
    busy->setValue(0);
    busy->show();
    preflight_busy_dialog = busy;

    auto *client = new OnlineSyncClient(this);
    // Marks the check as running and names the client whose answer counts. closeBusy sets it back
    // to null, which lets the next request through.
    pending_preflight_client = client;
    auto closeBusy = [this] {
        if (preflight_busy_dialog) {
            preflight_busy_dialog->close();
            preflight_busy_dialog->deleteLater();
        }
        pending_preflight_client = nullptr;
    };
    connect(client, &OnlineSyncClient::preflightStudentSyncSucceeded, this, [this, client, closeBusy] {
        // An answer from a client that is no longer the pending one is ignored. As closeBusy
        // clears the pointer, a second signal from the same client also does nothing.
        if (pending_preflight_client != client)
            return;
        closeBusy();
        enter_online_live_test_module();
    });
    connect(client, &OnlineSyncClient::preflightStudentSyncFailed, this,
            [this, client, closeBusy](const QString &errorMsg) {
                if (pending_preflight_client != client)
                    return;
                // Closed before any message box opens, because exec() blocks until the student
                // answers and the busy dialog would otherwise stay up behind it.
                closeBusy();
                const QString m = errorMsg.trimmed();
                const QString lower = m.toLower();
                // A refusal is recognised by its text. "students/sync failed: Access Denied"
                // matches in lower case, loses its prefix and is shown as "Access Denied"; "403"
                // may stand anywhere in the message.
                if (m.contains(QLatin1String("403")) || lower.contains(QLatin1String("access denied")) ||
                    lower.contains(QLatin1String("disabled"))) {
                    QString shown = m;
                    const QString prefix = QStringLiteral("students/sync failed: ");
                    if (shown.startsWith(prefix))
                        shown = shown.mid(prefix.size());
                    // The service's words, shown as they came, never as markup.
                    QMessageBox box(QMessageBox::Critical, QStringLiteral("Online Live Tests"),
                                    shown.trimmed(), QMessageBox::Ok, this);
                    box.setTextFormat(Qt::PlainText);
                    box.exec();
                } else {
                    // The fixed advice first, then what failed in the student's words
                    // (no connection, a certificate that is not trusted, an answer that
                    // cannot be used, a refusal); the request's own error text
                    // ("students/sync failed: ...") is a developer's, not the student's.
                    // With no service set there is nothing to check and nothing more to say.
                    const OnlineFailureKind kind = client->lastFailureKind();
                    const QString explanation = onlineFailureExplanation(kind);
                    QString text = QStringLiteral("Please check your internet connection");
                    if (kind == OnlineFailureKind::NoService)
                        text = explanation;
                    else if (!explanation.isEmpty())
                        text += QStringLiteral("\n\n") + explanation;
                    QMessageBox box(QMessageBox::Warning, QStringLiteral("Online Live Tests"), text,
                                    QMessageBox::Ok, this);
                    box.setTextFormat(Qt::PlainText);
                    box.exec();
                }
            });
    // Started after both signals are connected, so that even an immediate answer finds its
    // handler.
    client->runPreflightStudentSync();
}

void MainWindow::enter_online_live_test_module()
{
    // The typing page is not rearranged here; that happens at Start, when runOnlineStart updates
    // the navigation controls.
    online_live_module_active = true;
    if (exam_details)
        exam_details->setExamMode(true);
    apply_online_live_exam_rules();
    show_exam_details_page();
}
