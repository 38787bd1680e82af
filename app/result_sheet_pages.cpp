#include "app/result_sheet_pages.h"

#include "app/result_method_sheets.h"

#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using SheetBuilder = QWidget *(*)(const QHash<QString, QVariant> &, const HybridSsotMetrics &, double,
                                  const QString &, int);
const SheetBuilder kBuilders[] = {build_method1_summary_tab, build_method2_summary_tab,
                                  build_method3_summary_tab, build_method4_summary_tab,
                                  build_method5_summary_tab};
constexpr int kMethods = sizeof(kBuilders) / sizeof(kBuilders[0]);
// How long the window must stand unresized after its first paint before the
// other sheets are built: longer than a window manager takes to maximise a
// window it has just mapped.
constexpr int kSettleMs = 250;

} // namespace

ResultSheetPages::ResultSheetPages(QTabWidget *tabs, ResultSheetInputs inputs)
    : QObject(tabs), m_tabs(tabs), m_inputs(std::move(inputs))
{
}

QWidget *ResultSheetPages::addPage()
{
    Q_ASSERT(m_pages.size() < kMethods);
    // The page passes its sheet's size and height-for-width on unchanged.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages.append(page);
    m_built.append(false);
    return page;
}

void ResultSheetPages::build(int index)
{
    if (index < 0 || index >= m_pages.size() || m_built.at(index))
        return;
    m_built[index] = true;
    QWidget *page = m_pages.at(index);
    QWidget *sheet = kBuilders[index](m_inputs.working, m_inputs.metrics, m_inputs.elapsedSeconds,
                                      m_inputs.languageLabel, m_inputs.backspaces);
    page->layout()->addWidget(sheet);
    // On a page already on screen the layout would show it only later.
    if (page->isVisible())
        sheet->show();
}

void ResultSheetPages::buildAll()
{
    for (int i = 0; i < m_pages.size(); ++i)
        build(i);
}

void ResultSheetPages::buildOnScreenFirst(QWidget *window)
{
    build(m_tabs->currentIndex());
    m_settle = new QTimer(this);
    m_settle->setObjectName(QStringLiteral("ResultSheetsSettleTimer"));
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, [this, window] {
        window->removeEventFilter(this);
        buildNextWhenIdle();
    });
    window->installEventFilter(this);
}

bool ResultSheetPages::eventFilter(QObject *, QEvent *event)
{
    // The first paint starts the wait once it is over (the window's paint
    // event comes first in its pass, and on a busy machine the pass may
    // outlast the wait); a resize during the wait (the window manager
    // maximising the window) starts it again. Later paints, of a label or a
    // button, leave it running.
    if (event->type() == QEvent::Paint && !m_settle->isActive())
        QMetaObject::invokeMethod(m_settle, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    else if (event->type() == QEvent::Resize && m_settle->isActive())
        m_settle->start();
    return false;
}

void ResultSheetPages::buildNextWhenIdle()
{
    // One sheet per turn of the event loop, so that input is never held up
    // by more than one sheet.
    const int next = m_built.indexOf(false);
    if (next < 0)
        return;
    build(next);
    QTimer::singleShot(0, this, [this] { buildNextWhenIdle(); });
}
