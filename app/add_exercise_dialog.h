#pragma once

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Asks for a language, a name and the passage of an exercise of the
// student's own; refuses empty fields and passages too large to type.
class AddExerciseDialog : public QDialog
{
    Q_OBJECT

public:
    struct Payload
    {
        QByteArray language; // "english" or "hindi"
        QByteArray name;     // trimmed
        QByteArray content;  // trimmed
    };

    // Longest passage taken, in characters: far beyond any typing test, and
    // small enough that the catalog never encrypts megabytes pasted by mistake.
    static constexpr int kMaxContentChars = 200000;

    explicit AddExerciseDialog(QWidget *parent = nullptr);
    Payload get_exercise_payload() const;

public slots:
    void apply_content_font(QString language_label);
    void submit();

private:
    QString selected_language() const; // "hindi" or "english"
    // Says why the passage cannot be taken (too long, or a word the engine
    // could never score), in a box whose text begins with `lead`; false when
    // it was refused.
    bool accept_passage(const QString &content, const QString &lead = QString());

    QComboBox *languageCombo = nullptr;
    QLineEdit *nameEdit = nullptr;
    QTextEdit *contentEdit = nullptr;
    QPushButton *submitButton = nullptr;
};
