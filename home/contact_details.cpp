#include "home/contact_details.h"

#ifndef KEYLOOM_SUPPORT_PHONE
#error "KEYLOOM_SUPPORT_PHONE is set by home/CMakeLists.txt"
#endif

QString keyloomSupportTelephone()
{
    return QStringLiteral(KEYLOOM_SUPPORT_PHONE);
}

QString keyloomSupportEmail()
{
    return QStringLiteral(KEYLOOM_SUPPORT_EMAIL);
}

QString keyloomSupportWebsite()
{
    return QStringLiteral(KEYLOOM_SUPPORT_WEBSITE);
}
