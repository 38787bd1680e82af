/*
 * Scores one finished typing test on its own thread. The constructor stores the texts and
 * settings, run() passes them to an evaluator set by a test or else to the engine, and a run ends
 * in either refused_signal or finished_signal. The replaceable evaluator is one static shared by
 * the workers, so a mutex guards it.
 */
#include "app/evaluation_worker.h"

#include "engine/typing_engine_ui.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include <stdexcept>

namespace {

QMutex &evaluator_mutex()
{
    static QMutex mutex;
    return mutex;
}

EvaluationWorker::Evaluator &test_evaluator()
{
    static EvaluationWorker::Evaluator evaluator;
    return evaluator;
}

} // namespace

EvaluationWorker::EvaluationWorker(QString reference, QString typed, double minutes, double elapsedSeconds,
                                   QWidget *parent, EvaluationLanguage language)
    : QThread(parent), reference(std::move(reference)), typed(std::move(typed)), minutes(minutes),
      elapsedSeconds(elapsedSeconds), language(language)
{
}

EvaluationWorker::~EvaluationWorker()
{
    // A QThread must not be destroyed while it runs; wait() returns at once if it never started.
    wait();
}

void EvaluationWorker::setEvaluatorForTesting(Evaluator evaluator)
{
    QMutexLocker lock(&evaluator_mutex());
    test_evaluator() = std::move(evaluator);
}

void EvaluationWorker::run()
{
    QVariantHash result;
    QVariantList rows;
    try {
        const std::string referenceUtf8 = reference.toUtf8().toStdString();
        const std::string typedUtf8 = typed.toUtf8().toStdString();
        Evaluator evaluator;
        {
            // Copied under the lock but called outside it, so a slow evaluator does not block
            // setEvaluatorForTesting().
            QMutexLocker lock(&evaluator_mutex());
            evaluator = test_evaluator();
        }
        if (evaluator) {
            evaluator(referenceUtf8, typedUtf8, minutes, &result, &rows);
        } else {
            const TypingEvaluationResult evaluation =
                TypingEngineUI::evaluate(referenceUtf8, typedUtf8, minutes, language);
            result = evaluation.metrics;
            rows = evaluation.rows;
        }
    } catch (const std::length_error &refusal) {
        emit refused_signal(QString::fromUtf8(refusal.what()));
        return;
    } catch (...) {
        // An evaluator may throw after filling part of these.
        result.clear();
        rows.clear();
    }
    emit finished_signal(result, rows, elapsedSeconds);
}
