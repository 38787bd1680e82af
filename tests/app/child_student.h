#pragma once

// The program that a test runs in a child process, through its real
// start-up, with a student driving it: what the child reports back to the
// test, and the steps a student takes.

#include "app/main_window.h"
#include "home/typing_session_store.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The file the child reports its steps to, one a line.
inline constexpr char kChildReportVariable[] = "KEYLOOM_TEST_CHILD_REPORT";

inline void childReport(const QString &line)
{
    QFile file(qEnvironmentVariable(kChildReportVariable));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// What the child reported so far, its lines joined.
inline QString childReported(const QString &reportPath)
{
    QFile file(reportPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

inline int historySessionsToday()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto days = TypingSessionStore::loadDailyAggregates(today, today);
    return days.isEmpty() ? 0 : days.first().sessionCount;
}

inline MainWindow *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<MainWindow *>(widget); main && main->isVisible())
            return main;
    return nullptr;
}

// A message box that is up is reported and answered; true when there was one.
inline bool answerMessageBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return false;
    childReport(QStringLiteral("message ") + box->text());
    box->buttons().constFirst()->click();
    return true;
}

// In the child, from start-up on: a student's steps, one every 20 ms.
class StudentDriver : public QObject
{
public:
    StudentDriver() : QObject(QCoreApplication::instance())
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { step(); });
        timer->start(20);
    }

protected:
    virtual void step() = 0;
};

// A test taken as a student takes one, a step a call: the SSC CGL exam
// opened, its first twelve words typed and submitted; true once its result
// dashboard shows, which is then reported and closed.
class StudentTakesATest
{
public:
    bool step(MainWindow *main)
    {
        switch (m_stage) {
        case 0:
            main->on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QStringLiteral("SSC CGL"));
            m_stage = 1;
            return false;
        case 1: {
            if (main->referenceText().isEmpty())
                return false;
            auto *pane = main->findChild<QWidget *>(QStringLiteral("typingInputPane"));
            pane->setFocus();
            const QStringList words = main->referenceText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QTest::keyClicks(pane, words.mid(0, 12).join(QLatin1Char(' ')) + QLatin1Char(' '));
            main->findChild<QPushButton *>(QStringLiteral("submitButton"))->click();
            m_stage = 2;
            return false;
        }
        default: {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("TypingTestResultDashboard"))
                return false;
            childReport(QStringLiteral("dashboard"));
            modal->close();
            return true;
        }
        }
    }

private:
    int m_stage = 0;
};
