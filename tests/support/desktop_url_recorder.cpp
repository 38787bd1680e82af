/*
 * Registers the object with QDesktopServices as handler for http and https, so
 * QDesktopServices::openUrl() calls open(), which appends the address to opened; the destructor
 * unregisters both schemes, since the handler must not outlive the object.
 */
#include "tests/support/desktop_url_recorder.h"

#include <QDesktopServices>

DesktopUrlRecorder::DesktopUrlRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

DesktopUrlRecorder::~DesktopUrlRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void DesktopUrlRecorder::open(const QUrl &url)
{
    opened << url;
}
