/*
 * Finds the dominant colour of a cover's pixels and shapes it into four matching colours.
 * fromPixels() hands the pixels to dominantColor(), which sorts them into coarse colour cells,
 * scores the cells by size and colourfulness and averages those of similar hue. fromColor() then
 * keeps that hue and limits saturation and lightness for each role. The conversion to HSL serves
 * both steps, and the only lasting state is the shared fallback palette.
 */
#include "covers/cover_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr QRgb kFallbackColor = 0xFF7B1D2E;
constexpr QRgb kDarkText = 0xFF0B0B0D;
constexpr QRgb kLightText = 0xFFFFFFFF;

// A colour counts as colourful above this chroma, and a cover as colourful
// when such pixels make up this share of it.
constexpr double kColourfulChroma = 0.16;
constexpr double kColourfulShare = 0.04;
// Very dark and very light bins count less when choosing the dominant hue.
constexpr double kDarkLimit = 0.12;
constexpr double kLightLimit = 0.92;
constexpr double kExtremeWeight = 0.15;
// Which bins join the dominant bin's neighbourhood.
constexpr double kNeighbourMinSaturation = 0.2;
constexpr double kNeighbourMaxHueDistance = 18;
// Palette shaping.
constexpr double kSeedColourfulSaturation = 0.12;
constexpr double kMaxSaturation = 0.72;
constexpr double kDeepLightness = 0.3;
constexpr double kGreyDeepLightness = 0.2;
constexpr double kToneMinLightness = 0.3;
constexpr double kToneMaxLightness = 0.82;
constexpr double kDarkTextLuminance = 0.42;

// Saturation and lightness run from 0 to 1; a grey has hue and saturation 0.
struct Hsl {
    double hue = 0;  // degrees, 0 to 360
    double saturation = 0;
    double lightness = 0;
};

Hsl toHsl(QRgb color)
{
    const double r = qRed(color) / 255.0, g = qGreen(color) / 255.0, b = qBlue(color) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double chroma = mx - mn;
    Hsl hsl;
    hsl.lightness = (mx + mn) / 2;
    // Greys leave here, as the hue below divides by the chroma.
    if (chroma == 0) return hsl;
    double hue;
    if (mx == r)
        hue = std::fmod((g - b) / chroma, 6.0);
    else if (mx == g)
        hue = (b - r) / chroma + 2;
    else
        hue = (r - g) / chroma + 4;
    hue *= 60;
    // std::fmod keeps the sign of its first argument, so reds that lean to blue come out negative:
    // (255, 0, 128) gives about -30 and becomes 330.
    if (hue < 0) hue += 360;
    hsl.hue = hue;
    const double denominator = 1 - std::abs(2 * hsl.lightness - 1);
    hsl.saturation = denominator == 0 ? 0 : std::clamp(chroma / denominator, 0.0, 1.0);
    return hsl;
}

// Inverse of toHsl(). Hue 0, saturation 0.72 and lightness 0.3 give chroma 0.6 * 0.72 = 0.432 and
// m = 0.3 - 0.216 = 0.084, so red is 0.516 and the others 0.084: (132, 21, 21).
QColor fromHsl(double hue, double saturation, double lightness)
{
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double sector = hue / 60;
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    const double m = lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (sector < 1)
        r = chroma, g = x;
    else if (sector < 2)
        r = x, g = chroma;
    else if (sector < 3)
        g = chroma, b = x;
    else if (sector < 4)
        g = x, b = chroma;
    else if (sector < 5)
        r = x, b = chroma;
    else
        r = chroma, b = x;
    const auto channel = [m](double value) { return int(std::clamp<long>(std::lround((value + m) * 255), 0, 255)); };
    return QColor(channel(r), channel(g), channel(b));
}

// Undoes the sRGB transfer curve, since luminance has to be summed from linear light.
double linearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double relativeLuminance(const QColor& color)
{
    return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
           0.0722 * linearChannel(color.blue());
}

// Pixel counts and channel sums of one histogram cell (or of a group of them).
struct Bin {
    // The sums are 64 bits wide: signed 32-bit ones would overflow after about 8.4 million pixels
    // at 255. mean() divides by count, so it must not be called on an empty bin.
    qint64 count = 0;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;

    void add(const Bin& other)
    {
        count += other.count;
        red += other.red;
        green += other.green;
        blue += other.blue;
    }
    // The average colour, each channel truncated.
    QRgb mean() const { return qRgb(int(red / count), int(green / count), int(blue / count)); }
};

// The shorter way round the colour circle: 350 and 10 are 20 apart, not 340.
double hueDistance(double a, double b)
{
    const double d = std::abs(a - b);
    return std::min(d, 360 - d);
}

}  // namespace

const CoverPaletteRef& CoverPalette::fallback()
{
    // One object for the whole process, since palettes are compared by identity and two equal
    // fallbacks would count as a change.
    static const CoverPaletteRef palette = std::make_shared<const CoverPalette>(
        CoverPalette{QColor::fromRgba(kFallbackColor), QColor::fromRgba(kFallbackColor),
                     QColor::fromRgba(kFallbackColor), QColor::fromRgba(kLightText)});
    return palette;
}

QColor CoverPalette::dominantColor(QByteArrayView rgba)
{
    // 4,096 cells by the upper four bits of red, green and blue.
    std::vector<Bin> bins(4096);
    Bin all;
    const auto* pixel = reinterpret_cast<const uchar*>(rgba.data());
    for (qsizetype i = 0; i + 4 <= rgba.size(); i += 4, pixel += 4) {
        // Pixels less than half opaque are left out, so a fully transparent cover leaves all.count
        // at 0 and gets the fallback colour.
        if (pixel[3] < 128) continue;
        const Bin one{1, pixel[0], pixel[1], pixel[2]};
        // (200, 30, 45) has upper bits 12, 1 and 2 and lands in cell 12 * 256 + 1 * 16 + 2 = 3090.
        bins[(pixel[0] >> 4) * 256 + (pixel[1] >> 4) * 16 + (pixel[2] >> 4)].add(one);
        all.add(one);
    }
    if (all.count == 0) return QColor::fromRgba(kFallbackColor);

    // The best cell combines size with colourfulness.
    qint64 colourful = 0;
    int best = -1;
    double bestScore = 0;
    for (int index = 0; index < int(bins.size()); ++index) {
        const Bin& bin = bins[index];
        if (bin.count == 0) continue;
        const double r = double(bin.red) / bin.count / 255;
        const double g = double(bin.green) / bin.count / 255;
        const double b = double(bin.blue) / bin.count / 255;
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        const double chroma = mx - mn, lightness = (mx + mn) / 2;
        if (chroma > kColourfulChroma) colourful += bin.count;
        // The 0.01 keeps the score of grey cells above 0, so size still decides among them. A cell
        // of chroma 0.5 weighs 0.26, as much per pixel as 26 grey ones.
        double weight = chroma * chroma + 0.01;
        if (lightness < kDarkLimit || lightness > kLightLimit) weight *= kExtremeWeight;
        const double score = double(bin.count) * weight;
        if (score > bestScore) {
            bestScore = score;
            best = index;
        }
    }
    // Nearly colourless covers keep their plain average.
    if (best < 0 || double(colourful) < kColourfulShare * double(all.count)) return QColor(all.mean());

    const QRgb bestColor = bins[best].mean();
    const double bestHue = toHsl(bestColor).hue;
    Bin neighbourhood;
    // Cells split a smooth area at fixed borders, so shades of one hue are gathered again here,
    // weighted by their pixel counts.
    for (const Bin& bin : bins) {
        if (bin.count == 0) continue;
        const Hsl hsl = toHsl(bin.mean());
        if (hsl.saturation >= kNeighbourMinSaturation && hsl.lightness >= kDarkLimit && hsl.lightness <= kLightLimit &&
            hueDistance(hsl.hue, bestHue) <= kNeighbourMaxHueDistance)
            neighbourhood.add(bin);
    }
    // The neighbourhood stays empty when no cell passes the limits, not even the best one, which
    // may be too dark or too pale; its own average is used then.
    return QColor(neighbourhood.count == 0 ? bestColor : neighbourhood.mean());
}

CoverPalette CoverPalette::fromPixels(QByteArrayView rgba) { return fromColor(dominantColor(rgba)); }

CoverPalette CoverPalette::fromColor(const QColor& seed)
{
    const Hsl hsl = toHsl(seed.rgb());
    // A nearly grey seed gets saturation 0 throughout, so a faint tint is not carried into the
    // background or the tone.
    const bool colourful = hsl.saturation > kSeedColourfulSaturation;
    const double saturation = colourful ? std::min(hsl.saturation, kMaxSaturation) : 0;
    CoverPalette palette;
    palette.seed = QColor(seed.rgb());
    palette.deep = colourful ? fromHsl(hsl.hue, saturation, kDeepLightness) : fromHsl(hsl.hue, 0, kGreyDeepLightness);
    // Keeps the card tone off both extremes: a seed of lightness 0.95 is drawn at 0.82, a black
    // one at 0.3.
    palette.tone = fromHsl(hsl.hue, saturation, std::clamp(hsl.lightness, kToneMinLightness, kToneMaxLightness));
    // Judged on the finished tone, not the seed. A grey tone of lightness 0.82 has a luminance of
    // about 0.64 and takes dark text; one of 0.3 has about 0.07 and takes light text.
    palette.onTone = QColor::fromRgba(relativeLuminance(palette.tone) > kDarkTextLuminance ? kDarkText : kLightText);
    return palette;
}

bool CoverPalette::darkText() const { return onTone.rgba() != kLightText; }
