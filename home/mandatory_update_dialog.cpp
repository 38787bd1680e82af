#include "home/mandatory_update_dialog.h"

#include "foundation/service_address.h"
#include "home/update_application_quit.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace mandatory_dialog_internal {

QPointer<MandatoryUpdateDialog> g_activeMandatoryDialog;

namespace {

const char kStyle[] =
    "QDialog#mandatoryUpdateDialog { background: #ffffff; border: 1px solid #e2e8f0; }\n"
    "QLabel#mandatoryUpdateTitle { color: #0f172a; font-size: 13pt; font-weight: bold; padding-bottom: 4px; "
    "}\n"
    "QLabel#mandatoryUpdateBody { color: #475569; font-size: 10.5pt; }\n"
    "QPushButton#mandatoryUpdatePrimary { background: rgb(39, 88, 187); color: #ffffff; border: 1px solid "
    "#2c3e50; "
    "border-radius: 4px; padding: 10px 22px; font-size: 10.5pt; font-weight: bold; min-height: 34px; }\n"
    "QPushButton#mandatoryUpdatePrimary:hover { background: rgb(5, 112, 183); }\n"
    "QPushButton#mandatoryUpdatePrimary:pressed { background: #1a252f; }\n";

const int kMarginX = 24;
const int kMarginY = 22;
// The widest the version may be shown: a version of 64 characters fits.
const int kMostVersionWidth = 840;
// More than that width shows; a longer text is cut first, so that fitting it
// to the line never measures megabytes.
const int kMostCharsMeasured = 1024;

// The area the dialog may take: its parent's screen, else its own.
QRect availableArea(const QWidget *dialog)
{
    const QWidget *onScreen = dialog->parentWidget() != nullptr ? dialog->parentWidget() : dialog;
    const QScreen *screen = onScreen->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

MandatoryUpdateDialog::MandatoryUpdateDialog(QWidget *parent, const QString &versionText, const QUrl &url)
    : QDialog(parent), downloadUrl(url)
{
    setWindowTitle(QStringLiteral("Mandatory Update Required"));
    setObjectName(QStringLiteral("mandatoryUpdateDialog"));
    setModal(true);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Whatever the lock holds, the window stays within the screen.
    const QRect area = availableArea(this);
    setMinimumWidth(area.isValid() ? qMin(440, area.width()) : 440);
    if (area.isValid())
        setMaximumSize(area.size());
    setStyleSheet(QLatin1String(kStyle));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginX, kMarginY, kMarginX, kMarginY);
    layout->setSpacing(14);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("mandatoryUpdateTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    auto *body =
        new QLabel(QStringLiteral("We have introduced new features and critical exam-specific enhancements "
                                  "to boost your preparation. Please update your software to the latest "
                                  "version to continue."),
                   this);
    body->setObjectName(QStringLiteral("mandatoryUpdateBody"));
    body->setWordWrap(true);
    auto *button = new QPushButton(QStringLiteral("Update to the Latest Version"), this);
    button->setObjectName(QStringLiteral("mandatoryUpdatePrimary"));
    button->setDefault(true);
    button->setAutoDefault(true);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    showUpdate(versionText, url);

    connect(button, &QPushButton::clicked, this, [this] {
        // Only an https address is handed to the browser.
        if (keyloomIsHttpsAddress(downloadUrl))
            QDesktopServices::openUrl(downloadUrl);
        allowClose = true;
        quitApplicationForUpdate();
        // The quit ends the dialog's loop; ending the dialog too keeps that
        // true wherever the quit is not yet felt.
        accept();
    });
}

MandatoryUpdateDialog::~MandatoryUpdateDialog() = default;

void MandatoryUpdateDialog::showUpdate(const QString &versionText, const QUrl &url)
{
    downloadUrl = url;
    // The version takes one line at most, cut short with an ellipsis where
    // it is wider than the window may be. A window sized by its contents
    // takes at most two thirds of the screen's width (QWidget::adjustSize);
    // the line fits within that.
    auto *title = findChild<QLabel *>(QStringLiteral("mandatoryUpdateTitle"));
    ensurePolished(); // the style sheet's font is the one measured
    const QRect area = availableArea(this);
    const int room = area.isValid() ? area.width() * 2 / 3 - 2 * kMarginX : kMostVersionWidth;
    const QString line = versionText.left(kMostCharsMeasured).simplified();
    QString shown = title->fontMetrics().elidedText(line, Qt::ElideRight, qMin(kMostVersionWidth, room));
    // Kept on its one line: the label breaks neither at a blank nor before
    // the ellipsis.
    shown.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    shown.replace(QChar(0x2026), QStringLiteral("\u2060\u2026"));
    title->setText(QStringLiteral("Latest Version Available: %1").arg(shown));
}

void MandatoryUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MandatoryUpdateDialog::closeEvent(QCloseEvent *event)
{
    if (!allowClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MandatoryUpdateDialog::reject() {}

bool apiIndicatesOtaRecovery(const DashboardUpdateInfo &info)
{
    return info.jsonOk && !info.isMandatoryUpdate && (info.mandatoryExplicitlyFalse || info.ok);
}

void dismissActiveMandatoryUpdateDialogForRecovery()
{
    MandatoryUpdateDialog *dialog = g_activeMandatoryDialog.data();
    if (dialog == nullptr)
        return;
    dialog->allowClose = true;
    dialog->recoveredByApi = true;
    dialog->accept();
}

} // namespace mandatory_dialog_internal

void showMandatoryUpdateDialog(QWidget *parent, const QString &latestVersion, const QUrl &downloadUrl)
{
    using mandatory_dialog_internal::MandatoryUpdateDialog;
    const QString trimmed = latestVersion.trimmed();
    const QString versionText = trimmed.isEmpty() ? QStringLiteral("\u2014") : trimmed;
    // The stored lock and a fresh answer may both ask for the dialog (at
    // start-up both wait for the splash): the one on screen shows the newest.
    if (MandatoryUpdateDialog *running = mandatory_dialog_internal::g_activeMandatoryDialog.data()) {
        running->showUpdate(versionText, downloadUrl);
        logUpdateCheck(QStringLiteral("mandatory_dialog_already_open"));
        return;
    }
    MandatoryUpdateDialog dialog(parent, versionText, downloadUrl);
    mandatory_dialog_internal::g_activeMandatoryDialog = &dialog;
    const int result = dialog.exec();
    mandatory_dialog_internal::g_activeMandatoryDialog.clear();
    if (dialog.recoveredByApi) {
        logUpdateCheck(QStringLiteral("mandatory_dialog_recovered"));
        return;
    }
    if (result == QDialog::Rejected)
        logUpdateCheck(QStringLiteral("mandatory_dialog_rejected"),
                       QStringLiteral("unexpected_reject=1 forcing_quit=1"));
    quitApplicationForUpdate();
}
