/*
 * Builds a picture of a keyboard from labels and colours the key to press next, the Shift key that
 * goes with it, and, for a moment, a wrongly pressed key. Characters are turned into map ids, and
 * the ids find the labels in m_keysById. The expected key, the expected character and the shift
 * flag are the lasting state; colours are derived from them, so a flash can overwrite the colours
 * and a timer can restore them from whatever the state is by then. A language change rewrites
 * captions first and then styles the keys again.
 */
#include "learning/virtual_keyboard_widget.h"

#include "engine/text/evaluation_language.h"
#include "foundation/ui/keyloom_fonts.h"
#include "learning/kruti_key_labels.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kFlashMilliseconds = 200;
// A key's least width: where the keyboard has room the keys are wider, by
// their width units; where it has little (the learning panel on a 1024 px
// screen) the one-character keys give way down to this, and no key to less
// than its caption needs, so that "Backspace" and "Caps Lock" stay whole.
constexpr int kKeyLeastWidth = 32;
// Padding and the widest border of a key's style (a marked key's).
constexpr int kKeyFrame = 4 + 2;

// The first arg call fills %1 to %4 in one pass, and the second puts the weight into the lowest
// marker left, %5. The strings passed in must therefore hold no percent-and-digit sequence of
// their own, or the weight could land there.
QString keyQss(const char *background, const char *color, const char *border, int weight)
{
    return QStringLiteral("QLabel { background-color: %1; color: %2; border: %3; border-radius: 8px; "
                          "font-family: %4; font-size: 12pt; font-weight: %5; padding: 4px; "
                          "min-height: 46px; }")
        .arg(QLatin1String(background), QLatin1String(color), QLatin1String(border),
             QLatin1String(kKeyDefaultFamilyList))
        .arg(weight);
}

// Maps a shifted symbol to the unshifted one on the same key of a US layout. The two strings are
// paired by position, so '{' gives "[" and '?' gives "/"; they must stay equally long and in step,
// since to.at(i) is indexed by the length of from.
const QHash<QChar, QString> &shifted()
{
    static const QHash<QChar, QString> table = [] {
        const QString from = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
        const QString to = QStringLiteral("`1234567890-=[]\\;',./");
        QHash<QChar, QString> built;
        for (int i = 0; i < from.size(); ++i)
            built.insert(from.at(i), QString(to.at(i)));
        return built;
    }();
    return table;
}

// The two hand sets hold map ids, not captions, so letters are lower case. They decide which Shift
// is hinted, and a key in neither set, such as Space, gets no Shift hint.
const QSet<QString> &kLeftHandKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> built;
        for (const QChar ch : QStringLiteral("`123456qwertasdfgzxcvb"))
            built.insert(QString(ch));
        return built;
    }();
    return keys;
}

const QSet<QString> &kRightHandKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> built;
        for (const QChar ch : QStringLiteral("7890-=yuiop[]\\hjkl;'nm,./"))
            built.insert(QString(ch));
        return built;
    }();
    return keys;
}

// The key's least width for its caption as it now reads, in the bold face
// and frame of a marked key (fitKeyToCaption).
void fitKeyToCaption(QLabel *key)
{
    QFont bold = key->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString &line : key->text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // A caption 60 pixels wide needs 60 + 12 = 72, while one of 10 needs only 22 and is raised to
    // 32.
    key->setMinimumWidth(qMax(kKeyLeastWidth, widest + 2 * kKeyFrame));
}

// Tab and line breaks count as whitespace here, so mapIdForChar sends them to the Space key rather
// than to Tab or Enter.
bool isKeyboardWhitespace(QChar ch)
{
    const ushort unit = ch.unicode();
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
           (unit > 0x7F && ch.isSpace());
}

struct KeySpec
{
    QString caption;
    QString mapId;
    // Used as the layout stretch, which is shared out within a row. Rows need not add up to the
    // same total: the first has 13 + 2 = 15 units and the fourth 2 + 10 + 2 = 14, yet both fill
    // the full width.
    int width;
};

std::vector<std::vector<KeySpec>> keyboardRows()
{
    std::vector<std::vector<KeySpec>> rows(5);
    for (const QChar ch : QStringLiteral("`1234567890-="))
        rows[0].push_back({QString(ch), QString(ch), 1});
    rows[0].push_back({QStringLiteral("Backspace"), QStringLiteral("backspace"), 2});

    rows[1].push_back({QStringLiteral("Tab"), QStringLiteral("tab"), 2});
    for (const QChar ch : QStringLiteral("QWERTYUIOP[]"))
        rows[1].push_back({QString(ch), QString(ch.toLower()), 1});
    rows[1].push_back({QStringLiteral("\\"), QStringLiteral("\\"), 2});

    rows[2].push_back({QStringLiteral("Caps Lock"), QStringLiteral("caps"), 2});
    for (const QChar ch : QStringLiteral("ASDFGHJKL;'"))
        rows[2].push_back({QString(ch), QString(ch.toLower()), 1});
    rows[2].push_back({QStringLiteral("Enter"), QStringLiteral("enter"), 2});

    rows[3].push_back({QStringLiteral("Shift"), QStringLiteral("shift_l"), 2});
    for (const QChar ch : QStringLiteral("ZXCVBNM,./"))
        rows[3].push_back({QString(ch), QString(ch.toLower()), 1});
    rows[3].push_back({QStringLiteral("Shift"), QStringLiteral("shift_r"), 2});

    rows[4] = {{QStringLiteral("Ctrl"), QStringLiteral("ctrl_l"), 1},
               {QStringLiteral("Fn"), QStringLiteral("fn"), 1},
               {QStringLiteral("Win"), QStringLiteral("win"), 1},
               {QStringLiteral("Alt"), QStringLiteral("alt_l"), 1},
               {QStringLiteral("Space"), QStringLiteral(" "), 6},
               {QStringLiteral("Alt"), QStringLiteral("alt_r"), 1},
               {QStringLiteral("\u2190"), QStringLiteral("left"), 1},
               {QStringLiteral("\u2191"), QStringLiteral("up"), 1},
               {QStringLiteral("\u2193"), QStringLiteral("down"), 1},
               {QStringLiteral("\u2192"), QStringLiteral("right"), 1}};
    return rows;
}

} // namespace

QString VirtualKeyboardWidget::defaultKeyQss()
{
    return keyQss("#E8EAED", "#374151", "1px solid #C5C9D0", 600);
}

// The bold weight and 2px border match what fitKeyToCaption reserves. A heavier border here or in
// incorrectFlashQss needs a larger kKeyFrame, or a marked key could clip its caption.
QString VirtualKeyboardWidget::expectedKeyQss()
{
    return keyQss("#a8f0b6", "#14532D", "2px solid #28a745", 700);
}

QString VirtualKeyboardWidget::incorrectFlashQss()
{
    return keyQss("#ffcccc", "#7F1D1D", "2px solid #dc3545", 700);
}

VirtualKeyboardWidget::VirtualKeyboardWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("learningVirtualKeyboard"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(640);
    // The selector names this object so that the panel's background and border do not spread to
    // the key labels; it has to match the object name set above.
    setStyleSheet(QStringLiteral("QWidget#learningVirtualKeyboard { background-color: #F3F4F6; "
                                 "border: 1px solid #D1D5DB; border-radius: 12px; }"));

    auto *rowsLayout = new QVBoxLayout(this);
    rowsLayout->setContentsMargins(12, 12, 12, 12);
    rowsLayout->setSpacing(7);
    for (const auto &row : keyboardRows()) {
        auto *rowLayout = new QHBoxLayout();
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        for (const KeySpec &spec : row)
            rowLayout->addWidget(makeKey(spec.caption, spec.mapId, spec.width), spec.width);
        rowsLayout->addLayout(rowLayout, 0);
    }
}

VirtualKeyboardWidget::~VirtualKeyboardWidget() = default;

QLabel *VirtualKeyboardWidget::makeKey(const QString &caption, const QString &mapId, int widthUnits)
{
    Q_UNUSED(widthUnits);
    auto *key = new QLabel(caption, this);
    key->setAlignment(Qt::AlignCenter);
    key->setMinimumHeight(46);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    key->setFocusPolicy(Qt::NoFocus);
    applyDefaultKeyStyle(key);
    // Measured in the style's font.
    key->ensurePolished();
    fitKeyToCaption(key);
    // Lookups rely on ids being unique, which is why the two Shift, Ctrl and Alt style keys carry
    // ids of their own instead of their captions.
    m_keysById.insert(mapId, key);
    m_baseLabelsById.insert(mapId, caption);
    return key;
}

// Reduces a character to the id of the key that types it. The order matters: whitespace first,
// then shifted symbols, then letters folded to lower case, and the rest unchanged. So '?' gives
// "/", 'A' gives "a" and '5' stays "5". A null character gives an empty id, which keyForChar turns
// into no key.
QString VirtualKeyboardWidget::mapIdForChar(QChar ch)
{
    if (ch.isNull())
        return QString();
    if (isKeyboardWhitespace(ch))
        return QStringLiteral(" ");
    const auto it = shifted().constFind(ch);
    if (it != shifted().constEnd())
        return it.value();
    const ushort unit = ch.unicode();
    const bool asciiLetter = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
    if (asciiLetter || (unit > 0x7F && ch.isLetter()))
        return QString(ch.toLower());
    return QString(ch);
}

QLabel *VirtualKeyboardWidget::keyForChar(QChar ch) const
{
    const QString id = mapIdForChar(ch);
    if (id.isEmpty())
        return nullptr;
    return m_keysById.value(id, nullptr);
}

// Searches the map by value, since labels do not carry their id. The result is empty for null and
// for a label not yet registered.
QString VirtualKeyboardWidget::mapIdForKey(QLabel *key) const
{
    if (!key)
        return QString();
    for (auto it = m_keysById.cbegin(); it != m_keysById.cend(); ++it) {
        if (it.value() == key)
            return it.key();
    }
    return QString();
}

// True only in Hindi mode, when the character is the upper of the two labels on its key. In other
// modes it is false even for a capital letter, so no Shift key is lit there.
bool VirtualKeyboardWidget::expectedRequiresShift(QChar ch) const
{
    if (!m_hindiMode || ch.isNull() || isKeyboardWhitespace(ch))
        return false;
    QString upper;
    QString lower;
    return hindiDualLabelsForMapId(mapIdForChar(ch), &upper, &lower) && upper == QString(ch);
}

void VirtualKeyboardWidget::updateShiftHintsForExpected(QChar ch)
{
    if (!m_hindiMode || !expectedRequiresShift(ch)) {
        clearShiftHints();
        return;
    }
    const QString id = mapIdForChar(ch);
    clearShiftHints();
    m_shiftHintActive = true;
    // The hint goes to the Shift under the other hand: for a character on the "a" key, a left-hand
    // key, the right Shift is lit.
    if (kLeftHandKeys().contains(id))
        applyExpectedKeyStyle(m_keysById.value(QStringLiteral("shift_r")));
    else if (kRightHandKeys().contains(id))
        applyExpectedKeyStyle(m_keysById.value(QStringLiteral("shift_l")));
    else
        m_shiftHintActive = false;
}

void VirtualKeyboardWidget::clearShiftHints()
{
    m_shiftHintActive = false;
    applyDefaultKeyStyle(m_keysById.value(QStringLiteral("shift_l")));
    applyDefaultKeyStyle(m_keysById.value(QStringLiteral("shift_r")));
}

void VirtualKeyboardWidget::setExpectedCharacter(QChar ch)
{
    m_expectedChar = ch;
    // The old key is reset before the new one is looked up, so when both are the same key it still
    // ends in the expected style. A null character stops after the resets and leaves nothing lit.
    if (m_expectedKey) {
        applyDefaultKeyStyle(m_expectedKey);
        m_expectedKey = nullptr;
    }
    clearShiftHints();
    if (ch.isNull())
        return;
    m_expectedKey = keyForChar(ch);
    if (m_expectedKey)
        applyExpectedKeyStyle(m_expectedKey);
    updateShiftHintsForExpected(ch);
}

void VirtualKeyboardWidget::clearHighlights()
{
    if (m_expectedKey)
        applyDefaultKeyStyle(m_expectedKey);
    m_expectedKey = nullptr;
    // With key and character both cleared, a flash timer still pending finds nothing to light
    // again and only resets the flashed key.
    m_expectedChar = QChar();
    clearShiftHints();
}

void VirtualKeyboardWidget::flashIncorrectKey(QChar ch)
{
    QLabel *key = keyForChar(ch);
    if (key)
        applyIncorrectFlashStyle(key);
    if (m_expectedKey && m_expectedKey != key)
        applyDefaultKeyStyle(m_expectedKey);
    // Restyles the Shift keys directly instead of calling clearShiftHints, which would drop
    // m_shiftHintActive; the flag is copied below to tell the timer that a hint has to come back.
    if (m_shiftHintActive) {
        applyDefaultKeyStyle(m_keysById.value(QStringLiteral("shift_l")));
        applyDefaultKeyStyle(m_keysById.value(QStringLiteral("shift_r")));
    }

    const QPointer<QLabel> flashed(key);
    const QPointer<QLabel> keptExpectedKey(m_expectedKey);
    const QChar keptExpectedChar = m_expectedChar;
    const bool keptShiftHint = m_shiftHintActive;
    const bool hadKey = key != nullptr;
    // The widget is the timer's context, so the callback does not run once the widget is
    // destroyed. The lambda copies the values kept above but reads the members afresh, and
    // comparing the two shows whether the expectation moved on during the flash.
    QTimer::singleShot(kFlashMilliseconds, this, [=] {
        if (hadKey && flashed) {
            // The flashed key may be the expected one by now: if 's' was typed for 'a' and 's' is
            // expected next, it must end in the expected style, not the default.
            if (flashed == m_expectedKey)
                applyExpectedKeyStyle(flashed);
            else
                applyDefaultKeyStyle(flashed);
        }
        if (m_expectedKey) {
            applyExpectedKeyStyle(m_expectedKey);
            if (m_expectedKey != keptExpectedKey)
                updateShiftHintsForExpected(m_expectedChar);
        }
        // The hint is restored only while the same character is expected; after a change, the
        // branch above has worked out the hint for the new one.
        if (keptShiftHint && m_expectedChar == keptExpectedChar)
            updateShiftHintsForExpected(m_expectedChar);
    });
}

bool VirtualKeyboardWidget::usesHindiKrutiLabels(QLabel *key) const
{
    return m_hindiMode && isHindiDualMapId(mapIdForKey(key));
}

// Null is accepted by all three style methods, so callers can pass a failed lookup straight in.
// Each replaces the whole style sheet, so the last call decides how the key looks.
void VirtualKeyboardWidget::applyDefaultKeyStyle(QLabel *key) const
{
    if (key)
        key->setStyleSheet(keyQssWithOptionalKruti(defaultKeyQss(), usesHindiKrutiLabels(key)));
}

void VirtualKeyboardWidget::applyExpectedKeyStyle(QLabel *key) const
{
    if (key)
        key->setStyleSheet(keyQssWithOptionalKruti(expectedKeyQss(), usesHindiKrutiLabels(key)));
}

void VirtualKeyboardWidget::applyIncorrectFlashStyle(QLabel *key) const
{
    if (key)
        key->setStyleSheet(keyQssWithOptionalKruti(incorrectFlashQss(), usesHindiKrutiLabels(key)));
}

void VirtualKeyboardWidget::updateKeyLabels()
{
    for (auto it = m_keysById.cbegin(); it != m_keysById.cend(); ++it) {
        const QString &id = it.key();
        QLabel *key = it.value();
        // Modifier and action keys keep their original captions in Hindi mode too.
        // m_baseLabelsById holds those captions so that leaving Hindi can bring them back.
        if (isModifierOrActionMapId(id) || !m_hindiMode) {
            key->setText(m_baseLabelsById.value(id));
            QFont font(QStringLiteral("Segoe UI"), 12);
            font.setWeight(QFont::DemiBold);
            key->setFont(font);
            key->setAlignment(Qt::AlignCenter);
            fitKeyToCaption(key);
            continue;
        }
        QString upper;
        QString lower;
        hindiDualLabelsForMapId(id, &upper, &lower);
        key->setText(upper + QLatin1Char('\n') + lower);
        keyloom_load_embedded_fonts_once();
        const QString family = app_font_hindi();
        QFont font(family, 12);
        font.setFamilies({family, QStringLiteral("Kruti Dev 010"), QStringLiteral("DevLys 010")});
        font.setWeight(QFont::DemiBold);
        font.setStyleStrategy(QFont::PreferAntialias);
        key->setFont(font);
        key->setAlignment(Qt::AlignCenter);
        // Comes after the text and font are set, because it measures both; a two-line caption
        // counts by its wider line.
        fitKeyToCaption(key);
    }
}

void VirtualKeyboardWidget::setLanguage(const QString &name)
{
    // Set first, because both the captions and the choice of key style read it.
    m_hindiMode = language_is_hindi(name);
    updateKeyLabels();
    for (QLabel *key : qAsConst(m_keysById))
        applyDefaultKeyStyle(key);
    // The loop above has reset the Shift keys and the expected key along with the others, so the
    // flag is dropped to match and both highlights are then rebuilt from the stored expectation.
    // With no character expected, the last call merely clears the hints.
    m_shiftHintActive = false;
    if (m_expectedKey)
        applyExpectedKeyStyle(m_expectedKey);
    updateShiftHintsForExpected(m_expectedChar);
}
