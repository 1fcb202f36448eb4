#pragma once

#include <QObject>
#include <QString>
#include <QVariantAnimation>
#include <chrono>

#include "covers/cover_palette.h"

class CoverColors;

// The palette at position t between two palettes: seed, deep and tone blend
// channel by channel; the text colour switches at the halfway point.
struct PaletteTween {
    CoverPaletteRef begin;  // null: start at end
    CoverPaletteRef end;

    CoverPalette lerp(double t) const;
};

// What a cover-coloured area paints with: the palette of its cover (the
// fallback while none is known), easing over to a new palette when one
// arrives or the cover changes. Views read palette() when they paint and
// repaint on paletteChanged().
class CoverTone : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDuration{500};

    explicit CoverTone(QString url, QObject* parent = nullptr, std::chrono::milliseconds duration = kDuration);
    CoverTone(QString url, CoverColors& colors, QObject* parent = nullptr,
              std::chrono::milliseconds duration = kDuration);

    const QString& url() const { return url_; }
    void setUrl(QString url);
    // The palette to paint with now.
    const CoverPalette& palette() const { return shown_; }
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

signals:
    void paletteChanged();

private:
    void refresh();
    void show(double t);

    CoverColors& colors_;
    QString url_;
    CoverPaletteRef target_;
    CoverPalette shown_;
    PaletteTween tween_;
    QVariantAnimation animation_;
};
