/*
 * Builds the dashboard's title bar, shows, folds and restores the window, and sizes the method
 * tabs and sub-dialogs. build_result_dashboard_title_bar ties the window part together: its
 * buttons drive one event filter that folds, unfolds and restyles the dialog, while a second
 * filter on the bar moves it. Each filter is a child of the dialog, bar or tab widget it serves
 * and is deleted with it. show_result_dashboard_maximized leaves a property on the dialog that the
 * maximise button reads later, to decide whether restoring must measure the window afresh.
 */
#include "app/result_dashboard_helpers.h"

#include "foundation/ui/keyloom_fonts.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

// A const at namespace scope is private to its file in C++; the extern declarations in the
// included header are what let other files link to these. They are set up at program start, so
// another file's static initialisers cannot count on them being filled.
const QString kResultDashboardMatteGray = QStringLiteral("#4D4D4D");
const QString kResultDashboardMatteGrayHover = QStringLiteral("#666666");
const QString kResultSectionBorder = QStringLiteral("1px solid #6B9ED1");
const QString kResultSectionRadius = QStringLiteral("2px");
const QString kResultBannerPanelFill = QStringLiteral("#D4E6F8");

namespace {

// Set on a dashboard shown maximised from the start: the title bar's restore
// button takes it to its own size, measured then, with the sheets built
// after the first paint, and not laid out first at a size never shown.
const char kRestoresToOwnSizeProperty[] = "resultDashboardRestoresToOwnSize";

// The rules match by object name, so renaming the dialog, the bar or its title label detaches
// them.
const char kMinimizedDashboardSheet[] =
    "QDialog#TypingTestResultDashboard {  background-color: #4A4A4A;  color: #FFFFFF;  border: 1px solid "
    "#2F2F2F;  "
    "border-radius: 6px;  font-weight: bold;}"
    "QWidget#resultDashboardTitleBar { background-color: #4A4A4A; border: none; }"
    "QLabel#resultDashboardTitleText { color: #FFFFFF; background: transparent; font-weight: bold; }";

// Keeps the maximise button's symbol and the minimised look in step with the
// dashboard's window state, and folds the dashboard for the title bar's "_".
class ResultDashboardDialogStateFilter : public QObject
{
public:
    // The dialog's style sheet is copied here as the normal look, so it has to be set before the
    // title bar is built. Unless the copy is empty, it replaces a different sheet set later at the
    // next state change.
    ResultDashboardDialogStateFilter(QDialog *dialog, QWidget *titleBar, QPushButton *maxButton)
        : QObject(dialog), watched_dialog(dialog), title_bar(titleBar), max_button(maxButton),
          normal_style_sheet(dialog->styleSheet())
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == watched_dialog && event->type() == QEvent::WindowStateChange)
            syncLook();
        // The event is only observed; false passes it on to the dialog.
        return false;
    }

    // A window manager hides a minimised dashboard, and the program it
    // belongs to with it, leaving nothing to click. As a minimised owned
    // window does on Windows, the dashboard folds instead to its title bar, in
    // the minimised look, at the foot of the screen in front of the program.
    void fold()
    {
        if (folded)
            return;
        // Set before the calls below: showNormal() can send a WindowStateChange, and syncLook()
        // must then already see the dialog as folded.
        folded = true;
        unfolded_maximized = watched_dialog->isMaximized();
        unfolded_geometry =
            unfolded_maximized ? watched_dialog->normalGeometry() : watched_dialog->geometry();
        QLayout *layout = watched_dialog->layout();
        unfolded_margins = layout->contentsMargins();
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < layout->count(); ++i) {
            // Only direct items of the dialog's layout are hidden; a nested layout has no widget()
            // and is passed over. The title bar must itself be a direct item, or the widget
            // holding it would be hidden. Widgets hidden earlier are not listed, so unfold() does
            // not reveal them.
            QWidget *widget = layout->itemAt(i)->widget();
            if (widget && widget != title_bar && widget->isVisible()) {
                widget->hide();
                folded_away << widget;
            }
        }
        // Read before setFixedSize() overwrites both limits; unfold() puts them back.
        unfolded_minimum = watched_dialog->minimumSize();
        unfolded_maximum = watched_dialog->maximumSize();
        watched_dialog->showNormal();
        const QScreen *screen = result_dialog_screen(watched_dialog);
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // A width hint of 300 gives 380 on a 1920 pixel wide area, but 360 on one only 360 wide.
        const QSize size(std::min(area.width(), std::max(title_bar->sizeHint().width(), 380)),
                         title_bar->height());
        // A fixed size, so that the restored window's own size cannot come back.
        watched_dialog->setFixedSize(size);
        // QRect::bottom() is the last row inside the area, hence the + 1. With an area of 1040
        // rows from 0 and a bar 36 high, the top is 1039 + 1 - 36 = 1004.
        watched_dialog->move(area.left(), area.bottom() + 1 - size.height());
        syncLook();
    }

    void unfold()
    {
        if (!folded)
            return;
        // Cleared first so that state changes below bring back the normal look. The size limits
        // must return before the geometry, since the fixed size would otherwise hold the window at
        // the strip's size.
        folded = false;
        watched_dialog->setMinimumSize(unfolded_minimum);
        watched_dialog->setMaximumSize(unfolded_maximum);
        watched_dialog->layout()->setContentsMargins(unfolded_margins);
        for (QWidget *widget : qAsConst(folded_away))
            widget->show();
        folded_away.clear();
        if (unfolded_maximized) {
            watched_dialog->showMaximized();
        } else {
            watched_dialog->showNormal();
            watched_dialog->setGeometry(unfolded_geometry);
        }
        syncLook();
    }

    bool isFolded() const { return folded; }

private:
    // Runs on state changes and at the end of fold() and unfold(). A folded dialog is a normal
    // window to Qt, not a minimised one, so the flag is tested as well.
    void syncLook()
    {
        sync_result_dashboard_maximize_button(watched_dialog, max_button);
        if (watched_dialog->isMinimized() || folded)
            watched_dialog->setStyleSheet(QString::fromLatin1(kMinimizedDashboardSheet));
        else if (!normal_style_sheet.isEmpty() && watched_dialog->styleSheet() != normal_style_sheet)
            // Setting a sheet restyles every child, even when it is the same.
            watched_dialog->setStyleSheet(normal_style_sheet);
    }

    QDialog *watched_dialog;
    QWidget *title_bar;
    QPushButton *max_button;
    QString normal_style_sheet;
    bool folded = false;
    bool unfolded_maximized = false;
    // Used by unfold() only if the dialog was not maximised when folded.
    QRect unfolded_geometry;
    QMargins unfolded_margins;
    QSize unfolded_minimum;
    QSize unfolded_maximum;
    // The widgets fold() itself hid, not owned here; none may be deleted while the dialog is
    // folded.
    QList<QWidget *> folded_away;
};

// The method tab widget's height follows its width: a narrower sheet breaks
// its figures onto more lines.
class MethodTabHeightFollowsWidth : public QObject
{
public:
    explicit MethodTabHeightFollowsWidth(QTabWidget *tabs) : QObject(tabs), watched_tabs(tabs)
    {
        tabs->installEventFilter(this);
    }

    // Fixing the height resizes the tab widget again, but at the same width, so the width test
    // keeps this from scheduling itself endlessly. The timer is bound to the tab widget and does
    // not fire once that is deleted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the page has its new width too.
        if (watched == watched_tabs && event->type() == QEvent::Resize &&
            static_cast<QResizeEvent *>(event)->oldSize().width() != watched_tabs->width())
            QTimer::singleShot(0, watched_tabs,
                               [tabs = watched_tabs] { sync_result_dashboard_method_tab_height(tabs); });
        return false;
    }

private:
    QTabWidget *watched_tabs;
};

// Moves the frameless dashboard by its title bar: through the window
// system where it offers that, else by following the mouse. A maximised
// dashboard stays where it is.
class ResultDashboardTitleBarDrag : public QObject
{
public:
    ResultDashboardTitleBarDrag(QDialog *dialog, QWidget *bar) : QObject(bar), watched_dialog(dialog)
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() != Qt::LeftButton || watched_dialog->isMaximized() ||
                watched_dialog->isFullScreen())
                return false;
            QWindow *window = watched_dialog->windowHandle();
            // When the window system takes over the move, dragging stays false and the mouse-move
            // branch below does nothing.
            if (window && window->startSystemMove())
                return true;
            // The distance from the window's corner to the pointer is kept during the drag.
            // Pressed at (500, 110) with the corner at (400, 100), it is (100, 10); a pointer at
            // (520, 130) then puts the corner at (420, 120).
            grab_offset = press->globalPos() - watched_dialog->frameGeometry().topLeft();
            dragging = true;
            return true;
        }
        case QEvent::MouseMove:
            // Testing the held button too stops the window from following the pointer if the
            // release never arrived here.
            if (!dragging || !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
                return false;
            watched_dialog->move(static_cast<QMouseEvent *>(event)->globalPos() - grab_offset);
            return true;
        case QEvent::MouseButtonRelease:
            dragging = false;
            return false;
        default:
            return false;
        }
    }

private:
    QDialog *watched_dialog;
    QPoint grab_offset;
    bool dragging = false;
};

} // namespace

// An own size of 800 x 600 in an area of 1920 x 1040 at the origin lands at (560, 220); one of
// 2000 x 900 is cut to 1920 x 900.
QRect result_dashboard_restored_geometry(const QSize &own, const QRect &area)
{
    QRect restored(QPoint(), own.boundedTo(area.size()));
    restored.moveCenter(area.center());
    return restored;
}

// The filter belongs to the tab widget, so nothing is kept here. It reacts to later width changes
// only; the first height needs its own call to sync_result_dashboard_method_tab_height.
void keep_result_dashboard_method_tab_height(QTabWidget *tabs)
{
    new MethodTabHeightFollowsWidth(tabs);
}

QScreen *result_dialog_screen(const QWidget *anchor)
{
    QScreen *screen = nullptr;
    // windowHandle() is null until the native window exists, so an anchor whose window was never
    // shown may give the primary screen.
    if (anchor && anchor->window() && anchor->window()->windowHandle())
        screen = anchor->window()->windowHandle()->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

void show_result_dashboard_maximized(QDialog *dialog, QWidget *anchor)
{
    if (QScreen *screen = result_dialog_screen(anchor)) {
        // The geometry set next makes the screen's area the window's normal size as well, so a
        // plain showNormal() would hardly shrink it. The property tells the maximise button to
        // work out a smaller size. Without a screen neither is set.
        dialog->setProperty(kRestoresToOwnSizeProperty, true);
        dialog->setGeometry(screen->availableGeometry());
    }
    dialog->showMaximized();
}

// The 280 x 240 floor applies to the limit, not to the wanted size: a wanted width of 200 stays
// 200. For 1200 x 900 on an area of 1366 x 728 the result is 1200 x 696.
void resize_and_center_dialog(QDialog *dialog, const QSize &wanted, QWidget *anchor)
{
    if (!dialog)
        return;
    QScreen *screen = result_dialog_screen(anchor);
    if (!screen) {
        dialog->resize(std::min(wanted.width(), 992), std::min(wanted.height(), 736));
        dialog->setMaximumSize(1024, 768);
        QRect frame = dialog->frameGeometry();
        // (511, 383) is the centre QRect gives for 1024 x 768 at the origin.
        frame.moveCenter(QPoint(511, 383));
        dialog->move(frame.topLeft());
        return;
    }
    const QRect area = screen->availableGeometry();
    dialog->resize(std::min(wanted.width(), std::max(280, area.width() - 32)),
                   std::min(wanted.height(), std::max(240, area.height() - 32)));
    dialog->setMaximumSize(area.size());
    const QRect frame = dialog->frameGeometry();
    const QPoint centre(area.x() + area.width() / 2, area.y() + area.height() / 2);
    dialog->move(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
}

// The point size must be above zero, as QFont requires. A null view is ignored.
void apply_hindi_rich_text_edit_font(QTextEdit *view, int pointSize)
{
    if (!view)
        return;
    QFont font(app_font_hindi());
    font.setPointSize(pointSize);
    font.setWeight(QFont::Normal);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    view->setFont(font);
    view->document()->setDefaultFont(font);
}

void sync_result_dashboard_method_tab_height(QTabWidget *tabs)
{
    if (!tabs || !tabs->currentWidget() || !tabs->tabBar())
        return;
    QWidget *page = tabs->currentWidget();
    // Applies pending style sheet fonts and padding first, so that the hints below measure the
    // page as it will be drawn.
    page->ensurePolished();
    // A sheet whose figures break their lines needs the height of its width;
    // its size hint would ask for the lines of a narrower one.
    int h = page->minimumSizeHint().height();
    const int w = tabs->contentsRect().width();
    // A width of 40 or less is not used for measuring; the size hint serves instead. The minimum
    // size hint remains the lower bound in each case.
    if (w > 40 && page->hasHeightForWidth())
        h = std::max(h, page->heightForWidth(w));
    else if (w > 40 && page->layout() && page->layout()->hasHeightForWidth())
        h = std::max(h, page->layout()->heightForWidth(w));
    else
        h = std::max(h, page->sizeHint().height());
    if (h <= 0)
        return;
    QTabBar *bar = tabs->tabBar();
    // Before the bar has been laid out its geometry is empty, and the size hint stands in.
    const int barHeight = bar->geometry().isValid() ? bar->height() : bar->sizeHint().height();
    const int frame = tabs->style() ? 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 2;
    const int total = h + barHeight + frame;
    // Equal minimum and maximum fix the height. A page of 180, a bar of 30 and a frame width of 1
    // give 180 + 30 + 2 = 212. A page with no height returns earlier and leaves the previous
    // limits.
    tabs->setMinimumHeight(total);
    tabs->setMaximumHeight(total);
}

// The object name is also written into the style sheet's selectors, so it must be usable as an
// identifier there, and changing it afterwards loses the styling. The button has no parent; the
// caller must give it one or add it to a layout.
QPushButton *make_result_dashboard_title_button(const QString &text, const QString &objectName, bool isClose)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFixedSize(34, 26);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    const QString fontSize = isClose ? QStringLiteral("14pt") : QStringLiteral("12pt");
    const QString hover = isClose ? QStringLiteral("#E81123") : QStringLiteral("#004499");
    const QString pressed = isClose ? QStringLiteral("#C50F1F") : QStringLiteral("#003366");
    button->setStyleSheet(
        QStringLiteral("QPushButton#%1 {  background-color: transparent;  color: #FFFFFF;  border: "
                       "none;  border-radius: 2px;  padding: 0;  font-family: 'Segoe UI', Arial, "
                       "sans-serif;  font-size: %2;  font-weight: normal;}QPushButton#%1:hover {  "
                       "background-color: %3;}QPushButton#%1:pressed {  background-color: %4;}")
            .arg(objectName, fontSize, hover, pressed));
    return button;
}

void sync_result_dashboard_maximize_button(QDialog *dialog, QPushButton *button)
{
    if (dialog && button)
        button->setText(dialog->isMaximized() ? QStringLiteral("\u2750") : QStringLiteral("\u25A1"));
}

// The bar is a child of the dialog but is not put in its layout; the caller does that.
QWidget *build_result_dashboard_title_bar(QDialog *dialog, bool show_window_buttons)
{
    auto *bar = new QWidget(dialog);
    bar->setObjectName(QStringLiteral("resultDashboardTitleBar"));
    bar->setFixedHeight(36);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(
        QStringLiteral("QWidget#resultDashboardTitleBar {  background-color: %1;  border: none;  "
                       "border-bottom: 1px solid #3F3F3F;}")
            .arg(kResultDashboardMatteGray));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 4, 6, 4);
    layout->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Typing Test Result Dashboard"), bar);
    title->setObjectName(QStringLiteral("resultDashboardTitleText"));
    title->setStyleSheet(
        QStringLiteral("QLabel#resultDashboardTitleText {  color: #FFFFFF;  background: "
                       "transparent;  border: none;  font-family: 'Segoe UI', Arial, sans-serif;  "
                       "font-weight: bold;  font-size: 11pt;}"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(title);
    layout->addStretch();

    QPushButton *minButton = make_result_dashboard_title_button(
        QStringLiteral("_"), QStringLiteral("resultDashboardMinButton"), false);
    QPushButton *maxButton = make_result_dashboard_title_button(
        QStringLiteral("\u25A1"), QStringLiteral("resultDashboardMaxButton"), false);
    QPushButton *closeButton = make_result_dashboard_title_button(
        QStringLiteral("\u00D7"), QStringLiteral("resultDashboardCloseButton"), true);
    if (!show_window_buttons) {
        // Online: the dashboard can only be left through the submission.
        for (QPushButton *button : {minButton, maxButton, closeButton}) {
            // Giving the buttons a parent leaves them to be deleted with the bar, though they are
            // in no layout and have no handlers.
            button->setParent(bar);
            button->hide();
        }
        return bar;
    }
    for (QPushButton *button : {minButton, maxButton, closeButton})
        layout->addWidget(button, 0, Qt::AlignVCenter);
    new ResultDashboardTitleBarDrag(dialog, bar);
    auto *state = new ResultDashboardDialogStateFilter(dialog, bar, maxButton);
    // The same button folds and unfolds, as it stays visible on the folded strip.
    QObject::connect(minButton, &QPushButton::clicked, dialog,
                     [state] { state->isFolded() ? state->unfold() : state->fold(); });
    QObject::connect(maxButton, &QPushButton::clicked, dialog, [dialog, maxButton, state] {
        // While folded, this button only brings back the state from before folding, maximised or
        // not; unfold() updates the symbol itself.
        if (state->isFolded()) {
            state->unfold();
            return;
        }
        if (dialog->isMaximized()) {
            // The window leaves the maximised state first; then adjustSize() measures the contents
            // as they are now, and the result is fitted to the screen and centred.
            dialog->showNormal();
            if (dialog->property(kRestoresToOwnSizeProperty).toBool()) {
                if (QScreen *screen = result_dialog_screen(dialog)) {
                    dialog->adjustSize();
                    dialog->setGeometry(
                        result_dashboard_restored_geometry(dialog->size(), screen->availableGeometry()));
                }
            }
        } else {
            dialog->showMaximized();
        }
        sync_result_dashboard_maximize_button(dialog, maxButton);
    });
    // reject() ends a running exec() with QDialog::Rejected.
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    sync_result_dashboard_maximize_button(dialog, maxButton);
    dialog->installEventFilter(state);
    return bar;
}

// The divider has no parent; the caller takes ownership by placing it in a layout.
QFrame *make_result_horizontal_divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setMidLineWidth(0);
    return line;
}
