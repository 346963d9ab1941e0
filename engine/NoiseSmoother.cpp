#include "NoiseSmoother.h"

float NoiseSmoother::fill (float x) noexcept
{
    // While the window fills the input passes unaveraged and the running sum stays untouched.
    window[static_cast<std::size_t> (filledCount++)] = x;
    return x;
}
