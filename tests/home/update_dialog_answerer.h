/*
 * A repeating timer polls the top-level widgets, so a box is answered even while the code that
 * opened it is blocked in the box's own event loop.
 */
#pragma once

// Answers the update's message boxes as they open, recording their texts.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace update_test {

class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
        m_timer.start();
    }

    QStringList texts;            // text of each box answered
    QStringList informativeTexts; // its informative text
    bool answerYes = false;

private:
    void answer()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box == nullptr || !box->isVisible() || m_answered.contains(box))
                continue;
            // Noted before the click, because a handler of the click may run an event loop in
            // which the timer fires again.
            m_answered << box;
            texts << box->text();
            informativeTexts << box->informativeText();
            QAbstractButton *button = box->button(answerYes ? QMessageBox::Yes : QMessageBox::No);
            // A box with only OK gives null for Yes and No alike.
            if (button == nullptr)
                button = box->button(QMessageBox::Ok);
            button->click();
        }
    }

    QTimer m_timer;
    // A QPointer turns null when its box is deleted, so a later box at the same address still
    // counts as new.
    QList<QPointer<QMessageBox>> m_answered;
};

} // namespace update_test
