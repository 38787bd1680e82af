#pragma once

// What of a window's texts the student cannot read whole, as the texts-fit
// tests look for it: a label, button, check box, radio button, group or tab
// title, list or table item, header section or combo box text that has less
// room than its text needs, on its own or where a parent cuts it off; a
// table or text whose content cannot scroll into view; and widgets of one
// layout that overlap.

#include "app/program_startup.h"
#include "engine/display/hindi_font_family.h"
#include "foundation/ui/eliding_combo_box.h"
#include "foundation/ui/keyloom_fonts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtMath>
#include <QtTest>

#include <functional>

namespace texts_fit {

// A list, table or selector that shortens its items with an ellipsis by
// design (the online page's Top Rankers table cuts a long name so, and its
// exercise selector a long title) carries this property set true by the
// test; its items are then whole as shown.
inline constexpr char kShortensItsItems[] = "textsFitShortensItsItems";

inline int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width a button needs to show its text whole, as its style measures it
// (padding, border and margins around the text; no minimum widths of push
// buttons); -1 for tool buttons, measured by their size hint.
inline int buttonWidthNeeded(QAbstractButton *button, int textWidth)
{
    QStyle *style = button->style();
    const QSize text(textWidth, button->fontMetrics().height());
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        QSize content = text;
        if (!push->icon().isNull())
            content.rwidth() += push->iconSize().width() + 4;
        return style->sizeFromContents(QStyle::CT_PushButton, &option, content, push).width();
    }
    // A check box or radio button asks for no more than its text and
    // indicator; its size hint (style sheets included) is what it needs.
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return button->sizeHint().width();
    return -1;
}

// Whether the content of a scroll area can be scrolled into view.
inline bool scrolls(const QAbstractScrollArea *area)
{
    return area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
           area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// The part of the widget, in its own coordinates, that its parents leave on
// screen; a parent whose content scrolls cuts nothing off for good.
inline QRect shownRect(const QWidget *w)
{
    QRect shown = w->rect();
    if (w->isWindow())
        return shown;
    for (const QWidget *parent = w->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()))
            if (area->viewport() == parent && scrolls(area))
                break;
        shown &= QRect(parent->mapTo(w->window(), QPoint(0, 0)) - w->mapTo(w->window(), QPoint(0, 0)),
                       parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

class Report
{
public:
    void cut(const QWidget *w, const QString &text, int need, int have, const char *unit)
    {
        lines << QStringLiteral("%1 %2 \"%3\": needs %4 %5, shows %6")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                          text.simplified().left(70))
                     .arg(need)
                     .arg(QString::fromLatin1(unit))
                     .arg(have);
    }
    // A widget its parents do not leave whole on screen.
    void sayIfCutOff(const QWidget *w)
    {
        const QRect shown = shownRect(w);
        if (shown != w->rect())
            say(w, QStringLiteral("cut off by its parent: %1 x %2 of %3 x %4 px shown")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(w->width())
                       .arg(w->height()));
    }
    void say(const QWidget *w, const QString &what)
    {
        lines << QStringLiteral("%1 %2: %3")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), what);
    }
    QStringList lines;
};

inline void checkLabel(QLabel *label, Report *report)
{
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return;
    const int margin = label->margin();
    const QRect room =
        label->contentsRect().adjusted(margin, margin, -margin, -margin).intersected(shownRect(label));
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const QString plain = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width()) - (label->height() - room.height());
        if (need > room.height() + 1)
            report->cut(label, plain, need, room.height(), "px high");
        return;
    }
    int need = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        need = qCeil(document.idealWidth());
    } else {
        need = widestLine(label->fontMetrics(), text);
    }
    if (need > room.width() + 1)
        report->cut(label, plain, need, room.width(), "px");
}

inline void checkButton(QAbstractButton *button, Report *report)
{
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty())
        return;
    int need = buttonWidthNeeded(button, widestLine(button->fontMetrics(), text));
    if (need < 0)
        need = button->sizeHint().width();
    const int have = qMin(button->width(), shownRect(button).width());
    if (need > have + 1)
        report->cut(button, text, need, have, "px");
    const int high = shownRect(button).height();
    const int lines = text.count(QLatin1Char('\n')) + 1;
    if (lines * button->fontMetrics().height() > high + 1)
        report->cut(button, text, lines * button->fontMetrics().height(), high, "px high");
}

inline void checkGroupTitle(QGroupBox *group, Report *report)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = group->style()
                            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
                            .intersected(shownRect(group));
    const int need = group->fontMetrics().horizontalAdvance(withoutMnemonic(group->title()));
    if (need > label.width() + 1)
        report->cut(group, group->title(), need, label.width(), "px");
}

inline void checkCombo(QComboBox *combo, bool shortenedIsWhole, Report *report)
{
    if (combo->currentText().isEmpty())
        return;
    if (auto *eliding = qobject_cast<ElidingComboBox *>(combo)) {
        // It never cuts its text; it may shorten it with an ellipsis.
        if (!shortenedIsWhole && !combo->property(kShortensItsItems).toBool() &&
            eliding->shownText() != combo->currentText())
            report->say(
                combo,
                QStringLiteral("\"%1\" shortened to \"%2\"").arg(combo->currentText(), eliding->shownText()));
        return;
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    const QRect field =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .intersected(shownRect(combo));
    // A line edit keeps a small margin on each side of its text.
    const int need =
        combo->fontMetrics().horizontalAdvance(combo->currentText()) + (combo->isEditable() ? 4 : 0);
    if (need > field.width() + 1)
        report->cut(combo, combo->currentText(), need, field.width(), "px");
}

inline void checkItemView(QAbstractItemView *view, Report *report)
{
    if (view->textElideMode() != Qt::ElideNone && view->property(kShortensItsItems).toBool())
        return;
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QRect viewport = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QRect cell = view->visualRect(index);
            if (!cell.isValid() || !viewport.intersects(cell))
                continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = cell;
            option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
            const QSize need = view->itemDelegate(index)->sizeHint(option, index);
            if (need.width() > cell.width() + 1)
                report->cut(view, text, need.width(), cell.width(), "px");
        }
    }
}

// A table, list or text whose scroll bars are off must show all of it.
inline void checkUnscrolledContent(QAbstractScrollArea *area, Report *report)
{
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && area->verticalScrollBar()->maximum() > 0)
        report->say(
            area,
            QStringLiteral("%1 px of its content cut off below").arg(area->verticalScrollBar()->maximum()));
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        area->horizontalScrollBar()->maximum() > 0)
        report->say(area, QStringLiteral("%1 px of its content cut off at the side")
                              .arg(area->horizontalScrollBar()->maximum()));
}

// The size hints Qt keeps to the classes themselves, reached through member
// pointers: a pointer named through the subclass has the base class's type,
// so the real object is never cast to a class it is not.
struct TabBarSizes : QTabBar
{
    static QSize of(const QTabBar *bar, int i) { return (bar->*&TabBarSizes::tabSizeHint)(i); }
};
struct HeaderSizes : QHeaderView
{
    static QSize of(const QHeaderView *header, int i)
    {
        return (header->*&HeaderSizes::sectionSizeFromContents)(i);
    }
};

inline void checkTabs(QTabBar *bar, Report *report)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        const int need = TabBarSizes::of(bar, i).width();
        const int have = bar->tabRect(i).intersected(shownRect(bar)).width();
        if (need > have + 1)
            report->cut(bar, bar->tabText(i), need, have, "px");
    }
}

inline void checkHeader(QHeaderView *header, Report *report)
{
    if (header->orientation() != Qt::Horizontal)
        return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
        const int need = HeaderSizes::of(header, i).width();
        if (!text.isEmpty() && need > header->sectionSize(i) + 1)
            report->cut(header, text, need, header->sectionSize(i), "px");
    }
}

// Widgets laid out side by side or one above the other never cover each
// other.
inline void checkOverlaps(QWidget *w, Report *report)
{
    QLayout *layout = w->layout();
    if (!layout)
        return;
    QList<QWidget *> items;
    const std::function<void(QLayout *)> collect = [&](QLayout *l) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem *item = l->itemAt(i);
            if (item->widget() && item->widget()->isVisible())
                items << item->widget();
            else if (item->layout())
                collect(item->layout());
        }
    };
    collect(layout);
    for (int i = 0; i < items.size(); ++i) {
        for (int j = i + 1; j < items.size(); ++j) {
            const QRect both = items[i]->geometry() & items[j]->geometry();
            if (both.width() > 1 && both.height() > 1)
                report->say(items[i], QStringLiteral("covers %1 %2 by %3 x %4 px")
                                          .arg(QString::fromLatin1(items[j]->metaObject()->className()),
                                               items[j]->objectName())
                                          .arg(both.width())
                                          .arg(both.height()));
        }
    }
}

// Every visible widget of the window and its children, by the rules above.
// scrolledByProgram names widgets whose content scrolls by other means; with
// shortenedIsWhole a list that shortens its text with an ellipsis passes.
inline QStringList cutTexts(QWidget *window, const QStringList &scrolledByProgram = {},
                            bool shortenedIsWhole = false)
{
    Report report;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        w->ensurePolished();
        checkOverlaps(w, &report);
        if (auto *label = qobject_cast<QLabel *>(w))
            checkLabel(label, &report);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            checkButton(button, &report);
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            checkGroupTitle(group, &report);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            checkCombo(combo, shortenedIsWhole, &report);
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            checkTabs(bar, &report);
        else if (auto *header = qobject_cast<QHeaderView *>(w))
            checkHeader(header, &report);
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            if (!qobject_cast<QHeaderView *>(w))
                checkItemView(view, &report);
        }
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (!scrolledByProgram.contains(area->objectName()) && !qobject_cast<QHeaderView *>(w))
                checkUnscrolledContent(area, &report);
            report.sayIfCutOff(area);
        }
    }
    return report.lines;
}

// The named widgets of a page that are not on show whole: hidden, or cut off
// by a parent (the checks above pass over what is not on show at all).
inline QStringList notWhollyShown(QWidget *page, const QStringList &names)
{
    Report report;
    for (const QString &name : names) {
        QWidget *w = page->findChild<QWidget *>(name);
        if (!w)
            report.lines << QStringLiteral("no widget named %1").arg(name);
        else if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            report.say(w, QStringLiteral("not on show"));
        else
            report.sayIfCutOff(w);
    }
    return report.lines;
}

// The fonts and the style sheet the program starts with.
inline void useTheProgramsLook(QApplication *app)
{
    keyloom_load_embedded_fonts_once();
    set_hindi_font_family_provider(&app_font_hindi);
    QString sheet;
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app->setStyleSheet(sheet);
}

// A window that is wider or taller than the screen, or whose layout asks for
// more than the screen has: the window manager cannot fit it, and what lies
// beyond the screen's edge (title buttons among it) is out of reach. The
// window's own area is measured: a maximised window's frame is the window
// manager's to fit.
inline QStringList largerThanScreen(QWidget *window, const QSize &screen)
{
    QStringList lines;
    const auto say = [&](const char *what, const QSize &size) {
        if (size.width() > screen.width() || size.height() > screen.height())
            lines << QStringLiteral("%1 %2 %3 is %4 x %5 px on a %6 x %7 px screen")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(),
                              QString::fromLatin1(what))
                         .arg(size.width())
                         .arg(size.height())
                         .arg(screen.width())
                         .arg(screen.height());
    };
    say("window", window->size());
    // What the window keeps to, its layout's least size unless it set its own.
    say("least size", window->minimumSize());
    return lines;
}

// Fails the test on any finding, telling every one (a failure message alone
// would be cut short).
inline void verdict(const QStringList &findings)
{
    for (const QString &line : findings)
        qWarning("%s", qPrintable(line));
    QVERIFY2(findings.isEmpty(),
             qPrintable(QStringLiteral("%1 texts cut or windows too large").arg(findings.size())));
}

// Test rows "language" and "screen": English and Hindi on the student's
// screens, from the exam centre's 1024 x 768 up.
inline void addLanguageAndScreenRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("screen");
    for (const char *language : {"english", "hindi"}) {
        for (const QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2x%3")
                                         .arg(QLatin1String(language))
                                         .arg(screen.width())
                                         .arg(screen.height())))
                << QString::fromLatin1(language) << screen;
    }
}

} // namespace texts_fit
