#pragma once

#include <QFrame>
#include <QPushButton>
#include <QVector>

#include <functional>

class QStackedWidget;
class QTabWidget;

// A checkable page tab of the ribbon; its look follows the dynamic property
// "ribbonState" ("active"/"inactive").
class RibbonTab : public QPushButton
{
    Q_OBJECT
public:
    RibbonTab(const QString &text, QWidget *parent);
};

// The dark band of page tabs under the home screen's tab bar: four tabs that
// switch the page stack and follow it, and the support contact on the right.
class RibbonWidget : public QFrame
{
    Q_OBJECT
public:
    RibbonWidget(QStackedWidget *stack, QWidget *parent, std::function<void(int)> onTabClicked);

    const QVector<RibbonTab *> &tabs() const { return m_tabs; }

private:
    void onTabButtonClicked(RibbonTab *tab);
    void syncToPage(int index);

    QStackedWidget *m_stack = nullptr;
    QVector<RibbonTab *> m_tabs;
    std::function<void(int)> m_onTabClicked;
};

// Keeps a flat link with the publisher's web-site address at the right end of
// a tab widget's tab bar, at every size, and hides it with the bar.
class TabBarWebsiteLinkOverlay : public QObject
{
    Q_OBJECT
public:
    TabBarWebsiteLinkOverlay(QTabWidget *tabWidget, QObject *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTabWidget *m_tabWidget = nullptr;
    QPushButton *m_linkButton = nullptr;
};

// Sets the ribbon look property and re-polishes the widget.
void setRibbonState(QWidget *widget, bool active);
