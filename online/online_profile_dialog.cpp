/*
 * Lays out a frameless modal form for the student's name and mobile number and keeps its Save
 * button in step with what is typed. Each edit of either field runs the shared entry rule on the
 * trimmed texts; its answer both enables Save and fills the hint. Saving only closes the dialog as
 * accepted: nothing is stored here, and the caller reads the two values through the accessors
 * afterwards.
 */
#include "online/online_profile_dialog.h"

#include "online/online_profile_entry.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The rules select by object name, so each name set in the constructor and the helpers must match
// one here, or that widget silently loses its look. The sheet is set on the dialog and reaches its
// children from there.
QString onlineProfileDialogStylesheet()
{
    return QStringLiteral(R"(
#onlineProfileDialog { background: #ffffff; border: 1px solid #c8c8c8;
    font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileHeader { background: #33383D; border: none; border-bottom: 1px solid #2A2F33;
    font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileHeaderTitle { color: #FFFFFF; font-size: 11pt; font-weight: 600; background: transparent;
    border: none; padding: 0px; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileCloseBtn { background: transparent; color: #E8ECF0; border: none; border-radius: 2px;
    min-width: 32px; max-width: 32px; min-height: 32px; max-height: 32px; padding: 0px; font-size: 14pt;
    font-weight: normal; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileCloseBtn:hover { background: #3E454B; color: #FFFFFF; }
#onlineProfileCloseBtn:pressed { background: #2A2F33; }
#onlineProfileBody { background: #f8f9fa; border: none; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileSubtitle { color: #5a5a5a; font-size: 10pt; background: transparent; border: none;
    padding: 0px; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileHint { color: #b45309; font-size: 9.5pt; background: transparent; border: none;
    padding: 0px; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileFieldLabel { color: #333333; font-size: 10pt; font-weight: 600; background: transparent;
    border: none; padding: 0px; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileInput { background: #ffffff; color: #333333; border: 1px solid #cccccc; border-radius: 4px;
    padding: 6px 12px; font-size: 10pt; min-height: 20px; selection-background-color: #cce0f5;
    selection-color: #1a1a1a; font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileInput:focus { border: 1px solid #0056b3; }
#onlineProfileSaveBtn { background: #0056b3; color: #ffffff; border: none; border-radius: 4px;
    padding: 8px 20px; min-height: 32px; min-width: 120px; font-size: 10pt; font-weight: 600;
    font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileSaveBtn:hover:enabled { background: #004494; }
#onlineProfileSaveBtn:pressed:enabled { background: #003d82; }
#onlineProfileSaveBtn:disabled { background: #a8c5e8; color: #f0f4f8; }
#onlineProfileCancelBtn { background: #ffffff; color: #333333; border: 1px solid #cccccc; border-radius: 4px;
    padding: 8px 20px; min-height: 32px; min-width: 88px; font-size: 10pt; font-weight: normal;
    font-family: 'Segoe UI', Tahoma, sans-serif; }
#onlineProfileCancelBtn:hover { background: #f0f0f0; border: 1px solid #b0b0b0; }
#onlineProfileCancelBtn:pressed { background: #e4e4e4; }
)");
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Both field labels share this name so that one rule styles them; it therefore cannot be used
    // to look up a single label. The same holds for the name of the input fields.
    label->setObjectName(QStringLiteral("onlineProfileFieldLabel"));
    return label;
}

QLineEdit *inputField(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("onlineProfileInput"));
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

OnlineProfileDialog::OnlineProfileDialog(QWidget *parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Online Live Tests — Student Profile");
    setObjectName(QStringLiteral("onlineProfileDialog"));
    setWindowTitle(title);
    // Without the system frame there is no native title bar, so the header built below has to
    // supply the title and the close button. The window title is still set for the desktop to use.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setMinimumWidth(440);
    setStyleSheet(onlineProfileDialogStylesheet());

    auto *root = new QVBoxLayout(this);
    // No margins here, so that the header's dark band reaches the dialog's edges; the body has its
    // own margins.
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("onlineProfileHeader"));
    // The style sheet fixes the close button at 32 pixels, which has to fit into this height.
    header->setFixedHeight(40);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 0, 8, 0);
    headerLayout->setSpacing(8);
    auto *headerTitle = new QLabel(title, header);
    headerTitle->setObjectName(QStringLiteral("onlineProfileHeaderTitle"));
    headerLayout->addWidget(headerTitle, 0, Qt::AlignVCenter);
    headerLayout->addStretch();
    auto *closeButton = new QPushButton(QString(QChar(0x00D7)), header);
    closeButton->setObjectName(QStringLiteral("onlineProfileCloseBtn"));
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setFocusPolicy(Qt::NoFocus);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then land on one
    // that rejects the dialog. This one also takes no focus, so Tab moves among the fields and the
    // lower buttons only.
    closeButton->setAutoDefault(false);
    headerLayout->addWidget(closeButton, 0, Qt::AlignVCenter);
    // Closing by the header counts as Cancel: both end in reject().
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(header);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("onlineProfileBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 20, 24, 20);
    bodyLayout->setSpacing(16);

    auto *subtitle =
        new QLabel(QStringLiteral("Enter your details to register for Online Live Tests."), body);
    subtitle->setObjectName(QStringLiteral("onlineProfileSubtitle"));
    subtitle->setWordWrap(true);
    bodyLayout->addWidget(subtitle);

    auto *form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(12);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The inputs take up all the width beside their labels, whatever the platform style's own
    // policy is.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_nameEdit = inputField(QStringLiteral("Full name (required)"), body);
    m_mobileEdit = inputField(QStringLiteral("Mobile number (optional)"), body);
    // This does not filter the text, so the field can hold letters or too many digits; the check
    // in the lambda below is what keeps such an entry from being saved.
    onlineMakeMobileNumberField(m_mobileEdit);
    form->addRow(fieldLabel(QStringLiteral("Name:"), body), m_nameEdit);
    form->addRow(fieldLabel(QStringLiteral("Mobile:"), body), m_mobileEdit);
    bodyLayout->addLayout(form);
    // Created without text; the first run of the check below fills it or hides it.
    auto *hint = new QLabel(body);
    hint->setObjectName(QStringLiteral("onlineProfileHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    bodyLayout->addWidget(hint);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch();
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), body);
    cancelButton->setObjectName(QStringLiteral("onlineProfileCancelBtn"));
    cancelButton->setCursor(Qt::PointingHandCursor);
    // Keeps Cancel from taking over the default role when it gets the focus, so that Save remains
    // the button for Enter.
    cancelButton->setAutoDefault(false);
    // "&&" shows one ampersand; a single one would make a mnemonic of the C.
    auto *saveButton = new QPushButton(QStringLiteral("Save && Continue"), body);
    saveButton->setObjectName(QStringLiteral("onlineProfileSaveBtn"));
    saveButton->setCursor(Qt::PointingHandCursor);
    // Enter in a field presses Save. While Save is disabled Enter does nothing, so an incomplete
    // form cannot be accepted from the keyboard.
    saveButton->setDefault(true);
    saveButton->setEnabled(false);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    bodyLayout->addLayout(buttons);
    root->addWidget(body);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
    // Save waits for a name and for a mobile number whole or none, and the
    // hint says which is missing.
    const auto follow = [this, saveButton, hint] {
        // One answer drives both widgets, so they cannot disagree. With a name and "98765" the
        // problem is the sentence about 10 digits: Save is off and the hint is shown. With the
        // mobile field emptied the problem is empty: Save is on and the hint hidden. Both fields
        // must exist before this runs, as the accessors use them unchecked.
        const QString problem = onlineProfileEntryProblem(studentName(), mobileNumber());
        saveButton->setEnabled(problem.isEmpty());
        hint->setText(problem);
        hint->setVisible(!problem.isEmpty());
    };
    connect(m_nameEdit, &QLineEdit::textChanged, this, follow);
    connect(m_mobileEdit, &QLineEdit::textChanged, this, follow);
    // No textChanged has fired yet, so the state for the empty form is set by hand: the hint asks
    // for the name from the start.
    follow();
}

// Trimmed like the text the check judged, so a name of blanks counts as empty.
QString OnlineProfileDialog::studentName() const
{
    return m_nameEdit->text().trimmed();
}

// After an accepted dialog this is 10 digits or empty, empty meaning no number; after a rejected
// one it may be anything typed.
QString OnlineProfileDialog::mobileNumber() const
{
    return m_mobileEdit->text().trimmed();
}
