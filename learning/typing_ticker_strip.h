#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

// The one-line reference display of the strict learning practice page: the
// typed part in grey, the caret character underlined, the rest dark, scrolled
// so that the caret character stays centred. The panel drives it by writing
// its state and calling its operations; it takes no input.
class TypingTickerStrip : public QWidget
{
public:
    explicit TypingTickerStrip(QWidget *parent = nullptr);
    ~TypingTickerStrip() override;

    void ensureMetrics();
    void recomputePrefixWidth(int n);
    void ensureOffsetForCaret();
    void syncReferenceText(const QString &s);

    QString text;
    int caretIndex = 0;
    bool errorActive = false;
    double scrollOffset = 0;
    double prefixWidth = 0;
    QFont font;
    QFontMetrics metrics;
    bool metricsDirty = true;
    bool hindiMode = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont wantedFont() const;
};
