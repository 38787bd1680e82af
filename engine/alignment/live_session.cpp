/*
 * Records one typing run and hands its texts and duration to the scoring engine. start resets the
 * record, update replaces the whole typed text, and finish fixes the end time; a session can be
 * scored while still running, with the time up to now.
 */
#include "engine/alignment/live_session.h"

#include "engine/alignment/typing_engine_core.h"
#include "engine/scoring/scoring_metrics.h"

namespace {

LiveSession::TimePoint now()
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(LiveSession::Clock::now());
}

} // namespace

void LiveSession::start(const std::string &reference)
{
    start_time = now();
    reference_text = reference;
    typed_text.clear();
    backspace_count = 0;
    // A leftover end time would freeze the new run's clock.
    end_time.reset();
}

void LiveSession::update(const std::string &typed)
{
    typed_text = typed;
}

void LiveSession::register_backspace()
{
    ++backspace_count;
}

void LiveSession::finish()
{
    end_time = now();
}

double LiveSession::get_time_minutes() const
{
    if (!start_time)
        return kMinimumScoringMinutes;
    const TimePoint end = end_time ? *end_time : now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - *start_time).count();
    // Nanoseconds to minutes: 90 seconds are 9e10, which gives 1.5.
    const double minutes = static_cast<double>(elapsed) / 1e9 / 60.0;
    return scoring_minutes_at_least_hundredth(minutes);
}

TypingEngineCore TypingEngineCore::from_live_session(const LiveSession &session, EvaluationLanguage language)
{
    return TypingEngineCore(session.reference_text, session.typed_text, session.get_time_minutes(), language);
}
