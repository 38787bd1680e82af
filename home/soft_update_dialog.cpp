/*
 * Builds the optional-update dialog and hands over to the updater when the user agrees. The dialog
 * lives on the stack and blocks in its own event loop: Close only ends it, while Update Now ends
 * it and starts the update from the click handler, so the call returns after that start.
 * startInAppUpdate can also be called without the dialog, and takes no address from its caller.
 */
#include "home/soft_update_dialog.h"

#include "home/ota_update_controller.h"
#include "home/update_endpoints.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each rule finds its widget by object name, so a name changed below but not here leaves that
// widget unstyled. The accent bar gets its height of 4 pixels from here alone.
const char kStyle[] =
    "QDialog#softUpdateDialog { background: #ffffff; border: 1px solid #e2e8f0; }\n"
    "QFrame#softUpdateAccent { background: rgb(39, 88, 187); border: none; min-height: 4px; max-height: 4px; "
    "}\n"
    "QLabel#softUpdateTitle { color: #0f172a; font-size: 14pt; font-weight: bold; padding-top: 4px; "
    "padding-bottom: 2px; }\n"
    "QLabel#softUpdateSubtitle { color: #64748b; font-size: 10pt; padding-bottom: 6px; }\n"
    "QLabel#softUpdateMeta { color: #334155; font-size: 10.5pt; padding-top: 2px; padding-bottom: 2px; }\n"
    "QPushButton#softUpdatePrimary { background: rgb(39, 88, 187); color: #ffffff; border: 1px solid "
    "#2c3e50; "
    "border-radius: 4px; padding: 8px 18px; font-size: 10pt; font-weight: bold; min-height: 32px; min-width: "
    "110px; }\n"
    "QPushButton#softUpdatePrimary:hover { background: rgb(5, 112, 183); }\n"
    "QPushButton#softUpdatePrimary:pressed { background: #1a252f; }\n"
    "QPushButton#softUpdateSecondary { background: #ffffff; color: #334155; border: 1px solid #cbd5e1; "
    "border-radius: 4px; padding: 8px 18px; font-size: 10pt; font-weight: bold; min-height: 32px; min-width: "
    "88px; }\n"
    "QPushButton#softUpdateSecondary:hover { background: #f8fafc; border-color: #94a3b8; }\n";

// The object name must be one of those in kStyle for the label to be styled. A long text wraps
// instead of widening the dialog.
QLabel *plainLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText); // service text is never rich text
    label->setWordWrap(true);
    return label;
}

} // namespace

void startInAppUpdate(QObject *owner, QWidget *dialogParent)
{
    // A new controller for each call. As a child of owner it is deleted with it, so owner has to
    // live until the update is over.
    auto *controller = new OtaUpdateController(owner);
    controller->startUpdate(updateArchiveUrl(), dialogParent);
}

void showSoftUpdateDialog(QWidget *parent, const QString &currentVersion, const QString &latestVersion)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("softUpdateDialog"));
    dialog.setWindowTitle(QStringLiteral("Update Available"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setModal(true);
    dialog.setMinimumWidth(420);
    dialog.setStyleSheet(QLatin1String(kStyle));

    auto *outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *accent = new QFrame(&dialog);
    accent->setObjectName(QStringLiteral("softUpdateAccent"));
    outer->addWidget(accent);
    auto *content = new QWidget(&dialog);
    outer->addWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(QStringLiteral("Update Available"), "softUpdateTitle", content));
    layout->addWidget(
        plainLabel(QStringLiteral("A newer version of Keyloom is ready. Update to continue with the "
                                  "latest improvements."),
                   "softUpdateSubtitle", content));
    // Surrounding blanks are cut for display only; nothing here compares the two versions.
    layout->addWidget(plainLabel(QStringLiteral("Current Version: %1").arg(currentVersion.trimmed()),
                                 "softUpdateMeta", content));
    layout->addWidget(plainLabel(QStringLiteral("Latest Version: %1").arg(latestVersion.trimmed()),
                                 "softUpdateMeta", content));
    // Made without a parent; addLayout below hands it to the content's layout.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), content);
    close->setObjectName(QStringLiteral("softUpdateSecondary"));
    auto *update = new QPushButton(QStringLiteral("Update Now"), content);
    update->setObjectName(QStringLiteral("softUpdatePrimary"));
    buttons->addWidget(close);
    buttons->addWidget(update);
    layout->addLayout(buttons);

    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    // exec returns only once this handler has, so the dialog captured by reference is still alive
    // here. The updater's dialogs go over the parent's top-level window, as this dialog is
    // closing; without a parent they get none.
    QObject::connect(update, &QPushButton::clicked, &dialog, [&dialog, parent] {
        dialog.accept();
        startInAppUpdate(parent, parent != nullptr ? parent->window() : nullptr);
    });
    dialog.exec();
}
