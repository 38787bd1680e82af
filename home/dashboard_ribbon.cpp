/*
 * Draws the band of page tabs and the web-site link laid over the tab bar. The page stack decides
 * which tab is marked: a click runs the owner's callback, then sets the stack's page, and the
 * stack's change signal marks the tabs, so a page changed from elsewhere is followed too. The link
 * belongs to no layout; it is placed by hand whenever the tab widget or its bar reports a change
 * of size or visibility. The telephone block and the link are not created while their contact line
 * is empty.
 */
#include "home/dashboard_ribbon.h"

#include "foundation/service_address.h"
#include "foundation/ui/keyloom_pictures.h"
#include "home/contact_details.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

// Style sheet rules that test a property are matched when a widget is polished, so changing
// ribbonState alone would leave the old look; unpolish and polish match the rules again and
// update() repaints. A null widget is ignored.
void setRibbonState(QWidget *widget, bool active)
{
    if (!widget)
        return;
    widget->setProperty("ribbonState", active ? QStringLiteral("active") : QStringLiteral("inactive"));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

namespace {

// "Customer Care", the telephone icon and the support number.
QFrame *buildContactBlock(QWidget *parent)
{
    auto *contact = new QFrame(parent);
    contact->setObjectName(QStringLiteral("ribbonPurchaseContactLabel"));
    contact->setFrameShape(QFrame::NoFrame);
    auto *contactLayout = new QHBoxLayout(contact);
    contactLayout->setContentsMargins(12, 0, 20, 0);
    contactLayout->setSpacing(6);
    contactLayout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *care = new QLabel(QStringLiteral("Customer Care"), contact);
    care->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *phoneIcon = new QLabel(contact);
    phoneIcon->setObjectName(QStringLiteral("dashIconPixmap"));
    // Without the embedded picture the icon label stays empty, and the two texts are still shown.
    if (keyloomPictureExists(QStringLiteral("ui_phone"))) {
        phoneIcon->setPixmap(keyloomPixmap(QStringLiteral("ui_phone"), QSize(18, 18)));
        phoneIcon->setFixedSize(18, 18);
    }
    auto *phone = new QLabel(keyloomSupportTelephone(), contact);
    phone->setObjectName(QStringLiteral("ribbonSupportTelephone"));
    phone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    contactLayout->addWidget(care, 0, Qt::AlignVCenter);
    contactLayout->addWidget(phoneIcon, 0, Qt::AlignVCenter);
    contactLayout->addWidget(phone, 0, Qt::AlignVCenter);
    auto *shadow = new QGraphicsDropShadowEffect(contact);
    shadow->setColor(QColor(255, 255, 255, 200));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    // The frame takes ownership of the effect, so the effect is not deleted separately.
    contact->setGraphicsEffect(shadow);
    return contact;
}

} // namespace

RibbonTab::RibbonTab(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setObjectName(QStringLiteral("ribbonTab"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RibbonWidget::RibbonWidget(QStackedWidget *stack, QWidget *parent, std::function<void(int)> onTabClicked)
    : QFrame(parent), m_stack(stack), m_onTabClicked(std::move(onTabClicked))
{
    setObjectName(QStringLiteral("Ribbon"));
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("ribbonTabRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 4, 12, 0);
    rowLayout->setSpacing(0);
    outer->addWidget(row);

    auto *folder = new QFrame(row);
    folder->setObjectName(QStringLiteral("ribbonTabFolder"));
    folder->setFrameShape(QFrame::NoFrame);
    auto *folderLayout = new QHBoxLayout(folder);
    folderLayout->setContentsMargins(6, 6, 6, 4);
    folderLayout->setSpacing(4);
    // The order must match the pages in the stack, since a tab's position is used as the page
    // index: "My Progress" at 2 opens page 2.
    const QStringList names = {QStringLiteral("Learning"), QStringLiteral("Typing Tests"),
                               QStringLiteral("My Progress"), QStringLiteral("About")};
    for (int i = 0; i < names.size(); ++i) {
        auto *tab = new RibbonTab(names[i], folder);
        tab->setChecked(i == 1);
        setRibbonState(tab, tab->isChecked());
        connect(tab, &QPushButton::clicked, this, [this, tab] { onTabButtonClicked(tab); });
        folderLayout->addWidget(tab);
        m_tabs.append(tab);
    }
    rowLayout->addWidget(folder, 0, Qt::AlignLeft | Qt::AlignTop);
    rowLayout->addStretch(1);

    // No telephone line at all while the build names no support number.
    if (!keyloomSupportTelephone().isEmpty())
        rowLayout->addWidget(buildContactBlock(row), 0, Qt::AlignRight | Qt::AlignVCenter);

    // QStackedWidget signals only a real change, so if page 1 is already showing,
    // setCurrentIndex(1) emits nothing; the direct syncToPage call marks the tabs in that case
    // too. A null stack leaves the second tab marked by the loop above.
    if (m_stack) {
        connect(m_stack, &QStackedWidget::currentChanged, this, &RibbonWidget::syncToPage);
        m_stack->setCurrentIndex(1);
        syncToPage(m_stack->currentIndex());
    }
}

// Marks the tab at index and clears the others; an index without a tab, such as -1 from an emptied
// stack, clears them all.
void RibbonWidget::syncToPage(int index)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setChecked(i == index);
        setRibbonState(m_tabs[i], i == index);
    }
}

void RibbonWidget::onTabButtonClicked(RibbonTab *tab)
{
    const int index = m_tabs.indexOf(tab);
    if (index < 0) {
        for (RibbonTab *t : m_tabs) {
            t->setChecked(false);
            setRibbonState(t, false);
        }
        return;
    }
    // The callback runs before the page changes, and also when the clicked tab's page is already
    // showing, so the owner can prepare or reset the page either way.
    if (m_onTabClicked)
        m_onTabClicked(index);
    if (m_stack)
        m_stack->setCurrentIndex(index);
}

TabBarWebsiteLinkOverlay::TabBarWebsiteLinkOverlay(QTabWidget *tabWidget, QObject *parent)
    : QObject(parent), m_tabWidget(tabWidget)
{
    if (!m_tabWidget)
        return;
    const QString site = keyloomSupportWebsite();
    // Without an address there is no button and no event filter, so the object stays idle.
    if (site.isEmpty())
        return;
    m_linkButton = new QPushButton(site, m_tabWidget);
    m_linkButton->setObjectName(QStringLiteral("dashTabBarWebsiteLink"));
    m_linkButton->setFlat(true);
    m_linkButton->setAutoFillBackground(false);
    m_linkButton->setAttribute(Qt::WA_NoSystemBackground, true);
    m_linkButton->setCursor(Qt::PointingHandCursor);
    m_linkButton->setFocusPolicy(Qt::NoFocus);
    QFont font = m_linkButton->font();
    font.setBold(true);
    font.setPointSize(14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_linkButton->setFont(font);
    // The handler keeps its own copy of the address and builds the URL at the click; an address
    // that is neither https nor http opens nothing.
    connect(m_linkButton, &QPushButton::clicked, this, [site] {
        const QUrl url = QUrl::fromUserInput(site);
        // Only a web address is handed to the browser: https, or a plain
        // web site ("www.example.org" reads as http).
        if (keyloomIsHttpsAddress(url) || (url.isValid() && url.scheme() == QLatin1String("http")))
            QDesktopServices::openUrl(url);
    });
    // Both are watched: the tab widget's width sets the right end of the link, while the bar's own
    // size and visibility set its height position and whether it shows.
    m_tabWidget->installEventFilter(this);
    if (QTabBar *bar = m_tabWidget->tabBar())
        bar->installEventFilter(this);
    // Deferred to the event loop, because the bar's final geometry is not known while the window
    // is still being built.
    QTimer::singleShot(0, this, &TabBarWebsiteLinkOverlay::place);
}

// Only looks at the events: the base class's result is returned, so the watched widget still
// handles them itself.
bool TabBarWebsiteLinkOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
        place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TabBarWebsiteLinkOverlay::place()
{
    if (!m_tabWidget || !m_linkButton)
        return;
    QTabBar *bar = m_tabWidget->tabBar();
    // isVisibleTo asks whether the bar would show along with the tab widget, so the link can be
    // placed before the window is open; isVisible would be false at that point.
    if (!bar || !bar->isVisibleTo(m_tabWidget)) {
        m_linkButton->hide();
        return;
    }
    m_linkButton->show();
    const QSize hint = m_linkButton->sizeHint();
    const QRect r = bar->geometry();
    // The bar's band is drawn across the whole tab widget, while the tab bar
    // widget itself is only as wide as its tabs: the link keeps to the band.
    const int right = qMax(r.right(), m_tabWidget->width() - 1);
    // In a 900 px tab widget with the bar at 0 to 199 and a link 180 px wide, right is 899 and x
    // is 899 - 180 - 12 = 707. A link too wide for the room starts at the bar's left edge instead
    // of running off it.
    const int x = qMax(right - hint.width() - 12, r.left());
    // Centres the link in the bar's height: top 0, bottom 39 and a link 24 px high give free = 36
    // - 24 = 12 and y = 6. With no room to spare the link sits at the bar's top.
    const int free = qMax(r.bottom() - r.top() - 3, 0) - hint.height();
    const int y = free > 1 ? r.top() + free / 2 : r.top();
    m_linkButton->setGeometry(x, y, hint.width(), hint.height());
    // The tab bar and the pages are siblings of the link and could be drawn over it, so it is
    // brought to the front each time.
    m_linkButton->raise();
}
