#pragma once

#include <QString>

// Turns the name and mobile of the profile dialog into a registered local
// identity: the dashboard profile settings and profile.json with this
// machine's device id and a roll number.
class OnlineProfileFacade
{
public:
    OnlineProfileFacade() = delete;

    // True when profile.json was written. An empty name writes nothing; an
    // empty device id or a failed write leaves the dashboard settings written.
    static bool saveIdentity(const QString &name, const QString &mobile);
};
