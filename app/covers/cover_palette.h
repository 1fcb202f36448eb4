#pragma once

#include <QByteArrayView>
#include <QColor>
#include <memory>

// The colours a view takes from a cover: the dominant colour, a dark
// background of its hue, a card tone and the text colour on that tone.
struct CoverPalette {
    QColor seed;
    QColor deep;
    QColor tone;
    QColor onTone;

    // Palettes are told apart by identity (a view animates when it is handed
    // a different palette object), so they are passed around shared.
    using Ref = std::shared_ptr<const CoverPalette>;

    // The palette of covers without one (failed, missing or still loading).
    static const Ref& fallback();

    // Palette of the dominant colour of 8-bit RGBA pixels, premultiplied,
    // row by row; a trailing incomplete pixel is ignored.
    static CoverPalette fromPixels(QByteArrayView rgba);
    static CoverPalette fromColor(const QColor& seed);
    // The colour fromPixels() starts from.
    static QColor dominantColor(QByteArrayView rgba);

    bool darkText() const;
};

using CoverPaletteRef = CoverPalette::Ref;
