#pragma once

#include <QString>

class QLineEdit;

// What a student may enter as his profile, one rule for the registration
// dialog of the online live tests and the Update Profile dialog, so that a
// number one of them saved the other takes: a name, and a mobile number of
// exactly 10 digits or none.

inline constexpr int kOnlineMobileNumberDigits = 10;

// The mobile number's rule, which the dialogs, the profile store and the
// facade all ask: trimmed, exactly 10 digits, or empty (no number).
bool onlineMobileNumberAccepted(const QString &mobile);

// Makes a line edit the mobile field. It takes whatever is typed or pasted,
// whole: the rule above judges it and its message says what is wrong, where
// a filter or a length limit would drop or cut it unseen (an 11-digit paste
// cut to 10 digits that pass).
void onlineMakeMobileNumberField(QLineEdit *field);

// What the fields still need before the profile can be saved, as a sentence
// for the student; empty when nothing (Save is enabled exactly then).
QString onlineProfileEntryProblem(const QString &name, const QString &mobile);
