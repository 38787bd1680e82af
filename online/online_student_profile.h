#pragma once

#include <QString>

// The student as the online profile store keeps them.
struct OnlineStudentProfile
{
    QString name;        // upper case once loaded from profile.json
    QString mobile;      // trimmed; may be empty
    QString hwid;        // device id, 24 upper-case hex characters
    QString roll_number; // decimal digits
};
