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
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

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
    contentEdit = new QTextEdit(this);
    contentEdit->setObjectName(QStringLiteral("addExerciseContent"));
    keep_words_whole_on_lines(contentEdit->document());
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
    apply_content_font(QStringLiteral("English"));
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
    if (content.size() > kMaxContentChars) {
        QMessageBox::warning(
            this, QStringLiteral("Content Too Long"),
            QStringLiteral("The exercise matter is too long: at most %1 characters are taken.")
                .arg(kMaxContentChars));
        return;
    }
    // A passage the engine could never score (a word longer than it aligns)
    // would fail every test taken on it: refused here, with the engine's reason.
    const std::string refusal = alignment_input_refusal(
        finished_test_canonical_words(content, selected_language()).toUtf8().toStdString(), std::string());
    if (!refusal.empty()) {
        QMessageBox::warning(this, QStringLiteral("Passage Cannot Be Scored"),
                             QString::fromStdString(refusal));
        return;
    }
    accept();
}

QString AddExerciseDialog::selected_language() const
{
    return language_is_hindi(languageCombo->currentText()) ? QStringLiteral("hindi")
                                                           : QStringLiteral("english");
}

AddExerciseDialog::Payload AddExerciseDialog::get_exercise_payload() const
{
    Payload payload;
    payload.language = selected_language().toUtf8();
    payload.name = nameEdit->text().trimmed().toUtf8();
    payload.content = contentEdit->toPlainText().trimmed().toUtf8();
    return payload;
}
