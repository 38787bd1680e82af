#pragma once

#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

// One-line view of the drill text: a window of typed, current and coming
// characters, centred, with a cyan underline under the current one.
class DrillTypingTicker : public QTextEdit
{
    Q_OBJECT
public:
    explicit DrillTypingTicker(QWidget *parent = nullptr);

    void setTickerSegments(const QString &typed, const QString &current, const QString &rest);
    void flashErrorBorder();
    void resetBorder();
    void setHindiText(bool hindi);
    // The text the windows are taken from (one round of the drill's line)
    // and the longest window: the font is made small enough for every
    // window to fit the box whole.
    void setWindowSource(const QString &line, int windowLength);

    int caretPosition() const { return caretIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitFontToBox();

    int caretIndex = -1;
    bool hindiText = false;
    QString windowSource;
    int windowLength = 0;
};

// The line-by-line drill: the words in one long line, typed in a ticker.
// Only the right next character advances; a wrong key flashes the border.
class LineByLineDrillWidget : public QWidget
{
    Q_OBJECT
public:
    LineByLineDrillWidget(const QStringList &words, QWidget *parent = nullptr);

    // True while the parent's "timeRemaining" property is above 0.
    bool sessionActive() const;
    void updateDisplay();
    // Kruti Dev words are drawn in the Kruti Dev font.
    void setHindiText(bool hindi);

    const QString &text() const { return drillText; }
    int position() const { return cursorIndex; }
    DrillTypingTicker *tickerView() const { return ticker; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A Hindi word typed in another keying that reads the same goes on in it.
    bool followOtherKeying(const QString &keyText);
    // One character on, whichever keying the key followed.
    void advance();

    QString drillText;
    int cursorIndex = 0;
    bool hindiText = false;
    DrillTypingTicker *ticker = nullptr;
};

// Trimmed non-empty words, "typo" when none is left; shared by both drills.
QStringList drillWordList(const QStringList &words);
