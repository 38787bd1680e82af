#pragma once

#include <string>
#include <unordered_map>

// The figures of one evaluation travel through the engine as hash maps from a
// UTF-8 key to a double. ErrorDict holds the eight error counters of the
// scoring policy; ResultDict every figure of the result.
using ErrorDict = std::unordered_map<std::string, double>;
using ResultDict = std::unordered_map<std::string, double>;
