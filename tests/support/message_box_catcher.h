#pragma once

#include "tests/support/modal_answerer.h"

#include <QMessageBox>
#include <QString>

// The title and text of the next message box, which is closed as soon as it opens.
struct MessageBoxCatcher
{
    QString title;
    QString text;
    void arm()
    {
        whenModalShows([this](QWidget *modal) {
            title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
        });
    }
};
