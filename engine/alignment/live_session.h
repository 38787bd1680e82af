#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The record of the running typing test. The main window owns one by value,
// drives it and reads and resets backspace_count directly.
class LiveSession
{
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = std::chrono::time_point<Clock, std::chrono::nanoseconds>;

    LiveSession() = default;

    // Begins a new run from any state.
    void start(const std::string &reference);
    void update(const std::string &typed);
    void register_backspace();
    void finish();

    // Elapsed minutes up to the finish (or now while running), at least kMinimumScoringMinutes.
    double get_time_minutes() const;

    std::optional<TimePoint> start_time;
    std::optional<TimePoint> end_time;
    std::string reference_text;
    std::string typed_text;
    std::int32_t backspace_count = 0;
};
