#pragma once

// The cover-coloured wash behind the top of detail pages: the cover's deep
// colour at the top fading to the page background, following the palette
// of the cover as it becomes known or changes. Takes no pointer input.

#include <QLinearGradient>
#include <QString>
#include <QWidget>

class CoverTone;
class CoverColors;
struct CoverPalette;

namespace cover_wash {

// The gradient of a box of the height: the deep colour at the top, at 55 %
// alpha at 45 % of the height, the page background at zero alpha at the bottom.
QLinearGradient gradient(const CoverPalette& palette, double height);

}  // namespace cover_wash

class CoverWash : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeight = 640;

    CoverWash(QString url, double height = kHeight, QWidget* parent = nullptr);
    // With the palettes of a source of its own (tests).
    CoverWash(QString url, double height, CoverColors& colors, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    const CoverTone& tone() const { return *tone_; }
    double washHeight() const { return height_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    double height_;
    CoverTone* tone_;
};
