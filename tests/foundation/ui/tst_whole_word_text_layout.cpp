// The layout that keeps words whole on their lines: Kruti Dev paragraphs,
// plain and rich, at many widths; a word wider than the line; the caret and
// the mouse on its lines; and, where Qt would break at the same places (plain
// English), the very lines, heights and margins of Qt's own layout.
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/whole_word_text_layout.h"
#include "tests/support/whole_word_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextEdit>
#include <QtTest>

namespace {

void show_text(QTextDocument &document, const QString &text, bool rich)
{
    if (rich)
        document.setHtml(text);
    else
        document.setPlainText(text);
}

QString rich_kruti_paragraph()
{
    return QStringLiteral("<div style='font-size:16pt; line-height:1.6;'><font face='%1'>%2</font> "
                          "<span style='color:#d93025;'><font face='%1'>vf/kdkjksa</font></span></div>"
                          "<p style='margin: 6px 0 12px 0; line-height:160%;' align='justify'>"
                          "<font face='%1'>%2</font></p>")
        .arg(app_font_hindi(), kruti_dev_test_paragraph());
}

// Every character of the document on exactly one line, in order.
bool every_character_laid_out(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        int next = 0;
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            if (line.textStart() != next)
                return false;
            next += line.textLength();
        }
        if (next != block.text().size())
            return false;
    }
    return true;
}

} // namespace

class TestWholeWordTextLayout : public QObject
{
    Q_OBJECT

private slots:
    void wordsStayWholeAtEveryWidth_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("alignment");
        QTest::newRow("plain, left") << false << int(Qt::AlignLeft);
        QTest::newRow("plain, justified") << false << int(Qt::AlignJustify);
        QTest::newRow("rich, line height and margins") << true << int(Qt::AlignLeft);
    }

    // Qt's own layout splits a word of the paragraph at some of these widths
    // (so the paragraph shows the fault); the whole-word layout never does.
    void wordsStayWholeAtEveryWidth()
    {
        QFETCH(bool, rich);
        QFETCH(int, alignment);
        const QString text = rich ? rich_kruti_paragraph() : kruti_dev_test_paragraph();
        QTextDocument own;
        QTextDocument whole;
        keep_words_whole_on_lines(&whole);
        int ownSplits = 0;
        for (QTextDocument *document : {&own, &whole}) {
            document->setDefaultFont(QFont(app_font_hindi(), 16));
            QTextOption option = document->defaultTextOption();
            option.setAlignment(Qt::Alignment(alignment));
            document->setDefaultTextOption(option);
            show_text(*document, text, rich);
        }
        for (int width = 160; width <= 1000; width += 40) {
            for (QTextDocument *document : {&own, &whole})
                document->setTextWidth(width);
            ownSplits += lines_starting_inside_words(&own).size();
            const QStringList broken = lines_starting_inside_words(&whole);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("%1 px: %2").arg(width).arg(broken.join(", "))));
            QVERIFY(document_line_count(&whole) > 1);
            QVERIFY(every_character_laid_out(&whole));
            QCOMPARE(whole.size().width(), qreal(width));
        }
        QVERIFY(ownSplits > 0);
    }

    // A word wider than the line cannot stay whole: it is broken so that no
    // line runs past the edge, and nothing is lost.
    void wordWiderThanTheLineIsBroken()
    {
        QTextDocument document;
        keep_words_whole_on_lines(&document);
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        document.setDefaultFont(QFont(app_font_hindi(), 16));
        document.setPlainText(QStringLiteral("ds ") + QString(QStringLiteral("vf/kdkjksa")).repeated(8) +
                              QStringLiteral(" ds"));
        document.setTextWidth(150);
        QVERIFY(document_line_count(&document) > 3);
        QVERIFY(every_character_laid_out(&document));
        const QTextLayout *layout = document.begin().layout();
        QCOMPARE(layout->lineAt(0).textLength(), 3); // "ds " alone, the long word on the next line
        for (int i = 0; i < layout->lineCount(); ++i)
            QVERIFY(layout->lineAt(i).naturalTextWidth() <= 150.5);
    }

    // Typing and clicking work on these lines as on Qt's own: the caret
    // rectangle of every line's start leads the mouse back to it, the caret
    // goes down line by line, and the document is as tall as its lines.
    void caretAndMouseFindTheirLines()
    {
        QTextEdit edit;
        keep_words_whole_on_lines(edit.document());
        edit.setFont(QFont(app_font_hindi(), 16));
        edit.setPlainText(kruti_dev_test_paragraph());
        edit.resize(420, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QTextLayout *layout = edit.document()->begin().layout();
        QVERIFY(layout->lineCount() > 5);
        QTextCursor cursor(edit.document());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            QTextCursor at(edit.document());
            at.setPosition(start + 1);
            edit.setTextCursor(at);
            edit.ensureCursorVisible();
            QCOMPARE(edit.cursorForPosition(edit.cursorRect().center()).position(), start + 1);
            QCOMPARE(edit.document()->documentLayout()->hitTest(
                         layout->position() + layout->lineAt(i).position() + QPointF(0.5, 1), Qt::FuzzyHit),
                     start);
            QCOMPARE(cursor.block().layout()->lineForTextPosition(cursor.position()).lineNumber(), i);
            cursor.movePosition(QTextCursor::Down);
        }
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        QVERIFY(qAbs(edit.document()->size().height() - (layout->position().y() + last.y() + last.height() +
                                                         edit.document()->documentMargin())) < 1);
        // Drawn with a selection and the caret in place.
        edit.selectAll();
        QVERIFY(!edit.grab().isNull());
    }

    // The last block's bottom margin makes the document taller (Qt's own
    // layout leaves it out): the comparison dialog pads its shorter pane so.
    void lastBottomMarginPadsTheDocument()
    {
        QTextDocument document;
        keep_words_whole_on_lines(&document);
        document.setPlainText(kruti_dev_test_paragraph());
        document.setTextWidth(400);
        const qreal height = document.size().height();
        QTextCursor cursor(document.lastBlock());
        QTextBlockFormat format = cursor.blockFormat();
        format.setBottomMargin(37);
        cursor.setBlockFormat(format);
        QCOMPARE(document.size().height(), height + 37);
    }

    void sameLinesAsQtWhereQtBreaksBetweenWords_data()
    {
        QTest::addColumn<QString>("html");
        const QString words =
            QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ").repeated(6);
        QTest::newRow("plain") << words.toHtmlEscaped();
        QTest::newRow("line height 1.6")
            << QStringLiteral("<div style='font-size:16pt; line-height:1.6;'>%1</div>").arg(words);
        QTest::newRow("line height 160%, margins, justified")
            << QStringLiteral("<p style='margin:0; line-height:160%;' align='justify'>%1</p><p>%1</p>"
                              "<p style='margin: 8px 4px 0 30px; text-indent: 15px;'>%1</p>")
                   .arg(words);
        QTest::newRow("fixed and minimum line heights")
            << QStringLiteral("<p style='line-height:30px;'>%1</p><p style='-qt-line-height-type: "
                              "minimum; line-height:40px; margin-bottom: 0;'>%1</p>")
                   .arg(words);
    }

    void sameLinesAsQtWhereQtBreaksBetweenWords()
    {
        QFETCH(QString, html);
        QTextDocument own;
        QTextDocument whole;
        keep_words_whole_on_lines(&whole);
        for (QTextDocument *document : {&own, &whole}) {
            document->setHtml(html);
            document->setDocumentMargin(7);
            document->setTextWidth(333);
        }
        QCOMPARE(whole.size(), own.size());
        QTextBlock b = whole.begin();
        for (QTextBlock a = own.begin(); a.isValid(); a = a.next(), b = b.next()) {
            QCOMPARE(b.layout()->position(), a.layout()->position());
            QCOMPARE(b.layout()->lineCount(), a.layout()->lineCount());
            for (int i = 0; i < a.layout()->lineCount(); ++i) {
                QCOMPARE(b.layout()->lineAt(i).textStart(), a.layout()->lineAt(i).textStart());
                QCOMPARE(b.layout()->lineAt(i).position(), a.layout()->lineAt(i).position());
            }
            QCOMPARE(whole.documentLayout()->blockBoundingRect(b),
                     own.documentLayout()->blockBoundingRect(a));
        }
    }
};

QTEST_MAIN(TestWholeWordTextLayout)
#include "tst_whole_word_text_layout.moc"
