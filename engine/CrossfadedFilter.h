#pragma once

#include "Biquad.h"

#include <array>

/** A biquad whose design can change at any time without a burst.

    The framework's filters keep their state in transposed direct form, which only means
    something under the design that produced it: carried into another design it can ring far
    above anything either design gives on its own, and pump up under fast automation. So a
    design is never changed under a running filter. When it changes, the filter running the old
    design carries on, a second filter starts from rest with the new one, and the output fades
    from the first to the second over `fadeLength` samples. Each is a fixed filter of the same
    input, and a linear fade between two signals never leaves the range between them, so the
    output stays within what the two designs give held still.

    A design asked for while a fade runs waits for it to finish (only the latest waits), then
    fades in the same way; a filter at rest takes a new design at once. While the design holds
    still only one filter runs, exactly as the framework's filter does. */
class CrossfadedFilter
{
public:
    void setFadeLength (int samples) noexcept;
    void setDesign (const FilterDesign::Design& design) noexcept;

    /** The latest design asked for: the one the filter runs, fades to, or will fade to next. */
    const FilterDesign::Design& getDesign() const noexcept;
    bool isFading() const noexcept { return fadePosition > 0; }

    /** Brings the filter to rest with the latest design, ending any fade. */
    void reset() noexcept;

    /** False once a non-finite value has gone through the filter: its state is then unusable
        until a reset. (The state follows from the last two outputs: a non-finite input or
        state shows in the output at once.) */
    bool isFinite() const noexcept;

    float processSample (float input) noexcept
    {
        auto output = stages[heard].processSample (input);

        if (isFading())
            output = fade (input, output);

        atRest = false;
        output2 = output1;
        output1 = output;
        return output;
    }

private:
    float fade (float input, float outgoing) noexcept;
    void startFade (const FilterDesign::Design& design) noexcept;
    Biquad& incoming() noexcept { return stages[1 - heard]; }
    const Biquad& incoming() const noexcept { return stages[1 - heard]; }

    std::array<Biquad, 2> stages;
    size_t heard = 0; // the stage heard outside a fade; during one, the one faded out
    int fadeLength = 1;
    float fadeStep = 1.0f;
    int fadePosition = 0; // 1 to fadeLength while a fade runs, 0 otherwise
    FilterDesign::Design waiting;
    bool isWaiting = false;
    bool atRest = true;
    float output1 = 0.0f, output2 = 0.0f;
};
