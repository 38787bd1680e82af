#pragma once

#include "engine/hybrid_ssot_metrics.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class QTabWidget;
class QTimer;
class QWidget;

// What the five method sheets are built from.
struct ResultSheetInputs
{
    QHash<QString, QVariant> working; // the dashboard's working copy
    HybridSsotMetrics metrics;
    double elapsedSeconds = 0;
    QString languageLabel; // "English" or "Hindi"
    int backspaces = 0;
};

// The pages of the dashboard's method tabs (child of the tab widget): one
// page per method, in tab order, each filled with its sheet when built. A
// sheet is built once; a page not yet built is empty.
class ResultSheetPages : public QObject
{
public:
    ResultSheetPages(QTabWidget *tabs, ResultSheetInputs inputs);

    // The next method's page, empty, for the tab widget to take.
    QWidget *addPage();
    void build(int index);
    void buildAll();
    // Builds the current tab's sheet now and the others one at a time in
    // idle time once the window stands painted at its size: a short wait
    // ("ResultSheetsSettleTimer", a child of this object) starts once the
    // window's first paint is over and starts again at each resize until it
    // runs out.
    // Under a window manager the first paint may come before the window is
    // maximised, and the sheets would be built inside the wait the student
    // sees for the maximised one.
    void buildOnScreenFirst(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildNextWhenIdle();

    QTabWidget *m_tabs;
    ResultSheetInputs m_inputs;
    QVector<QWidget *> m_pages;
    QVector<bool> m_built;
    QTimer *m_settle = nullptr;
};
