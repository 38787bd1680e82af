#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks a student without a profile for a name and an optional mobile number
// before the online live tests open. Accepted by "Save & Continue", which is
// enabled only while the trimmed name is non-empty and the mobile number has
// its 10 digits or none (online_profile_entry.h).
class OnlineProfileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OnlineProfileDialog(QWidget *parent = nullptr);

    QString studentName() const;
    QString mobileNumber() const;

private:
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_mobileEdit = nullptr;
};
