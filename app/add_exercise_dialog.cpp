/*
 * Collects the language, name and passage of an exercise and hands them on as a trimmed UTF-8
 * payload. Text reaches the passage box by typing or by paste; a paste is judged by accept_passage
 * before it goes in, and submit judges the whole passage again before the dialog is accepted. Both
 * checks use the language chosen at that moment. The payload is read straight from the widgets
 * without checks of its own, so it should be asked for only after the dialog was accepted.
 */
#include "app/add_exercise_dialog.h"

#include "app/test_finish.h"
#include "engine/alignment/alignment_limits.h"
#include "engine/text/evaluation_language.h"
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/whole_word_text_layout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

// The passage box: a paste (or a drop) is first tried on the passage it would
// make, and one the dialog refuses is never taken, since laying out
// megabytes, or one huge word, holds the window for minutes.
class PassageEdit : public QTextEdit
{
public:
    // `accepts` gets the whole passage as it would stand after the paste, not just the pasted
    // part. When it returns false the box stays silent, so the callback has to tell the user why.
    PassageEdit(std::function<bool(const QString &)> accepts, QWidget *parent)
        : QTextEdit(parent), m_accepts(std::move(accepts))
    {
    }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source && source->hasText()) {
            // The box holds plain text: a cursor position is an index into it.
            const QTextCursor cursor = textCursor();
            // The passage is rebuilt with the selection replaced: "one two" with "two" selected (4
            // to 7) and "six" pasted gives "one six". Without a selection both ends are equal and
            // the text is simply inserted.
            const QString text = toPlainText();
            if (!m_accepts(text.left(cursor.selectionStart()) + source->text() +
                           text.mid(cursor.selectionEnd())))
                return;
        }
        QTextEdit::insertFromMimeData(source);
    }

private:
    std::function<bool(const QString &)> m_accepts;
};

} // namespace

AddExerciseDialog::AddExerciseDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Exercise"));
    setObjectName(QStringLiteral("addExerciseDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    languageCombo = new QComboBox(this);
    languageCombo->setObjectName(QStringLiteral("addExerciseLanguage"));
    languageCombo->addItems({QStringLiteral("English"), QStringLiteral("Hindi")});
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("addExerciseName"));
    nameEdit->setPlaceholderText(QStringLiteral("Enter exercise name"));
    // The lambda runs the same check as submit, with a lead telling the user that the box was left
    // as it was.
    contentEdit = new PassageEdit(
        [this](const QString &passage) {
            return accept_passage(passage, QStringLiteral("Nothing was pasted.\n\n"));
        },
        this);
    contentEdit->setObjectName(QStringLiteral("addExerciseContent"));
    keep_words_whole_on_lines(contentEdit->document());
    // Formatted pastes go in as plain text, which the index arithmetic in PassageEdit relies on.
    contentEdit->setAcceptRichText(false);
    contentEdit->setPlaceholderText(QStringLiteral("Paste exercise content here..."));
    contentEdit->setMinimumHeight(320);
    form->addRow(QStringLiteral("Language:"), languageCombo);
    form->addRow(QStringLiteral("Exercise Name:"), nameEdit);
    form->addRow(QStringLiteral("Matter Content:"), contentEdit);
    layout->addLayout(form);
    submitButton = new QPushButton(QStringLiteral("Submit"), this);
    submitButton->setObjectName(QStringLiteral("AddExerciseSubmitBtn"));
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(submitButton);
    layout->addLayout(row);
    connect(submitButton, &QPushButton::clicked, this, &AddExerciseDialog::submit);
    connect(languageCombo, &QComboBox::currentTextChanged, this, &AddExerciseDialog::apply_content_font);
    // The combo selected "English" when its items were added, before the signal was connected, so
    // the first font has to be set by hand.
    apply_content_font(QStringLiteral("English"));
    // The size is set before the move below, which reads rect() to put the dialog's centre on the
    // parent's.
    resize(700, 520);
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void AddExerciseDialog::apply_content_font(QString language_label)
{
    const bool hindi = language_is_hindi(language_label);
    QFont font(hindi ? app_font_hindi() : app_font_english());
    font.setPointSize(hindi ? 14 : 12);
    contentEdit->setFont(font);
}

// Checks the name, then the content, then whether the passage can be scored, and stops at the
// first failure with one message. The dialog then stays open with its text untouched. Trimming
// comes first, so a field of spaces counts as empty.
void AddExerciseDialog::submit()
{
    const QString name = nameEdit->text().trimmed();
    const QString content = contentEdit->toPlainText().trimmed();
    if (name.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Missing Title"),
                             QStringLiteral("Please enter an exercise name."));
        return;
    }
    if (content.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Missing Content"),
                             QStringLiteral("Please enter exercise matter content."));
        return;
    }
    // Needed even after a checked paste: typed text never passes through insertFromMimeData, and
    // the language may have changed since. accept_passage shows its own message, so a refusal
    // needs nothing more here.
    if (accept_passage(content))
        accept();
}

// An empty `reason` is what marks the passage as accepted; `title` may be set even then and is
// used only for the message box.
bool AddExerciseDialog::accept_passage(const QString &content, const QString &lead)
{
    // The length first: a passage far too long is never read word by word.
    QString title;
    QString reason;
    // Exactly 200000 characters pass and 200001 do not. QString counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (content.size() > kMaxContentChars) {
        title = QStringLiteral("Content Too Long");
        reason = QStringLiteral("The exercise matter is too long: at most %1 characters are taken.")
                     .arg(kMaxContentChars);
    } else {
        // A passage the engine could never score (a word longer than it
        // aligns) would fail every test taken on it: refused with the
        // engine's reason, before anything is stored.
        const QString language = selected_language();
        reason = QString::fromStdString(
            alignment_input_refusal(finished_test_canonical_words(content, language).toUtf8().toStdString(),
                                    std::string(), WindowReach::Tracker, evaluation_language_for(language)));
        title = QStringLiteral("Passage Cannot Be Scored");
    }
    if (reason.isEmpty())
        return true;
    QMessageBox::warning(this, title, lead + reason);
    return false;
}

// Turns the combo's display label into the lowercase name used by the check and the payload; a
// label not recognised as Hindi becomes "english".
QString AddExerciseDialog::selected_language() const
{
    return language_is_hindi(languageCombo->currentText()) ? QStringLiteral("hindi")
                                                           : QStringLiteral("english");
}

// Trims exactly as submit does, so the text handed out is the text that was checked.
AddExerciseDialog::Payload AddExerciseDialog::get_exercise_payload() const
{
    Payload payload;
    payload.language = selected_language().toUtf8();
    payload.name = nameEdit->text().trimmed().toUtf8();
    payload.content = contentEdit->toPlainText().trimmed().toUtf8();
    return payload;
}
