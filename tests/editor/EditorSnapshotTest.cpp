#include "EditorTestSupport.h"

#include "BinaryData.h"

#include <set>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

struct KnobGeometry
{
    const juce::String* id;
    juce::Point<double> centre;
    double dotPathRadius;
};

const juce::String* const knobIds[] = {&noiseId, &toneId, &mixId, &freqId, &widthId, &peakId};

/** Where the framework's rotary drawing puts a knob of the editor, in window coordinates, measured
    from the knob itself: the knob area its look-and-feel leaves below the value box, reduced by 10
    on every side; the dot runs on a circle half a track width inside the radius. */
KnobGeometry knobGeometryOf (juce::Component& editor, int index)
{
    auto& knob = knobOf (editor, index);
    const auto area = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds.toDouble().reduced (10.0) +
                      knob.getPosition().toDouble();
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0;
    const auto trackWidth = juce::jmin (8.0, radius * 0.5);
    return {knobIds[index], area.getCentre(), radius - trackWidth * 0.5};
}

/** The point on a knob's dot path for a normalised value: 1.2 pi at 0 to 2.8 pi at 1, clockwise from up. */
juce::Point<double> pointOnDotPath (const KnobGeometry& knob, double normalised, double radiusOffset = 0.0)
{
    const auto angle = 1.2 * pi + normalised * 1.6 * pi;
    const auto radius = knob.dotPathRadius + radiusOffset;
    return {knob.centre.x + radius * std::sin (angle), knob.centre.y - radius * std::cos (angle)};
}

bool isWhite (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() >= 235 && c.getGreen() >= 235 && c.getBlue() >= 235;
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<double> p)
{
    return image.getPixelAt (juce::roundToInt (p.x - 0.5), juce::roundToInt (p.y - 0.5));
}

/** The skin decoded on its own, apart from the image cache the editor draws from. */
const juce::Image& skin()
{
    static const auto image =
        juce::ImageFileFormat::loadFrom (BinaryData::Skyrail_Skin_png, (size_t)BinaryData::Skyrail_Skin_pngSize);
    return image;
}

/** True when a window pixel is what the skin, drawn at half size, can give there: opaque (the framework's
    resampling leaves the last column at 253 of 255) and every channel within the span of the skin's pixels
    around the corresponding spot, with a little room for rounding. */
bool comesFromSkin (const juce::Image& snapshot, int x, int y)
{
    const auto shown = snapshot.getPixelAt (x, y);

    if (shown.getAlpha() < 250)
        return false;

    const auto withinSpan = [&] (auto channel)
    {
        int low = 255, high = 0;

        for (int sy = juce::jmax (0, 2 * y - 1); sy <= juce::jmin (799, 2 * y + 2); ++sy)
            for (int sx = juce::jmax (0, 2 * x - 1); sx <= juce::jmin (1599, 2 * x + 2); ++sx)
            {
                const int v = channel (skin().getPixelAt (sx, sy));
                low = juce::jmin (low, v);
                high = juce::jmax (high, v);
            }

        const int v = channel (shown);
        return v >= low - 3 && v <= high + 3;
    };

    return withinSpan ([] (juce::Colour c) { return (int)c.getRed(); }) &&
           withinSpan ([] (juce::Colour c) { return (int)c.getGreen(); }) &&
           withinSpan ([] (juce::Colour c) { return (int)c.getBlue(); });
}

bool comesFromSkin (const juce::Image& snapshot, juce::Point<double> p)
{
    return comesFromSkin (snapshot, juce::roundToInt (p.x - 0.5), juce::roundToInt (p.y - 0.5));
}

class EditorSnapshot : public ::testing::Test
{
protected:
    juce::Image render()
    {
        const auto editor = openEditor (processor);
        return renderEditor (*editor);
    }

    SkyrailAudioProcessor processor;
};
} // namespace

TEST_F (EditorSnapshot, BackgroundIsTheSkinAtHalfSize)
{
    ASSERT_EQ (skin().getWidth(), 1600);
    ASSERT_EQ (skin().getHeight(), 800);

    const auto snapshot = render();
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 800, 400));

    // Every spot that no control covers, on a grid over the whole window, edges included.
    const auto editor = openEditor (processor);
    int checked = 0;

    for (int y = 0; y < 400; y += 6)
        for (int x = 0; x < 800; x += 6)
        {
            const auto underAControl = [&]
            {
                for (auto* child : editor->getChildren())
                    if (child->getBounds().expanded (1).contains (x, y))
                        return true;
                return false;
            };

            if (underAControl())
                continue;

            ++checked;
            EXPECT_TRUE (comesFromSkin (snapshot, x, y)) << "at " << x << ", " << y;
        }

    EXPECT_GT (checked, 5000);
    for (const auto corner : {juce::Point<int> (0, 0), {799, 0}, {0, 399}, {799, 399}})
        EXPECT_TRUE (comesFromSkin (snapshot, corner.x, corner.y)) << corner.toString();
}

class ThumbDots : public ::testing::TestWithParam<double>
{
};

TEST_P (ThumbDots, SitWhereTheValuePutsThemAndNoArcIsDrawn)
{
    const auto normalised = GetParam();
    SkyrailAudioProcessor processor;

    if (normalised >= 0.0)
        for (const auto* id : knobIds)
            processor.parameters.getParameter (*id)->setValueNotifyingHost ((float)normalised);

    const auto editor = openEditor (processor);
    const auto snapshot = renderEditor (*editor);

    for (int index = 0; index < numKnobs; ++index)
    {
        const auto knob = knobGeometryOf (*editor, index);
        SCOPED_TRACE (knob.id->toStdString());
        const auto p = (double)processor.parameters.getParameter (*knob.id)->getValue();
        const auto dot = pointOnDotPath (knob, p);

        // The dot is 16 pixels across: its middle and a ring 5 pixels out are white.
        EXPECT_TRUE (isWhite (pixelAt (snapshot, dot))) << "dot expected at " << dot.toString();
        for (int i = 0; i < 8; ++i)
        {
            const auto ring = dot + juce::Point<double> (5.0 * std::cos (i * pi / 4), 5.0 * std::sin (i * pi / 4));
            EXPECT_TRUE (isWhite (pixelAt (snapshot, ring))) << "dot expected around " << ring.toString();
        }

        // Outside the dot, along the rest of its path, only the skin shows: no track, no value arc.
        for (double q = 0.0; q <= 1.0; q += 0.05)
        {
            const auto onPath = pointOnDotPath (knob, q);
            if (onPath.getDistanceFrom (dot) > 12.0)
            {
                EXPECT_TRUE (comesFromSkin (snapshot, onPath)) << "something drawn at " << onPath.toString();
            }
        }
    }
}

// Negative: every parameter at its default.
INSTANTIATE_TEST_SUITE_P (SkyrailAudioProcessorEditor, ThumbDots, ::testing::Values (-1.0, 0.0, 0.5, 1.0),
                          [] (const auto& testInfo)
                          {
                              return testInfo.param < 0.0
                                         ? std::string ("Defaults")
                                         : "AllAt" + std::to_string (juce::roundToInt (testInfo.param * 100)) +
                                               "Percent";
                          });

TEST_F (EditorSnapshot, GainFieldsHaveAWhiteOutlineAndWhiteText)
{
    const auto editor = openEditor (processor);
    const auto snapshot = renderEditor (*editor);

    for (const int child : {(int)inputField, (int)outputField})
    {
        const auto bounds = fieldOf (*editor, child).getBounds();
        SCOPED_TRACE (bounds.toString());
        const int left = bounds.getX(), right = bounds.getRight() - 1;
        const int top = bounds.getY(), bottom = bounds.getBottom() - 1;

        for (int x = left; x <= right; x += 4)
        {
            EXPECT_TRUE (isWhite (snapshot.getPixelAt (x, top))) << x;
            EXPECT_TRUE (isWhite (snapshot.getPixelAt (x, bottom))) << x;
            EXPECT_TRUE (comesFromSkin (snapshot, x, top - 2)) << x;
            EXPECT_TRUE (comesFromSkin (snapshot, x, bottom + 2)) << x;
        }

        for (int y = top; y <= bottom; y += 3)
        {
            EXPECT_TRUE (isWhite (snapshot.getPixelAt (left, y))) << y;
            EXPECT_TRUE (isWhite (snapshot.getPixelAt (right, y))) << y;
            EXPECT_TRUE (comesFromSkin (snapshot, left - 2, y)) << y;
            EXPECT_TRUE (comesFromSkin (snapshot, right + 2, y)) << y;
        }

        // "0.00 dB" is drawn in white inside the outline.
        int whiteInside = 0;
        for (int y = top + 2; y < bottom - 1; ++y)
            for (int x = left + 2; x < right - 1; ++x)
                whiteInside += isWhite (snapshot.getPixelAt (x, y)) ? 1 : 0;

        EXPECT_GT (whiteInside, 20);
    }
}

namespace
{
/** The skin pixel under a window point (the skin is drawn at half size). */
juce::Colour skinAt (juce::Point<double> p)
{
    return skin().getPixelAt (juce::roundToInt (2.0 * p.x - 0.5), juce::roundToInt (2.0 * p.y - 0.5));
}

int brightness (juce::Colour c)
{
    return (int)c.getRed() + (int)c.getGreen() + (int)c.getBlue();
}
} // namespace

// The knob faces are part of the picture, so they have to be where the editor puts its knobs: the
// track each dot runs on lies on the dot's path, a little lighter than the groove on both sides of
// it, and in one quiet tone over the whole travel, so that only the white dot shows the value.
TEST (SkinArtwork, TrackLiesUnderEveryKnobsDotPathInOneQuietTone)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);

    for (int index = 0; index < numKnobs; ++index)
    {
        const auto knob = knobGeometryOf (*editor, index);
        SCOPED_TRACE (knob.id->toStdString());
        int darkest = 3 * 255, lightest = 0;

        // Away from the end stops, which cross the track at both ends of the travel.
        for (double q = 0.05; q <= 0.951; q += 0.05)
        {
            SCOPED_TRACE (q);
            const auto onTrack = skinAt (pointOnDotPath (knob, q));
            const auto inside = skinAt (pointOnDotPath (knob, q, -3.5));
            const auto outside = skinAt (pointOnDotPath (knob, q, 3.5));

            EXPECT_GT (brightness (onTrack), brightness (inside) + 20);
            EXPECT_GT (brightness (onTrack), brightness (outside) + 20);
            EXPECT_LT (onTrack.getRed(), 100);
            EXPECT_LT (onTrack.getGreen(), 100);
            EXPECT_LT (onTrack.getBlue(), 120);

            darkest = juce::jmin (darkest, brightness (onTrack));
            lightest = juce::jmax (lightest, brightness (onTrack));
        }

        EXPECT_LE (lightest - darkest, 30);
    }
}

namespace
{
double relativeLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

/** The height of the tallest mark printed near the given rays out of a knob: of each connected
    group of window pixels that stand out from the area's background by 4.5 : 1 or more. What the
    knob draws itself, its value box and its thumb dot, does not count. */
int tallestPrintAround (const juce::Image& snapshot, juce::Component& editor, int index,
                        std::initializer_list<double> angles)
{
    const auto knob = knobGeometryOf (editor, index);
    auto& slider = knobOf (editor, index);
    const auto dot = pointOnDotPath (knob, slider.valueToProportionOfLength (slider.getValue()));
    juce::RectangleList<int> area;

    for (const auto angle : angles)
        for (double r = knob.dotPathRadius + 16.0; r <= knob.dotPathRadius + 36.0; r += 2.0)
        {
            const auto p = knob.centre + juce::Point<double> (r * std::sin (angle), -r * std::cos (angle));
            area.add (juce::Rectangle<int> (juce::roundToInt (p.x) - 14, juce::roundToInt (p.y) - 7, 29, 15));
        }

    area.subtract (valueBoxOf (slider)->getBounds().expanded (1) + slider.getPosition());
    area.subtract (juce::Rectangle<int> (juce::roundToInt (dot.x) - 10, juce::roundToInt (dot.y) - 10, 21, 21));

    std::vector<double> levels;
    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                levels.push_back (relativeLuminance (snapshot.getPixelAt (x, y)));

    std::nth_element (levels.begin(), levels.begin() + (long)levels.size() / 2, levels.end());
    const auto printLevel = 4.5 * (levels[levels.size() / 2] + 0.05) - 0.05;
    const auto isPrint = [&] (juce::Point<int> p)
    { return area.containsPoint (p) && relativeLuminance (snapshot.getPixelAt (p.x, p.y)) >= printLevel; };

    std::set<std::pair<int, int>> seen;
    int tallest = 0;

    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                if (!isPrint ({x, y}) || !seen.insert ({x, y}).second)
                    continue;

                // One connected mark, its neighbours diagonal ones included.
                std::vector<juce::Point<int>> todo{{x, y}};
                int top = y, bottom = y;

                while (!todo.empty())
                {
                    const auto p = todo.back();
                    todo.pop_back();
                    top = juce::jmin (top, p.y);
                    bottom = juce::jmax (bottom, p.y);

                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (const auto n = p.translated (dx, dy); isPrint (n) && seen.insert ({n.x, n.y}).second)
                                todo.push_back (n);
                }

                tallest = juce::jmax (tallest, bottom - top + 1);
            }

    return tallest;
}
} // namespace

// The range ends beside each knob and the tone knob's colour letters are printed in the skin; at
// the window's own size they have to be large enough to read and stand out from the dark panel.
TEST (SkinArtwork, SmallPrintAtEachKnobReadsAtTheWindowsSize)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);
    const auto snapshot = renderEditor (*editor);

    for (int index = 0; index < numKnobs; ++index)
    {
        SCOPED_TRACE (knobIds[index]->toStdString());
        EXPECT_GE (tallestPrintAround (snapshot, *editor, index, {1.2 * pi}), 9) << "at the start of the travel";
        EXPECT_GE (tallestPrintAround (snapshot, *editor, index, {2.8 * pi}), 9) << "at the end of the travel";
    }

    // The tone knob's middle position, pink, is marked somewhere around the top of the knob.
    EXPECT_GE (tallestPrintAround (snapshot, *editor, toneKnob, {-pi / 3, -pi / 6, 0.0, pi / 6, pi / 3}), 9);
}

// Between the two gain fields the skin shows only the way from input to output, level with the
// fields: a picture that rises or falls there (a curve, bars) would pass for a live display,
// which the editor does not have.
TEST (SkinArtwork, BetweenTheGainFieldsNothingRisesAboveOrBelowTheirRow)
{
    SkyrailAudioProcessor processor;
    const auto editor = openEditor (processor);
    const auto snapshot = renderEditor (*editor);
    const auto input = fieldOf (*editor, inputField).getBounds();
    const auto output = fieldOf (*editor, outputField).getBounds();

    int brightest = 0;
    juce::Point<int> where;

    for (int x = input.getRight() + 16; x < output.getX() - 16; ++x)
        for (int y = input.getY() - 45; y < input.getBottom() + 45; ++y)
        {
            if (y >= input.getY() - 10 && y < input.getBottom() + 10)
                continue;

            const auto c = snapshot.getPixelAt (x, y);
            if (const int level = juce::jmax (c.getRed(), c.getGreen(), c.getBlue()); level > brightest)
            {
                brightest = level;
                where = {x, y};
            }
        }

    // The panel's own glow stays below this.
    EXPECT_LT (brightest, 110) << "at " << where.toString();
}
