#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;

// The on-screen keyboard of the strict learning mode: a fixed five-row US
// layout that marks the key of the next expected character in green (in Hindi
// mode also the Shift key of the other hand when the character needs Shift)
// and flashes a wrongly typed key in red. It only displays: it takes no focus
// and lets mouse events through.
class VirtualKeyboardWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VirtualKeyboardWidget(QWidget *parent = nullptr);
    ~VirtualKeyboardWidget() override;

    void setExpectedCharacter(QChar ch);
    void flashIncorrectKey(QChar ch);
    void clearHighlights();
    // "Hindi" (trimmed, any case) selects the Kruti Dev labels; anything else English.
    void setLanguage(const QString &name);
    void updateKeyLabels();

    static QString mapIdForChar(QChar ch);
    QLabel *keyForChar(QChar ch) const;
    QString mapIdForKey(QLabel *key) const;
    bool expectedRequiresShift(QChar ch) const;
    void updateShiftHintsForExpected(QChar ch);
    void clearShiftHints();
    bool usesHindiKrutiLabels(QLabel *key) const;

    void applyDefaultKeyStyle(QLabel *key) const;
    void applyExpectedKeyStyle(QLabel *key) const;
    void applyIncorrectFlashStyle(QLabel *key) const;

    // Map ids and Kruti Dev labels (defined with the label tables).
    static bool isModifierOrActionMapId(const QString &mapId);
    static bool isHindiDualMapId(const QString &mapId);
    static bool hindiDualLabelsForMapId(const QString &mapId, QString *upper, QString *lower);

    bool hindiMode() const { return m_hindiMode; }
    bool shiftHintActive() const { return m_shiftHintActive; }
    QChar expectedChar() const { return m_expectedChar; }
    QLabel *keyById(const QString &mapId) const { return m_keysById.value(mapId); }
    int keyCount() const { return m_keysById.size(); }

    // The three key style sheets, each a single QLabel rule.
    static QString defaultKeyQss();
    static QString expectedKeyQss();
    static QString incorrectFlashQss();

private:
    QLabel *makeKey(const QString &caption, const QString &mapId, int widthUnits);

    QHash<QString, QLabel *> m_keysById;
    QHash<QString, QString> m_baseLabelsById;
    QLabel *m_expectedKey = nullptr;
    QChar m_expectedChar;
    bool m_hindiMode = false;
    bool m_shiftHintActive = false;
};
