#include "engine/text/devanagari_letters.h"

#include "engine/text/devanagari_classes.h"
#include "engine/text/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace engine_text {

namespace {

const char kVirama[] = "\xE0\xA5\x8D";
const char kNukta[] = "\xE0\xA4\xBC";
const char kRa[] = "\xE0\xA4\xB0";
const char kDottedCircle[] = "\xE2\x97\x8C";

// The class tests on the first code point of a letter or code point.
bool is_consonant(const std::string &c)
{
    return is_devanagari_consonant(decode_utf8_at(c, 0).value);
}

bool is_dependent_sign(const std::string &c)
{
    return is_devanagari_dependent_sign(decode_utf8_at(c, 0).value);
}

bool is_rakar_at(const std::vector<std::string> &points, std::size_t i)
{
    return i + 1 < points.size() && points[i] == kVirama && points[i + 1] == kRa;
}

// The letters of the alphabet that are written as a cluster: क्ष, ज्ञ, त्र, श्र.
bool is_cluster_letter(const std::vector<std::string> &points, std::size_t i)
{
    static const std::pair<const char *, const char *> kClusters[] = {
        {"\xE0\xA4\x95", "\xE0\xA4\xB7"}, // क ष
        {"\xE0\xA4\x9C", "\xE0\xA4\x9E"}, // ज ञ
        {"\xE0\xA4\xA4", kRa},            // त र
        {"\xE0\xA4\xB6", kRa},            // श र
    };
    if (i + 2 >= points.size() || points[i + 1] != kVirama)
        return false;
    return std::any_of(std::begin(kClusters), std::end(kClusters), [&](const auto &cluster) {
        return points[i] == cluster.first && points[i + 2] == cluster.second;
    });
}

} // namespace

std::vector<std::string> devanagari_letters(const std::string &text)
{
    const std::vector<std::string> points = utf8_codepoints(text);
    const std::string rakar = std::string(kVirama) + kRa;
    std::vector<std::string> letters;
    letters.reserve(points.size());
    std::size_t i = 0;
    while (i < points.size()) {
        // The rakar sign hangs on the full letter before it, or on another
        // rakar (typed twice).
        if (is_rakar_at(points, i) && !letters.empty() &&
            (letters.back() == rakar || is_consonant(letters.back())) &&
            letters.back().compare(letters.back().size() - 3, 3, kVirama) != 0) {
            letters.push_back(rakar);
            i += 2;
            continue;
        }
        const bool consonant = is_consonant(points[i]);
        const bool cluster = consonant && is_cluster_letter(points, i);
        std::string letter = points[i++];
        if (cluster) {
            letter += points[i++];
            letter += points[i++];
        }
        if (consonant) {
            if (!cluster && i < points.size() && points[i] == kNukta)
                letter += points[i++];
            // A virama before र belongs to the rakar sign: this is a half
            // letter only before another consonant (as र् of the reph), or
            // र's own before र (र्र is the reph over र, not a rakar).
            if (i < points.size() && points[i] == kVirama && (!is_rakar_at(points, i) || letter == kRa))
                letter += points[i++];
        } else if (letter == kDottedCircle && i < points.size()) {
            // A sign typed where no letter carries it: one letter with it.
            if (is_dependent_sign(points[i])) {
                letter += points[i++];
            } else if (points[i] == kRa && i + 1 < points.size() && points[i + 1] == kVirama) {
                letter += points[i++];
                letter += points[i++];
            }
        }
        letters.push_back(std::move(letter));
    }
    return letters;
}

} // namespace engine_text
