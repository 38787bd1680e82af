#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

// Where a run of typed words places the typist in the passage, of the places
// it stands at: the pre-alignment window and the stop's reading choose so.
namespace run_place {

struct Place
{
    std::int64_t at = -1;  // the run's first passage word; -1 where it stands nowhere
    std::size_t rank = 0; // how well the typing before the run leads there
};

// The places 0 to count - 1 of a passage, in order.
class FirstPlaces
{
public:
    explicit FirstPlaces(std::size_t count) : m_count(count) {}
    struct Iterator
    {
        std::size_t at;
        std::size_t operator*() const { return at; }
        Iterator &operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return at != other.at; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {m_count}; }

private:
    std::size_t m_count;
};

// Of `places` (ascending), those `rank` takes (nullopt: the run does not
// stand there, or the typing cannot have led there): the one the typing
// before it leads to best, then the nearest to where the typist was (`near`),
// the later on a tie, since the typist goes on rather than back.
template <typename Places, typename Rank>
Place best_place(const Places &places, std::int64_t near, Rank rank)
{
    Place best;
    std::int64_t nearest = 0;
    for (const auto candidate : places) {
        const std::int64_t p = static_cast<std::int64_t>(candidate);
        const std::optional<std::size_t> led = rank(p);
        if (!led)
            continue;
        const std::int64_t distance = std::abs(p - near);
        if (best.at < 0 || *led > best.rank || (*led == best.rank && distance <= nearest)) {
            best = {p, *led};
            nearest = distance;
        }
    }
    return best;
}

// A run of `words` typed words stands at a place with one of them slipped:
// all of them but one stand on their passage words there (`stands(k)`: word
// k of the run does). The window and the stop's reading place a run after a
// stretch left out so.
template <typename Stands>
bool stands_but_one(std::size_t words, Stands stands)
{
    std::size_t standing = 0;
    for (std::size_t k = 0; k < words; ++k)
        standing += stands(k) ? 1 : 0;
    return standing + 1 >= words;
}

} // namespace run_place
