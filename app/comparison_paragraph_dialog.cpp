/*
 * Turns alignment rows into two HTML paragraphs and shows them in two read-only panes, one above
 * the other, that wrap and scroll alike. Each drawn row adds one piece to both paragraphs, with a
 * mark standing in for a word that one side lacks. The dialog is built without any layout
 * matching. A coupler attached at the end waits for the dialog to be shown, then gives both
 * documents one width and height, links the scroll bars and lays out again after the width
 * changes. A flag shared by the scroll connections stops one bar's move from coming back from the
 * other.
 */
#include "app/comparison_paragraph_dialog.h"

#include "app/result_dashboard_helpers.h"
#include "app/result_paragraph.h"
#include "engine/display/resolved_display.h"
#include "engine/records/alignment_display_utils.h"
#include "engine/records/last_typed_row.h"
#include "engine/records/row_kind.h"
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/whole_word_text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The argument goes in as it is, so it must already be HTML: comparison_word prepares each word
// before it reaches one of these spans.
const QString kRefErrSpan =
    QStringLiteral("<span style='background-color:#d4edda; color:#155724;'>%1</span>");
const QString kTypedErrSpan =
    QStringLiteral("<span style='background-color:#f8d7da; color:#721c24; font-weight:bold;'>%1</span>");
// Serves as the background of the omission mark and also as the text colour of the filler letters
// around it. The two must stay equal, or the filler letters would show.
const QString kOmissionBg = QStringLiteral("#f8d7da");

// The vertical bars are kept on permanently because a bar that came and went with the text length
// would change the viewport width, and with it the line breaks of one pane only.
void setup_comparison_pane_scroll_policies(QTextEdit *reference, QTextEdit *typed)
{
    for (QTextEdit *pane : {reference, typed}) {
        pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // The extent is read once, from the reference pane, and used for both bars, so that both take
    // the same width from their panes.
    const int w = reference->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, reference);
    reference->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(w));
    // The typed pane's bar takes the same room but cannot be seen: the
    // reference bar drives both.
    typed->verticalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 0px; border: none; }"
            "QScrollBar::handle:vertical { background: transparent; min-height: 0px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(w));
}

// Gives the width both texts must wrap to: the narrower of the two viewports, so that 690 and 688
// give 688 and neither text is cut off at the side. The result 0 means there is nothing to measure
// yet, and callers must not lay out with it.
int comparison_shared_text_width(QTextEdit *reference, QTextEdit *typed)
{
    setup_comparison_pane_scroll_policies(reference, typed);
    // The new bar policies and styles change the viewports through pending events, so these are
    // handled before measuring. User input is held back, so that a click or key cannot act on the
    // dialog in the middle of a layout.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QWidget *a = reference->viewport();
    const QWidget *b = typed->viewport();
    if (a && b)
        return std::min(a->width(), b->width());
    if (a)
        return a->width();
    if (b)
        return b->width();
    return 0;
}

// Sets what decides the line breaks, and must be called with the same width for both panes. Left
// alignment is just the document's default here: apply_comparison_blocks_justify then sets the
// alignment on the blocks themselves, which takes precedence.
void refresh_comparison_document_layout(QTextEdit *pane, int width)
{
    QTextDocument *doc = pane->document();
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    // The margin is taken out of the text width on both sides, so unequal margins would give
    // unequal lines even at the same width.
    doc->setDocumentMargin(4);
    doc->setTextWidth(width);
}

// Justifies each block of the pane. It runs again after padding, which works because it changes
// nothing but the alignment.
void apply_comparison_blocks_justify(QTextEdit *pane)
{
    QTextCursor cursor(pane->document());
    // The edit block groups the format changes into one, instead of having the document react to
    // each block in turn.
    cursor.beginEditBlock();
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        // Starts from the block's present format, so that the line height from the HTML and any
        // bottom margin added as padding survive.
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignJustify);
        at.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void pad_comparison_document_to_height(QTextEdit *pane, double target)
{
    QTextDocument *doc = pane->document();
    const double height = doc->size().height();
    // Half a pixel of difference is accepted as equal: 430.6 against 431 is left alone, where
    // rounding up would otherwise add a whole pixel.
    if (height + 0.5 >= target)
        return;
    QTextBlock last = doc->lastBlock();
    QTextCursor cursor(last);
    QTextBlockFormat format = last.blockFormat();
    // The gap is added to the margin already there, since the measured height includes that
    // margin; replacing it would lose earlier padding.
    format.setBottomMargin(format.bottomMargin() + std::ceil(target - height));
    format.setAlignment(Qt::AlignJustify);
    cursor.setBlockFormat(format);
}

// Brings both documents to one width, then to one height. Returns false, with the documents
// untouched, if a pane is null or no width is known yet; the caller then must not count the layout
// as done.
bool finalize_comparison_pane_layout(QTextEdit *reference, QTextEdit *typed)
{
    if (!reference || !typed)
        return false;
    const int width = comparison_shared_text_width(reference, typed);
    if (width <= 0)
        return false;
    refresh_comparison_document_layout(reference, width);
    refresh_comparison_document_layout(typed, width);
    apply_comparison_blocks_justify(reference);
    apply_comparison_blocks_justify(typed);
    // Measured after both texts have their final width and alignment, because either can change
    // the number of lines and so the height.
    const double target =
        std::max(reference->document()->size().height(), typed->document()->size().height());
    pad_comparison_document_to_height(reference, target);
    pad_comparison_document_to_height(typed, target);
    for (QTextEdit *pane : {reference, typed}) {
        apply_comparison_blocks_justify(pane);
        // Marking the whole content dirty makes the document lay itself out afresh with the new
        // formats. adjustSize then picks a width of its own, so the shared width has to be set
        // again after it.
        pane->document()->markContentsDirty(0, pane->document()->characterCount());
        pane->document()->adjustSize();
        pane->document()->setTextWidth(width);
    }
    const QTextDocument *a = reference->document();
    const QTextDocument *b = typed->document();
    qDebug().noquote() << QStringLiteral(
                              "CMP_LAYOUT_FINAL ref_vp=%1 typed_vp=%2 text_w=%3/%4 doc_h=%5/%6 margin=%7/%8")
                              .arg(reference->viewport()->width())
                              .arg(typed->viewport()->width())
                              .arg(a->textWidth())
                              .arg(b->textWidth())
                              .arg(a->size().height())
                              .arg(b->size().height())
                              .arg(a->documentMargin())
                              .arg(b->documentMargin());
    // A mismatch is logged and nothing more: the function still returns true. The alignment is
    // compared on the first block of each document, not on every block.
    if (reference->viewport()->width() != typed->viewport()->width() || a->textWidth() != b->textWidth() ||
        a->documentMargin() != b->documentMargin() ||
        reference->verticalScrollBar()->width() != typed->verticalScrollBar()->width() ||
        a->begin().blockFormat().alignment() != b->begin().blockFormat().alignment() ||
        a->defaultTextOption().wrapMode() != b->defaultTextOption().wrapMode())
        qWarning() << "CMP_LAYOUT_FINAL DRIFT detected \u2014 comparison panes are not matched";
    return true;
}

// Connects the bars in both directions, so that either can lead. The connections live as long as
// the context object, and each holds its own share of the guard, which therefore lasts as long as
// they do. Calling this twice for the same bars would double every connection.
void link_paired_vertical_scroll_bars(QScrollBar *a, QScrollBar *b, QTextEdit *paneA, QTextEdit *paneB,
                                      QObject *context, const std::shared_ptr<bool> &guard)
{
    if (!a || !b || !guard || !context)
        return;
    const auto connect_direction = [context, guard](QScrollBar *source, QScrollBar *target,
                                                    QTextEdit *targetPane) {
        const auto sync = [source, target, guard, targetPane] {
            sync_paired_vertical_scroll_bars_proportional(source, target, guard, targetPane);
        };
        QObject::connect(source, &QScrollBar::valueChanged, context, sync);
        QObject::connect(source, &QScrollBar::sliderMoved, context, sync);
        // A new range matters even when the value stays: the same value then stands for another
        // fraction of the text, so the other bar has to be placed again.
        QObject::connect(source, &QScrollBar::rangeChanged, context, sync);
    };
    // The pane handed over belongs to the bar being moved, not to the one that leads, as it is the
    // one to repaint.
    connect_direction(a, b, paneB);
    connect_direction(b, a, paneA);
}

// English words are escaped here, since a less-than sign or an ampersand in a word would otherwise
// be read as markup.
QString comparison_word(const QString &word, bool hindi)
{
    return hindi ? performance_summary_hindi_word_html(word, QString()) : word.toHtmlEscaped();
}

} // namespace

// Puts the target at the same fraction of its range as the source. With the source at 100 of 0 to
// 400 and a target range of 0 to 600, the target goes to 150. If either range is empty there is no
// fraction to take, and the target goes to its minimum. It does nothing when a bar or the guard is
// null, or while another sync is running.
void sync_paired_vertical_scroll_bars_proportional(QScrollBar *source, QScrollBar *target,
                                                   const std::shared_ptr<bool> &guard, QTextEdit *targetPane)
{
    if (!source || !target || !guard || *guard)
        return;
    const int sourceRange = source->maximum() - source->minimum();
    const int targetRange = target->maximum() - target->minimum();
    int value = target->minimum();
    if (sourceRange > 0 && targetRange > 0)
        value = target->minimum() +
                static_cast<int>(std::lround(static_cast<double>(targetRange) *
                                             (source->value() - source->minimum()) / sourceRange));
    // Ends the chain early when the bars already agree, as when several signals of one move each
    // ask for a sync.
    if (target->value() == value)
        return;
    *guard = true;
    // The target's own signals are held back so that its move does not start a sync the other way.
    // The earlier state is restored rather than simply cleared, in case signals were already
    // blocked.
    const bool blocked = target->blockSignals(true);
    target->setValue(value);
    target->blockSignals(blocked);
    *guard = false;
    // With its bar's signals blocked the pane does not hear of the new value, so without this
    // repaint it would go on showing the old position.
    if (targetPane)
        targetPane->viewport()->update();
}

QFont comparison_paragraph_font(bool hindi)
{
    QFont font(hindi ? app_font_hindi() : app_font_english());
    // These sizes must agree with the point sizes written in wrap_comparison_paragraph_html: the
    // omission filler is measured with this font but drawn at the size the HTML gives.
    font.setPointSize(hindi ? 14 : 13);
    if (hindi) {
        font.setWeight(QFont::Normal);
        font.setHintingPreference(QFont::PreferFullHinting);
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    return font;
}

// Gives the longest run of the letter i that is no wider than px in this font; zero or less gives
// an empty string. If the letter is 4 pixels wide, 18 pixels give four letters, as a fifth would
// need 20. Letters are used because HTML would collapse a run of ordinary spaces into one.
QString build_comparison_invisible_run_px(const QFont &font, int px)
{
    if (px <= 0)
        return QString();
    const QFontMetrics metrics(font);
    const int one = std::max(1, metrics.horizontalAdvance(QLatin1Char('i')));
    QString run(px / one, QLatin1Char('i'));
    // The division is a first estimate. A run's width need not be the exact sum of its letters, so
    // the run is shortened while too wide and then lengthened while another letter fits.
    while (!run.isEmpty() && metrics.horizontalAdvance(run) > px)
        run.chop(1);
    while (metrics.horizontalAdvance(run + QLatin1Char('i')) <= px)
        run += QLatin1Char('i');
    return run;
}

// Builds the mark for a word that was not typed, widened with unseen letters to about the width of
// that word, so that the typed line keeps pace with the reference line. The word is plain text: it
// is measured and logged but does not go into the HTML.
QString make_comparison_omission_placeholder_html(const QString &word, const QFont &font)
{
    // In a Hindi pane the text runs in the Kruti Dev font, where "[-]" would
    // read as Devanagari letters: the mark is drawn in an ordinary font.
    const bool krutiText = font.family() == app_font_hindi();
    // An empty or very narrow word still counts as 12 pixels wide.
    const int wordPx = std::max(12, QFontMetrics(font).horizontalAdvance(word));
    QFont bold = krutiText ? QFont(QStringLiteral("Arial")) : QFont(font);
    if (krutiText)
        bold.setPointSize(font.pointSize());
    bold.setWeight(75);
    // Measured with the heavier font because the mark is drawn bold; its normal width would leave
    // the filler slightly off.
    const int bracketPx = QFontMetrics(bold).horizontalAdvance(QStringLiteral("[-]"));
    const int rest = wordPx - bracketPx;
    int left = 0;
    int right = 0;
    // An odd pixel goes to the right: a word of 61 pixels and a mark of 20 leave 41, split into 20
    // and 21. If the mark is as wide as the word or wider, both sides stay empty and the mark
    // stands alone.
    if (rest > 1) {
        left = rest / 2;
        right = rest - left;
    } else {
        right = std::max(0, rest);
    }
    qDebug().noquote() << QStringLiteral(
                              "CMP_RENDER omission word=%1 word_px=%2 bracket_px=%3 left_px=%4 right_px=%5")
                              .arg(word)
                              .arg(wordPx)
                              .arg(bracketPx)
                              .arg(left)
                              .arg(right);
    const QString run = QStringLiteral("<span style='color:%1; font-weight:normal;'>%2</span>");
    const QString mark =
        krutiText ? comparison_paragraph_ascii_bracket_span(QStringLiteral("[-]")) : QStringLiteral("[-]");
    return QStringLiteral("<span style='background-color:%1;'>").arg(kOmissionBg) +
           run.arg(kOmissionBg, build_comparison_invisible_run_px(font, left)) +
           QStringLiteral("<span style='color:#721c24; font-weight:bold;'>%1</span>").arg(mark) +
           run.arg(kOmissionBg, build_comparison_invisible_run_px(font, right)) + QStringLiteral("</span>");
}

namespace {

// One result row as the comparison reads it: drawn as the result paragraph
// draws it (its paragraph layout), so that a row the paragraph leaves out
// (a word never reached, or a row that only marks a typed word moved to the
// passage word it belongs to) shows nothing here either, and the typed pane
// holds what was typed, word for word. A row without display fields is
// drawn by the kind its type names.
struct ComparedRow
{
    QString reference;
    QString typed;
    // False means that neither pane shows the row. An unreadable row keeps the default true, so
    // whether the row could be read has to be checked before this is looked at.
    bool drawn = true;
    // Set for a row shown plain in both panes; other drawn rows are coloured.
    bool correct = false;
};

// Fills out from one row and returns false if its texts cannot be extracted. Display fields, when
// present, decide alone, and the type is consulted only without them.
bool read_compared_row(const QVariant &row, ComparedRow *out)
{
    QString type;
    if (!extract_detailed_alignment_row(row, &out->reference, &out->typed, &type))
        return false;
    ResolvedRowDisplay display;
    if (read_resolved_row_fields(row, &display)) {
        // Any layout other than these two is drawn as an error.
        out->drawn = display.paragraph_layout != QLatin1String("none");
        out->correct = display.paragraph_layout == QLatin1String("correct");
        return true;
    }
    const RowKind kind = row_kind_of_etype(type);
    out->drawn = kind != RowKind::Unreached && kind != RowKind::NotTyped && kind != RowKind::SkippedByJump;
    out->correct = kind == RowKind::Correct;
    return true;
}

} // namespace

// Works in two passes, since whether a hidden row ends the text depends on the last typed row,
// which is known only after reading them all. For the reference "the cat sat" typed as "the sat",
// the reference gets "the", a coloured "cat" and "sat", while the typed side gets "the", the
// omission mark and "sat".
ComparisonParagraphs build_comparison_paragraphs(const QList<QVariant> &rows, bool hindi, const QFont &font)
{
    ComparisonParagraphs out;
    // A starting capacity of 48 characters per row, to spare repeated growth; longer text still
    // fits.
    out.reference.reserve(rows.size() * 48);
    out.typed.reserve(rows.size() * 48);

    // Where the student stopped, as the evaluation decides it: a row drawn
    // nowhere past the stop ends the paragraphs (with nothing typed, the
    // first such row). An unreadable row holds no typed word.
    std::vector<ComparedRow> compared(static_cast<std::size_t>(rows.size()));
    std::vector<bool> readable(compared.size(), false);
    AlignmentRows typedWords(compared.size());
    for (int i = 0; i < rows.size(); ++i) {
        const auto r = static_cast<std::size_t>(i);
        // Results are stored under the row's own index, and unreadable rows keep their place, so
        // that the stop found below can be compared with the loop index.
        readable[r] = read_compared_row(rows.at(i), &compared[r]);
        if (readable[r])
            std::get<1>(typedWords[r]) = compared[r].typed.trimmed().toStdString();
    }
    const std::int32_t lastTyped = last_typed_row(typedWords);

    for (int i = 0; i < rows.size(); ++i) {
        if (!readable[static_cast<std::size_t>(i)])
            continue;
        const ComparedRow &row = compared[static_cast<std::size_t>(i)];
        const QString &reference = row.reference;
        const QString &typed = row.typed;
        const bool typedEmpty = typed.trimmed().isEmpty();
        if (!row.drawn) {
            // A hidden row before the stop is skipped, and so is one that holds typed text,
            // wherever it stands. With nothing typed at all, the first hidden row ends both
            // paragraphs.
            if (typedEmpty && (lastTyped < 0 || is_past_the_stop(i, lastTyped)))
                break;
            continue;
        }
        const QString refText = comparison_word(reference, hindi);
        const QString typedText = comparison_word(typed, hindi);
        // Both sides get the separator together, so that neither paragraph gains a gap the other
        // lacks.
        if (!out.reference.isEmpty()) {
            out.reference += QLatin1Char(' ');
            out.typed += QLatin1Char(' ');
        }
        if (row.correct) {
            out.reference += refText;
            out.typed += typedText;
        } else if (!typedEmpty && !reference.trimmed().isEmpty()) {
            out.reference += kRefErrSpan.arg(refText);
            out.typed += kTypedErrSpan.arg(typedText);
        } else if (!typedEmpty) {
            // An extra typed word has no counterpart in the reference, so a bare mark holds its
            // place. Unlike the omission mark, it is not widened to the length of the word.
            out.reference += hindi ? comparison_paragraph_ascii_bracket_span(QStringLiteral("[-]"))
                                   : QStringLiteral("[-]");
            out.typed += kTypedErrSpan.arg(typedText);
        } else {
            // Reached when nothing was typed for a drawn row. The raw reference word is passed on
            // for measuring, not its HTML form, whose tags would be counted as width.
            out.reference += kRefErrSpan.arg(refText);
            out.typed += make_comparison_omission_placeholder_html(reference, font);
        }
    }
    return out;
}

// The family and the text go in through one arg call on purpose. The text may hold a percent sign
// followed by a digit, which a second, chained call would take for a place to fill.
QString wrap_comparison_paragraph_html(const QString &inner, bool hindi)
{
    if (hindi)
        return QStringLiteral("<p style='line-height:160%; color:#000000; margin:0; font-size:14pt;'><font "
                              "face=\"%1\">%2</font></p>")
            .arg(app_font_hindi().toHtmlEscaped(), inner);
    return QStringLiteral("<p style=\"line-height:160%; color:#000000; margin:0; font-size:13pt; "
                          "font-family:%1;\">%2</p>")
        .arg(app_font_english_css_stack(), inner);
}

// Needs two live panes and a live dialog, as it uses them at once. The filters sit on the
// viewports because wheel and resize events for the text arrive there and not at the surrounding
// text edit. Create it before the dialog is shown, since the show event starts the first layout.
ComparisonScrollCoupler::ComparisonScrollCoupler(QTextEdit *reference, QTextEdit *typed, QDialog *dialog,
                                                 QObject *parent)
    : QObject(parent), reference_pane(reference), typed_pane(typed),
      reference_viewport(reference->viewport()), typed_viewport(typed->viewport()), dialog(dialog),
      relayout_timer(new QTimer(this)), sync_guard(std::make_shared<bool>(false))
{
    relayout_timer->setSingleShot(true);
    relayout_timer->setInterval(80);
    // Not forced, so a resize that leaves the shared width as it was costs no new layout.
    connect(relayout_timer, &QTimer::timeout, this, [this] { run_stabilized_layout(false); });
    reference->viewport()->installEventFilter(this);
    typed->viewport()->installEventFilter(this);
    dialog->installEventFilter(this);
}

ComparisonScrollCoupler::~ComparisonScrollCoupler() = default;

// Watches without taking part: it returns false in every case, so each event still reaches its
// receiver.
bool ComparisonScrollCoupler::eventFilter(QObject *watched, QEvent *event)
{
    const bool fromReference = watched == reference_viewport;
    const bool fromPane = fromReference || watched == typed_viewport;
    if (watched == dialog && event->type() == QEvent::Show) {
        // Put off until control returns to the event loop, when the show has been dealt with and
        // the panes can have their real sizes. Each show forces a layout, even at an unchanged
        // width.
        QTimer::singleShot(0, this, [this] { run_stabilized_layout(true); });
    } else if (fromPane && event->type() == QEvent::Resize) {
        // Starting a running timer restarts it, so a stream of resizes leads to one layout, 80 ms
        // after the last.
        relayout_timer->start();
    } else if (fromPane && event->type() == QEvent::Wheel) {
        // The filter sees the wheel event before the pane does, when the bar still has its old
        // value. Waiting for the event loop lets the pane scroll first; the pane that was rolled
        // then leads the other.
        QTimer::singleShot(0, this, [this, fromReference] {
            qDebug() << "CMP_SCROLL" << (fromReference ? "wheel_ref" : "wheel_typed");
            if (fromReference)
                sync_paired_vertical_scroll_bars_proportional(reference_pane->verticalScrollBar(),
                                                              typed_pane->verticalScrollBar(), sync_guard,
                                                              typed_pane);
            else
                sync_paired_vertical_scroll_bars_proportional(typed_pane->verticalScrollBar(),
                                                              reference_pane->verticalScrollBar(), sync_guard,
                                                              reference_pane);
        });
    }
    return false;
}

// Lays out both panes, links their bars the first time and then aligns them. With force false it
// does nothing if a layout was already done at this width, because the line breaks would come out
// the same.
void ComparisonScrollCoupler::run_stabilized_layout(bool force)
{
    if (!reference_pane || !typed_pane)
        return;
    const int width = comparison_shared_text_width(reference_pane, typed_pane);
    // The retry is forced and repeats every 50 ms until there is a width. It is tied to this
    // object, so it ends if the coupler is destroyed.
    if (width <= 0) {
        // Not laid out yet: try again shortly.
        QTimer::singleShot(50, this, [this] { run_stabilized_layout(true); });
        return;
    }
    if (!force && width == last_shared_width && layout_done)
        return;
    if (!finalize_comparison_pane_layout(reference_pane, typed_pane))
        return;
    last_shared_width = width;
    layout_done = true;
    // Linked once, and only after a layout has succeeded, so that later layouts do not add further
    // connections and the first one is not disturbed by half-finished ranges.
    if (!scroll_bars_linked) {
        link_paired_vertical_scroll_bars(reference_pane->verticalScrollBar(), typed_pane->verticalScrollBar(),
                                         reference_pane, typed_pane, dialog, sync_guard);
        scroll_bars_linked = true;
        qDebug() << "CMP_SCROLL scroll_link_attached";
    }
    // The new layout may have changed both ranges; the reference pane keeps its position and the
    // typed pane follows.
    sync_paired_vertical_scroll_bars_proportional(reference_pane->verticalScrollBar(),
                                                  typed_pane->verticalScrollBar(), sync_guard, typed_pane);
}

// Gives back a dialog that has not been sized or shown. The panes, the button and the coupler are
// its children and are destroyed with it.
QDialog *create_comparison_paragraph_dialog(QWidget *parent, bool hindi, const QList<QVariant> &rows)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("ComparisonParagraphDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("Comparison Paragraph"));
    dialog->setStyleSheet(QStringLiteral("QDialog { background-color: #f8f9fa; }"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(10);
    layout->setContentsMargins(16, 16, 16, 16);

    // One font serves for measuring the omission filler and for drawing the panes; with different
    // ones the filler would no longer match the words.
    const QFont font = comparison_paragraph_font(hindi);
    const ComparisonParagraphs paragraphs = build_comparison_paragraphs(rows, hindi, font);
    const QString caption = QStringLiteral("font-weight: 600; font-size: 11pt;");
    const QString paneStyle = QStringLiteral("QTextEdit { background-color: #ffffff; border: 1px solid "
                                             "#ced4da; border-radius: 8px; padding: 10px; }");

    // Index 0 is the reference and index 1 the typed text in this and the three arrays below, and
    // the coupler is given the panes in that order.
    QTextEdit *panes[2] = {};
    const QString captions[2] = {QStringLiteral("Original Paragraph (Reference)"),
                                 QStringLiteral("Your Typed Paragraph")};
    const QString names[2] = {QStringLiteral("ComparisonReferencePane"),
                              QStringLiteral("ComparisonTypedPane")};
    const QString texts[2] = {paragraphs.reference, paragraphs.typed};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(captions[i], dialog);
        label->setStyleSheet(caption);
        layout->addWidget(label);
        auto *pane = new QTextEdit(dialog);
        pane->setObjectName(names[i]);
        keep_words_whole_on_lines(pane->document());
        pane->setReadOnly(true);
        pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pane->setStyleSheet(paneStyle);
        pane->setFont(font);
        pane->document()->setDefaultFont(font);
        pane->setHtml(wrap_comparison_paragraph_html(texts[i], hindi));
        if (hindi)
            apply_hindi_rich_text_edit_font(pane, 14);
        // Equal stretch gives both panes the same share of the height.
        layout->addWidget(pane, 1);
        panes[i] = pane;
    }

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("ComparisonCloseButton"));
    close->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    close->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #555555; color: white; font-weight: bold; "
                       "font-size: 12pt; border-radius: 5px; min-height: 35px; padding: 8px 28px; }"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(close);
    row->addStretch();
    layout->addLayout(row);

    auto *coupler = new ComparisonScrollCoupler(panes[0], panes[1], dialog, dialog);
    coupler->setObjectName(QStringLiteral("ComparisonScrollCoupler"));
    return dialog;
}

// Sized before it is run, so that the first layout, set off by the show event, works with the
// final width. The scoped pointer destroys the dialog once exec returns, even though it has a
// parent that would otherwise keep it.
void show_comparison_paragraph_dialog(QWidget *parent, bool hindi, const QList<QVariant> &rows)
{
    QScopedPointer<QDialog> dialog(create_comparison_paragraph_dialog(parent, hindi, rows));
    resize_and_center_dialog(dialog.data(), QSize(750, 620), parent);
    dialog->exec();
}
