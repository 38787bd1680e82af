/*
 * Keeps one process-wide set of support contact lines, filled from the build's macros on first
 * use; the getters return copies and the test seams overwrite the same object, so a change reaches
 * only later reads.
 */
#include "home/contact_details.h"

#ifndef KEYLOOM_SUPPORT_PHONE
#error "KEYLOOM_SUPPORT_PHONE is set by home/CMakeLists.txt"
#endif

namespace {

struct ContactDetails
{
    QString telephone = QStringLiteral(KEYLOOM_SUPPORT_PHONE).trimmed();
    QString email = QStringLiteral(KEYLOOM_SUPPORT_EMAIL).trimmed();
    QString website = QStringLiteral(KEYLOOM_SUPPORT_WEBSITE).trimmed();
};

ContactDetails &contactDetails()
{
    static ContactDetails details;
    return details;
}

} // namespace

QString keyloomSupportTelephone()
{
    return contactDetails().telephone;
}

QString keyloomSupportEmail()
{
    return contactDetails().email;
}

QString keyloomSupportWebsite()
{
    return contactDetails().website;
}

namespace contact_test_seams {

void setContactDetails(const QString &telephone, const QString &email, const QString &website)
{
    // Trimmed like the built values, so text of spaces alone counts as an empty line.
    contactDetails() = {telephone.trimmed(), email.trimmed(), website.trimmed()};
}

void restoreBuiltContactDetails()
{
    contactDetails() = ContactDetails();
}

} // namespace contact_test_seams
