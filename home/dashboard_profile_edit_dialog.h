#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// "Update Profile": the student's name and mobile number; the roll number is
// fixed to this computer and only shown.
class DashboardProfileEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DashboardProfileEditDialog(QWidget *parent);

    QString fullName() const;
    QString mobileNumber() const;

private:
    void updateSaveEnabled();

    QLineEdit *nameEdit = nullptr;
    QLineEdit *mobileEdit = nullptr;
    QLineEdit *rollEdit = nullptr;
    QLabel *hint = nullptr; // what a disabled Save waits for
    QDialogButtonBox *buttons = nullptr;
};

// The sidebar's two lines: "Name: %1" and "Roll No: %1".
QString dashboardSidebarNameLine();
QString dashboardSidebarRollLine();

// Runs the edit dialog and saves the identity through the profile store;
// true when it was saved (the caller then refreshes, syncs and signals). A
// save that fails is said in a "Profile Not Saved" box and changes nothing.
bool runDashboardProfileEdit(QWidget *parent);

// What the Online Live Tests button found.
enum class OnlineLiveTestsProfile { Existing, Saved, None };
// A student without a stored profile is asked for one first (a failed save
// is said, as above).
OnlineLiveTestsProfile ensureOnlineLiveTestsProfile(QWidget *parent);

// One quiet student sync with the online service; its client is a child of
// parent and deletes itself when done.
void startBackgroundProfileSync(QObject *parent);
