#pragma once

#include <QString>

// The system's own words for an errno value, as a failure told to the
// student names its cause.
QString KeyloomErrnoWords(int error);
