#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QFrame;
class QPushButton;
class QScreen;
class QTabWidget;
class QTextEdit;
class QWidget;

// Colours and small widgets shared by the result dashboard, its method
// sheets, the calculation guides and the detail dialogs.

extern const QString kResultDashboardMatteGray;      // title bar, buttons, selected tab, banners
extern const QString kResultDashboardMatteGrayHover; // hovered method tab
extern const QString kResultSectionBorder;           // paragraph view border
extern const QString kResultSectionRadius;
extern const QString kResultBannerPanelFill; // paragraph view ground

// The screen a result window goes on: that of the anchor's window, else the
// primary screen; null when there is none.
QScreen *result_dialog_screen(const QWidget *anchor);

// Shows the dashboard maximised, at that size from the start: a window
// manager maximises a window only after its first show, and the dashboard
// would be laid out (its paragraph included) and painted at its own size
// first. Its own size, centred on the screen, is where the title bar's
// restore button takes it.
void show_result_dashboard_maximized(QDialog *dialog, QWidget *anchor);

// Where the title bar's restore button takes the dashboard: its own size,
// no larger than the screen's area, centred there (so that its title
// buttons stay on the screen).
QRect result_dashboard_restored_geometry(const QSize &own, const QRect &area);

// Sizes a result sub-dialog to at most the screen of the anchor's window
// less 32 pixels (never below 280 x 240) and centres it there; without a
// screen the limits are 992 x 736 inside 1024 x 768.
void resize_and_center_dialog(QDialog *dialog, const QSize &wanted, QWidget *anchor);

// The Kruti Dev family at the size, normal weight, full hinting, antialiased:
// the view's font and its document's default font.
void apply_hindi_rich_text_edit_font(QTextEdit *view, int pointSize);

// Fixes the method tab widget's height to what its current page needs, so
// that the paragraph view below gets the rest.
void sync_result_dashboard_method_tab_height(QTabWidget *tabs);
// Does so again whenever the tab widget's width changes.
void keep_result_dashboard_method_tab_height(QTabWidget *tabs);

QWidget *build_result_dashboard_title_bar(QDialog *dialog, bool show_window_buttons);
QPushButton *make_result_dashboard_title_button(const QString &text, const QString &objectName, bool isClose);
void sync_result_dashboard_maximize_button(QDialog *dialog, QPushButton *button);

QFrame *make_result_horizontal_divider();
