#pragma once

#include <QColor>
#include <QFont>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The word-by-word drill: one active word at a time on a painted vertical
// wheel; a finished word waits for the space bar, which rolls the wheel on.
class WordByWordDrillWidget : public QWidget
{
    Q_OBJECT
public:
    WordByWordDrillWidget(const QStringList &words, QWidget *parent = nullptr);

    // True while the parent's "timeRemaining" property is above 0.
    bool sessionActive() const;
    QFont fontForScale(float scale) const;
    // Kruti Dev words are drawn in the Kruti Dev font.
    void setHindiText(bool hindi);

    const QStringList &wordList() const { return words; }
    int activeIndex() const { return currentIndex; }
    int typedCharacters() const { return typedCount; }
    double wheelPosition() const { return scrollPosition; }
    bool isAnimating() const { return animating; }
    bool isWordComplete() const { return wordComplete; }

    void startAdvanceAnimation();
    void onAdvanceFinished();
    void flashError();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    void paintWordPlain(QPainter &painter, int centreX, int y, const QString &word, const QFont &font,
                        const QColor &color, int alpha) const;
    void paintActiveWord(QPainter &painter, int centreX, int y, const QString &word, const QFont &font,
                         bool completeAndIdle, bool advancing) const;

private:
    void typeOneCharacter();
    // A Hindi word typed in another keying that reads the same goes on in it.
    bool followOtherKeying(const QString &keyText);
    // One key of the drill: its code and its text.
    void handleKey(int key, const QString &text);

    QStringList words;
    int currentIndex = 0;
    int typedCount = 0;
    double scrollPosition = 0;
    bool animating = false;
    bool wordComplete = false;
    bool hindiText = false;
    QPointer<QVariantAnimation> advanceAnimation;
    // Keys typed while the wheel turns, applied in order to the next word.
    QVector<QPair<int, QString>> keysDuringAdvance;
};
