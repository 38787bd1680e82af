/*
 * Asks the student for a name and mobile number and stores them as the identity shown on the home
 * screen. The dialog only collects text: it starts from the stored values, checks the entry at
 * each change and writes nothing itself. The functions that open a dialog read its fields after it
 * is accepted and pass them to one shared save step, which reports a failure on screen. The
 * sidebar lines are read from the store at each call, so a caller has to ask for them again after
 * a save.
 */
#include "home/dashboard_profile_edit_dialog.h"

#include "online/online_profile_dialog.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_facade.h"
#include "online/online_profile_store.h"
#include "online/online_student_profile.h"
#include "online/online_sync_client.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The rules find their widgets by object name, so a name changed in the constructor must change
// here too. The name and mobile fields share dashboardProfileEditInput and so look alike.
const char kStyle[] =
    "QDialog#dashboardProfileEditDialog { background: white; }"
    "QLabel#dashboardProfileEditTitle { color: #0f172a; font-size: 13pt; font-weight: bold; padding-bottom: "
    "4px; }"
    "QLabel#dashboardProfileEditSubtitle { color: #64748b; font-size: 9.5pt; padding-bottom: 8px; }"
    "QLabel#dashboardProfileEditRollNote { color: #64748b; font-size: 8.5pt; font-style: italic; "
    "padding-top: 2px; }"
    "QLabel#dashboardProfileEditHint { color: #b45309; font-size: 9.5pt; }"
    "QLineEdit#dashboardProfileEditInput { border: 1px solid #cbd5e1; border-radius: 4px; padding: 7px 8px; "
    "background: white; color: #0f172a; font-size: 10pt; }"
    "QLineEdit#dashboardProfileEditInput:focus { border: 1px solid #2563eb; }"
    "QLineEdit#dashboardProfileEditRoll { border: 1px solid #e2e8f0; border-radius: 4px; padding: 7px 8px; "
    "background: #f8fafc; color: #475569; font-weight: bold; font-size: 10pt; }"
    "QPushButton { min-width: 88px; min-height: 32px; border-radius: 4px; padding: 6px 14px; font-size: "
    "10pt; }"
    "QPushButton#dashboardProfileEditSave { background: #2563eb; color: white; font-weight: bold; border: "
    "none; }"
    "QPushButton#dashboardProfileEditSave:hover { background: #1d4ed8; }"
    "QPushButton#dashboardProfileEditSave:disabled { background: #94a3b8; color: #e2e8f0; }"
    "QPushButton#dashboardProfileEditCancel { background: white; color: #334155; border: 1px solid #cbd5e1; "
    "}";

QLabel *makeLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps Qt from guessing at markup: a "<" in a message is shown as it is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

bool loadProfile(OnlineStudentProfile *profile)
{
    return onlineProfileLoad(profile);
}

} // namespace

// Creates the fields, fills them, and only then connects the checks. The widgets are children of
// the dialog and are deleted with it.
DashboardProfileEditDialog::DashboardProfileEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dashboardProfileEditDialog"));
    setWindowTitle(QStringLiteral("Update Profile"));
    setModal(true);
    setMinimumWidth(440);
    setStyleSheet(QString::fromLatin1(kStyle));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(
        makeLabel(QStringLiteral("Update Profile"), QStringLiteral("dashboardProfileEditTitle"), this));
    QLabel *subtitle =
        makeLabel(QStringLiteral("Update your display details. Roll number is fixed to this computer."),
                  QStringLiteral("dashboardProfileEditSubtitle"), this);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    OnlineStudentProfile profile;
    // When nothing could be loaded, profile keeps its initial contents and is not used; both
    // fields below test loaded before reading it.
    const bool loaded = loadProfile(&profile);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("dashboardProfileEditInput"));
    nameEdit->setPlaceholderText(QStringLiteral("Full name"));
    nameEdit->setClearButtonEnabled(true);
    const QString dashboardName = onlineLoadDashboardProfileName();
    // The dashboard's own name comes first, then the name in the loaded profile, and otherwise the
    // field is empty and shows its placeholder. The mobile number follows the same order.
    nameEdit->setText(!dashboardName.isEmpty() ? dashboardName : loaded ? profile.name.trimmed() : QString());
    form->addRow(QStringLiteral("Full Name:"), nameEdit);

    mobileEdit = new QLineEdit(this);
    mobileEdit->setObjectName(QStringLiteral("dashboardProfileEditInput"));
    mobileEdit->setPlaceholderText(QStringLiteral("10-digit mobile number"));
    mobileEdit->setClearButtonEnabled(true);
    onlineMakeMobileNumberField(mobileEdit);
    const QString dashboardMobile = onlineLoadDashboardProfileMobile();
    mobileEdit->setText(!dashboardMobile.isEmpty() ? dashboardMobile
                        : loaded                   ? profile.mobile.trimmed()
                                                   : QString());
    form->addRow(QStringLiteral("Mobile Number:"), mobileEdit);

    rollEdit = new QLineEdit(onlineResolveDashboardRollNumber(), this);
    rollEdit->setObjectName(QStringLiteral("dashboardProfileEditRoll"));
    // Read-only still lets a field take the focus, so the focus policy is needed as well to keep
    // the roll number out of the Tab order.
    rollEdit->setReadOnly(true);
    rollEdit->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Roll Number:"), rollEdit);
    layout->addLayout(form);
    layout->addWidget(makeLabel(QStringLiteral("Auto-assigned based on System ID"),
                                QStringLiteral("dashboardProfileEditRollNote"), this));

    hint = makeLabel(QString(), QStringLiteral("dashboardProfileEditHint"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    save->setObjectName(QStringLiteral("dashboardProfileEditSave"));
    save->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("dashboardProfileEditCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only after the fields were filled and hint and buttons exist, because
    // updateSaveEnabled uses both without a null check. Filling the fields therefore ran no check,
    // and the direct call sets the first state.
    connect(nameEdit, &QLineEdit::textChanged, this, &DashboardProfileEditDialog::updateSaveEnabled);
    connect(mobileEdit, &QLineEdit::textChanged, this, &DashboardProfileEditDialog::updateSaveEnabled);
    updateSaveEnabled();
}

// Leading and trailing spaces are cut here, so the check and the save both see the same trimmed
// text.
QString DashboardProfileEditDialog::fullName() const
{
    return nameEdit ? nameEdit->text().trimmed() : QString();
}

QString DashboardProfileEditDialog::mobileNumber() const
{
    return mobileEdit ? mobileEdit->text().trimmed() : QString();
}

// An empty problem text means the entry is good. One result drives both widgets: Save is enabled
// exactly when the hint is empty and hidden. While Save is disabled, Enter does not accept the
// dialog either, because a disabled default button is not clicked.
void DashboardProfileEditDialog::updateSaveEnabled()
{
    const QString problem = onlineProfileEntryProblem(fullName(), mobileNumber());
    buttons->button(QDialogButtonBox::Save)->setEnabled(problem.isEmpty());
    hint->setText(problem);
    hint->setVisible(!problem.isEmpty());
}

QString dashboardSidebarNameLine()
{
    return QStringLiteral("Name: %1").arg(onlineResolveDisplayProfileName());
}

// The stored profile's roll number is preferred; without a profile that loads, the number is
// worked out the same way as in the edit dialog.
QString dashboardSidebarRollLine()
{
    OnlineStudentProfile profile;
    if (onlineProfileLoad(&profile))
        return QStringLiteral("Roll No: %1").arg(profile.roll_number);
    return QStringLiteral("Roll No: %1").arg(onlineResolveDashboardRollNumber());
}

namespace {

// Saves the identity; a failure is said on screen (nothing was changed).
bool saveIdentityOrSay(QWidget *parent, const QString &name, const QString &mobile)
{
    QString failure;
    if (OnlineProfileFacade::saveIdentity(name, mobile, &failure))
        return true;
    // The box is modal, so false is returned only after the student has closed it.
    QMessageBox::warning(
        parent, QStringLiteral("Profile Not Saved"),
        QStringLiteral("Your profile could not be saved, so it was left as it was.\n\n%1").arg(failure));
    return false;
}

} // namespace

// Returns true only after a successful save; Cancel, an entry that fails the check and a failed
// save all give false. The check runs again after the dialog closes, so the save does not rest on
// the button's state alone.
bool runDashboardProfileEdit(QWidget *parent)
{
    DashboardProfileEditDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString name = dialog.fullName();
    const QString mobile = dialog.mobileNumber();
    if (!onlineProfileEntryProblem(name, mobile).isEmpty())
        return false;
    return saveIdentityOrSay(parent, name, mobile);
}

// Existing returns without opening a dialog. Saved tells the caller that the identity has just
// changed and displays need a refresh, while None covers both a cancelled dialog and a failed
// save, so the caller should not go on.
OnlineLiveTestsProfile ensureOnlineLiveTestsProfile(QWidget *parent)
{
    if (onlineProfileExists())
        return OnlineLiveTestsProfile::Existing;
    OnlineProfileDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return OnlineLiveTestsProfile::None;
    return saveIdentityOrSay(parent, dialog.studentName(), dialog.mobileNumber())
               ? OnlineLiveTestsProfile::Saved
               : OnlineLiveTestsProfile::None;
}

void startBackgroundProfileSync(QObject *parent)
{
    // Each call makes its own client. The finish signal is connected before the run starts, so
    // that even an immediate finish is caught, and deleteLater is used because the client is still
    // emitting when the slot is reached. If parent goes first, it deletes the client as its child.
    auto *client = new OnlineSyncClient(parent);
    QObject::connect(client, &OnlineSyncClient::backgroundProfileSyncFinished, client, &QObject::deleteLater);
    client->runBackgroundProfileSync();
}
