/*
 * Steps the splash bar by 3 up to 24, by 2 up to 54, by 1 up to 79, then slowly to the ceiling.
 */
#include "installer/splash_progress.h"

#include <algorithm>

int nextSplashProgress(int current, int tick)
{
    if (current > kSplashProgressCeiling - 1)
        return current;
    int next = current;
    if (current <= 24)
        next += 3;
    else if (current <= 54)
        next += 2;
    else if (current <= 79)
        next += 1;
    else if (tick % 4 == 0)
        next += 1; // from 80 on, one step every fourth tick
    return std::clamp(next, 0, kSplashProgressCeiling);
}
