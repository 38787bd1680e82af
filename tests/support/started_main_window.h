#pragma once

#include "app/main_window.h"
#include "app/runtime_profile.h"
#include "app/typing_pane_text_edit.h"

#include <QSize>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

// The main window as the program starts it, at the student's usual screen
// size (1366 x 768) unless told another, once its start-up is done: on the
// home screen, the first exercise loaded. A window that never gets there
// stops the test at once.
inline std::unique_ptr<MainWindow> startedMainWindow(const QString &language = QStringLiteral("english"),
                                                     const QSize &size = QSize(1366, 768))
{
    auto w = std::make_unique<MainWindow>(language, runtime_profile_for_processors(4));
    w->resize(size);
    w->show();
    if (!QTest::qWaitFor([&] { return w->startupReady(); }, 10000))
        qFatal("the window did not finish its start-up");
    return w;
}

// The same window on its typing page, the keys going to the typing pane.
inline std::unique_ptr<MainWindow> startedOnTypingPage(const QString &language = QStringLiteral("english"),
                                                       const QSize &size = QSize(1366, 768))
{
    auto w = startedMainWindow(language, size);
    w->pageStack()->setCurrentWidget(w->typingPage());
    w->typingPage()->findChild<QWidget *>(QStringLiteral("typingInputPane"))->setFocus();
    return w;
}

// Keys typed into the typing pane, as the student types them.
inline void typeIntoTypingPane(MainWindow &w, const QString &text)
{
    auto *pane = w.findChild<TypingPaneTextEdit *>(QStringLiteral("typingInputPane"));
    if (pane == nullptr)
        qFatal("the window has no typing pane");
    pane->setFocus();
    QTest::keyClicks(pane, text);
}
