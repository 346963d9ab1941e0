/*
 * Changes a biquad's design by fading between two stages. setDesign sends each request to the
 * heard stage when at rest, to the waiting slot during a fade, or to startFade; fade mixes in the
 * incoming stage each sample and hands over when the fade ends; reset ends any fade.
 */
#include "CrossfadedFilter.h"

#include <algorithm>
#include <cmath>

void CrossfadedFilter::setFadeLength (int samples) noexcept
{
    // A length of zero or less becomes one, so fadeStep stays finite.
    fadeLength = std::max (1, samples);
    fadeStep = 1.0f / static_cast<float> (fadeLength);
}

void CrossfadedFilter::setDesign (const FilterDesign::Design& design) noexcept
{
    // A design that cannot be made (a rate or width of zero, say) leaves the filter as it was.
    if (! FilterDesign::isFinite (design.coefficients))
        return;

    if (atRest)
        stages[heard].setDesign (design);
    else if (isFading())
    {
        waiting = design;
        // A request equal to the incoming design cancels the wait, so no second fade starts.
        isWaiting = design != incoming().getDesign();
    }
    else if (design != stages[heard].getDesign())
        startFade (design);
}

const FilterDesign::Design& CrossfadedFilter::getDesign() const noexcept
{
    if (isWaiting)
        return waiting;

    return isFading() ? incoming().getDesign() : stages[heard].getDesign();
}

void CrossfadedFilter::startFade (const FilterDesign::Design& design) noexcept
{
    incoming().reset();
    incoming().setDesign (design);
    fadePosition = 1;
    isWaiting = false;
}

float CrossfadedFilter::fade (float input, float outgoing) noexcept
{
    // With fadeLength 4 the share runs 0.25, 0.5, 0.75, 1, so the last faded sample is wholly
    // incoming.
    const auto share = static_cast<float> (fadePosition) * fadeStep;
    const auto output = outgoing + share * (incoming().processSample (input) - outgoing);

    if (++fadePosition > fadeLength)
    {
        heard = 1 - heard;
        fadePosition = 0;

        if (isWaiting)
            startFade (waiting);
    }

    return output;
}

void CrossfadedFilter::reset() noexcept
{
    // Mid-fade, the incoming stage becomes the heard one, matching what getDesign reports.
    if (isFading())
        heard = 1 - heard;

    if (isWaiting)
        stages[heard].setDesign (waiting);

    fadePosition = 0;
    isWaiting = false;
    atRest = true;
    output1 = output2 = 0.0f;

    for (auto& stage : stages)
        stage.reset();
}

bool CrossfadedFilter::isFinite() const noexcept
{
    return std::isfinite (output1) && std::isfinite (output2);
}
