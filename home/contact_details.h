#pragma once

#include <QString>

// The publisher's contact lines shown by the ribbon, the tab-bar link and the
// About page. Each comes from one CMake cache setting (KEYLOOM_SUPPORT_PHONE,
// KEYLOOM_SUPPORT_EMAIL, KEYLOOM_SUPPORT_WEBSITE). They are empty unless a
// build sets them, and the home screen shows no line for an empty one: a
// student is never shown a number or an address nobody answers.
QString keyloomSupportTelephone();
QString keyloomSupportEmail();
QString keyloomSupportWebsite();

namespace contact_test_seams {

// Replaces the built contact lines for the rest of the process (tests that
// need a build that sets them); restoreBuiltContactDetails undoes it.
void setContactDetails(const QString &telephone, const QString &email, const QString &website);
void restoreBuiltContactDetails();

} // namespace contact_test_seams
