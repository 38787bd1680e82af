/*
 * Shows the breakdown HTML in a read-only text view placed inside a scroll area. The view has no
 * scroll bars and keeps its minimum height equal to its laid-out text plus its frame, so the
 * surrounding area does the scrolling. One function builds the dialog, and the other also sizes
 * it, runs it and destroys it afterwards.
 */
#include "app/error_breakdown_dialog.h"

#include "app/error_breakdown_html.h"
#include "app/result_dashboard_helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QPushButton>
#include <QScopedPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QDialog *create_error_breakdown_dialog(QWidget *parent, const QHash<QString, QVariant> &result, bool hindi,
                                       const QString &mistakesTable, const QList<QVariant> &rows,
                                       const QString &englishFontFamily)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("ErrorBreakdownDialog"));
    dialog->setWindowTitle(QStringLiteral("Detailed Error Breakdown & Rules"));
    dialog->setStyleSheet(QStringLiteral("QDialog { background-color: #f8f9fa; }"));
    auto *layout = new QVBoxLayout(dialog);

    auto *scroll = new QScrollArea(dialog);
    // Lets the area stretch the view to its own width, so the text wraps there, while the view's
    // minimum height is still respected and makes the area scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Created without a parent; the scroll area takes ownership when it is given the view below.
    auto *view = new QTextEdit;
    view->setObjectName(QStringLiteral("ErrorBreakdownView"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    view->setStyleSheet(QStringLiteral(
        "background-color: white; border: 1px solid #ced4da; border-radius: 8px; padding: 10px;"));
    if (hindi)
        apply_hindi_rich_text_edit_font(view, 11);
    view->setHtml(build_error_breakdown_html(result, hindi, mistakesTable, rows, englishFontFamily));
    // A provisional width, as the view has no real size yet. It gives the first height something
    // to work from, until the view lays its text out at its actual width.
    view->document()->setTextWidth(700);
    // The view is as tall as its text, so that the scroll area scrolls it:
    // the text as laid out at the view's own width, with the border and
    // padding around it, or its last lines would be cut off.
    const auto fitHeight = [view](const QSizeF &size) {
        // The difference between view and viewport is the room taken by border and padding,
        // counted as at least 12 pixels. A view of 640 with a viewport of 618 gives 22, so text
        // 500.3 high asks for 501 + 22 = 523.
        const int chrome = std::max(12, view->height() - view->viewport()->height());
        view->setMinimumHeight(std::max(1, static_cast<int>(std::ceil(size.height())) + chrome));
    };
    // Called by hand once, because the connection below is made after the text was set and reports
    // later changes alone.
    fitHeight(view->document()->size());
    // A resize that wraps the text differently changes the document's height, and this passes it
    // on to the view. The view is the connection's context, so the lambda cannot run after the
    // view is gone.
    QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     view, fitHeight);
    scroll->setWidget(view);
    layout->addWidget(scroll, 1);

    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("ErrorBreakdownCloseButton"));
    close->setStyleSheet(
        QStringLiteral("background-color: rgb(39, 88, 187); color: white; font-weight: bold; "
                       "font-size: 12pt; border-radius: 5px; min-height: 35px;"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close);
    return dialog;
}

void show_error_breakdown_dialog(QWidget *parent, const QHash<QString, QVariant> &result, bool hindi,
                                 const QString &mistakesTable, const QList<QVariant> &rows,
                                 const QString &englishFontFamily)
{
    // The scoped pointer destroys the dialog as soon as exec has returned, rather than leaving it
    // to the parent.
    QScopedPointer<QDialog> dialog(
        create_error_breakdown_dialog(parent, result, hindi, mistakesTable, rows, englishFontFamily));
    resize_and_center_dialog(dialog.data(), QSize(750, 650), parent);
    dialog->exec();
}
