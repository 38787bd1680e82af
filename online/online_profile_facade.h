#pragma once

#include <QString>

// Turns the name and mobile of the profile dialog into a registered local
// identity: the dashboard profile settings and profile.json with this
// machine's device id and a roll number.
class OnlineProfileFacade
{
public:
    OnlineProfileFacade() = delete;

    // True when both profile.json and the dashboard settings were written.
    // An empty name or device id writes nothing. profile.json is written
    // first and put back when the dashboard settings then fail, so that a
    // failed save leaves the identity as it was: the name the sidebar shows
    // and the one stored never part. *failure (when given) receives a
    // sentence for the student.
    static bool saveIdentity(const QString &name, const QString &mobile, QString *failure = nullptr);
};
