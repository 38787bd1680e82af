#pragma once

#include <QString>

// The publisher's contact lines shown by the ribbon, the tab-bar link and the
// About page. Each comes from one CMake cache setting (KEYLOOM_SUPPORT_PHONE,
// KEYLOOM_SUPPORT_EMAIL, KEYLOOM_SUPPORT_WEBSITE); the defaults are marked
// placeholders, as no support desk exists yet.
QString keyloomSupportTelephone();
QString keyloomSupportEmail();
QString keyloomSupportWebsite();
