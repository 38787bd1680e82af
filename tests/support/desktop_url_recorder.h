#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the web addresses (http and https) the program asks the desktop to
// open while it lives, in place of starting a browser.
class DesktopUrlRecorder : public QObject
{
    Q_OBJECT

public:
    DesktopUrlRecorder();
    ~DesktopUrlRecorder() override;
    DesktopUrlRecorder(const DesktopUrlRecorder &) = delete;
    DesktopUrlRecorder &operator=(const DesktopUrlRecorder &) = delete;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);
};
