#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QDialog;
class QScrollBar;
class QTextEdit;
class QTimer;
class QWidget;

// The "Comparison Paragraph" dialog: the reference as far as the student
// got above his typed paragraph, word for word, laid out to the same width
// and height with coupled scroll bars so that a word stands at the same
// height in both panes.

struct ComparisonParagraphs
{
    QString reference; // inner HTML of the reference paragraph
    QString typed;
};

// The comparison font: the Hindi family at 14 pt or the English one at 13 pt.
QFont comparison_paragraph_font(bool hindi);
// Both paragraphs, before they are wrapped into their paragraph element.
ComparisonParagraphs build_comparison_paragraphs(const QList<QVariant> &rows, bool hindi, const QFont &font);
// The wrapped paragraph as it goes into a pane.
QString wrap_comparison_paragraph_html(const QString &inner, bool hindi);
QString make_comparison_omission_placeholder_html(const QString &word, const QFont &font);
QString build_comparison_invisible_run_px(const QFont &font, int px);

// Lays both panes out to one width and height once the dialog has a size,
// again after resizes (debounced), and keeps their scroll bars together.
class ComparisonScrollCoupler : public QObject
{
    Q_OBJECT
public:
    ComparisonScrollCoupler(QTextEdit *reference, QTextEdit *typed, QDialog *dialog, QObject *parent);
    ~ComparisonScrollCoupler() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void run_stabilized_layout(bool force);
    bool isLaidOut() const { return layout_done; }

private:
    QTextEdit *reference_pane;
    QTextEdit *typed_pane;
    // The filter tells what it watches apart by address alone: the dialog
    // deletes its panes before this coupler and sends it events meanwhile.
    const QObject *reference_viewport;
    const QObject *typed_viewport;
    QDialog *dialog;
    QTimer *relayout_timer;
    int last_shared_width = -1;
    bool layout_done = false;
    std::shared_ptr<bool> sync_guard;
    bool scroll_bars_linked = false;
};

void sync_paired_vertical_scroll_bars_proportional(QScrollBar *source, QScrollBar *target,
                                                   const std::shared_ptr<bool> &guard, QTextEdit *targetPane);

// The dialog, not yet run; the caller sizes and runs it.
QDialog *create_comparison_paragraph_dialog(QWidget *parent, bool hindi, const QList<QVariant> &rows);
void show_comparison_paragraph_dialog(QWidget *parent, bool hindi, const QList<QVariant> &rows);
