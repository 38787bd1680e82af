#pragma once

#include "engine/text/evaluation_language.h"

#include <QList>
#include <QThread>
#include <QVariant>
#include <QVariantHash>

#include <functional>

// Runs the evaluation of one finished test on its own thread, so that the
// window stays responsive; the result comes back by a queued signal. Texts
// the engine refuses before any work (std::length_error: too long, a word
// too long) end the run with refused_signal and the engine's reason, which
// another try would meet again; any other exception ends it with an empty
// hash, which the receiver reports as a scoring error.
class EvaluationWorker : public QThread
{
    Q_OBJECT
public:
    // The language is the session's: the fair scoring reads Kruti Dev letter
    // keys as letters in a Hindi test.
    EvaluationWorker(QString reference, QString typed, double minutes, double elapsedSeconds, QWidget *parent,
                     EvaluationLanguage language);

    // The evaluation the worker runs; replaceable so that tests can make it
    // throw or wait. The default is the engine's TypingEngineUI::evaluate.
    // A window closed during an evaluation waits for it; its late result is
    // then dropped with the window.
    ~EvaluationWorker() override;

    using Evaluator = std::function<void(const std::string &reference, const std::string &typed,
                                         double minutes, QVariantHash *result, QVariantList *rows)>;
    static void setEvaluatorForTesting(Evaluator evaluator);

signals:
    void finished_signal(const QVariantHash &result, const QVariantList &detailed, double elapsed_seconds);
    void refused_signal(const QString &reason);

protected:
    void run() override;

private:
    QString reference;
    QString typed;
    double minutes;
    double elapsedSeconds;
    EvaluationLanguage language;
};
