/*
 * Shows a calculation guide in a modal window and waits until it is closed. Each show function has
 * the HTML for its method built and passes it to run_guide, which creates the dialog, sizes it and
 * runs it, in that order. Creating and sizing are linked by object names: the sizing step finds
 * the text and the Close button by the names given at creation. The method number chooses only the
 * window's frame and a link setting, so it has to match the HTML passed with it.
 */
#include "app/calculation_guides.h"

#include "app/calculation_guide_html.h"
#include "app/result_dashboard_helpers.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The scoped pointer deletes the dialog as soon as it closes. With the parent as sole owner, every
// guide opened would stay in memory until the parent itself was destroyed.
void run_guide(QWidget *parent, int method, const QString &html)
{
    QScopedPointer<QDialog> dialog(create_calculation_guide_dialog(parent, method, html));
    resize_and_center_calculation_guide(dialog.data(), method, parent);
    // Blocks in its own event loop until the dialog closes. The result is ignored, as there is
    // nothing to confirm.
    dialog->exec();
}

} // namespace

// The dialog comes back unsized and not shown. A parent, if given, owns it; with a null parent the
// caller has to delete it.
QDialog *create_calculation_guide_dialog(QWidget *parent, int method, const QString &html)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("CalculationGuideDialog"));
    dialog->setWindowTitle(calculation_guide_frame(method).windowTitle);
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog { background-color: #F0F0F0; color: #2C3E50; }QLabel { "
                                         "background-color: transparent; color: "
                                         "#2C3E50; }QPushButton {  background-color: %1;  color: #FFFFFF;  "
                                         "border: none;  border-radius: 3px;  "
                                         "padding: 6px 16px;  font-weight: bold;}QPushButton:hover { "
                                         "background-color: #666666; }QPushButton:pressed "
                                         "{ background-color: #3F3F3F; }")
                              .arg(kResultDashboardMatteGray));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    // The guide's text scrolls where the screen is too short for all of it.
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("CalculationGuideScroll"));
    // Lets the label follow the width of the visible area, so its text wraps there. Without this,
    // and with the horizontal bar switched off, wide text could be cut off out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget below hands it over to the scroll area.
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("CalculationGuideText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (method == 2 || method == 3 || method == 5)
        text->setOpenExternalLinks(false);
    text->setText(html);
    scroll->setWidget(text);
    // The stretch of 1 gives spare height to the text, while the button row keeps its own.
    layout->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("CalculationGuideCloseButton"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    return dialog;
}

// Expects a dialog from create_calculation_guide_dialog. If the named text or button or the layout
// is missing, the frame size of the method is used as it is.
void resize_and_center_calculation_guide(QDialog *dialog, int method, QWidget *anchor)
{
    QSize wanted = calculation_guide_frame(method).size;
    auto *text = dialog->findChild<QLabel *>(QStringLiteral("CalculationGuideText"));
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("CalculationGuideCloseButton"));
    if (text && close && dialog->layout()) {
        // As tall as the whole text needs at the guide's width, if that is
        // more than its size: its last row is never left below the edge.
        // Measured beside a scroll bar: one shown while the window settles
        // stays as long as the text needs it at the narrower width.
        dialog->ensurePolished();
        // For a 900 pixel guide with side margins of 18 and, say, a 16 pixel scroll bar, the text
        // is measured at 848. The style has to be applied before this, since the button's padding
        // comes from the style sheet and counts in its size hint.
        const QMargins margins = dialog->layout()->contentsMargins();
        const int textHeight =
            text->heightForWidth(wanted.width() - margins.left() - margins.right() -
                                 dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // Adds up the column from top to bottom. A text of 500 and a button of 28 need 16 + 500 +
        // 12 + 28 + 14 = 570, which replaces a height of 460; a shorter text leaves the frame's
        // height alone.
        wanted.setHeight(qMax(wanted.height(), margins.top() + textHeight + dialog->layout()->spacing() +
                                                   close->sizeHint().height() + margins.bottom()));
    }
    resize_and_center_dialog(dialog, wanted, anchor);
}

void show_method1_calculation_guide(QWidget *parent, const Method1ResultView &view, double minutes)
{
    run_guide(parent, 1, method1_calculation_guide_html(view, minutes));
}

void show_method2_calculation_guide(QWidget *parent, const Method2ResultView &view, bool hindi)
{
    run_guide(parent, 2, method2_calculation_guide_html(view, hindi));
}

void show_method3_calculation_guide(QWidget *parent, const Method3ResultView &view)
{
    run_guide(parent, 3, method3_calculation_guide_html(view));
}

// The minutes are a starting point: the guide shows another time when these do not lead to the
// view's DPH.
void show_method4_calculation_guide(QWidget *parent, const Method4ResultView &view, double minutes)
{
    run_guide(parent, 4, method4_calculation_guide_html(view, minutes));
}

void show_method5_calculation_guide(QWidget *parent, double typedCharacters, double grossWpm, double mistakes,
                                    double netWpm, double marks, const QString &status)
{
    run_guide(parent, 5,
              method5_calculation_guide_html(typedCharacters, grossWpm, mistakes, netWpm, marks, status));
}
