#pragma once

#include <QString>
#include <QtGlobal>

// The program's start-up and shut-down, as main runs them.

// The process-wide Qt message handler: a fatal message ends the process at
// once; every other message is dropped.
void audit_message_handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The style sheet text to apply, read from "styles.qss" in the folder, with
// "url(icons/down_arrow.png)" pointed at the arrow picture there when it
// exists. False when the sheet is missing or cannot be read: no sheet is set.
bool read_application_style_sheet(const QString &programFolder, QString *sheet);

// What the student reads after a damaged protection key was renewed at start.
QString keyloom_protection_key_renewed_message();
// What the student reads when no protection key can be made: nothing Keyloom
// keeps sealed can be kept.
QString keyloom_protection_key_unusable_message();
// What the student reads when a damaged key (or key folder) at stuckEntry
// stays because every backup name beside it is taken: which folder to clear.
QString keyloom_protection_key_backup_names_taken_message(const QString &stuckEntry);

// The whole start-up, the event loop and the shut-down; the exit code.
int keyloom_run_program(int argc, char **argv);
