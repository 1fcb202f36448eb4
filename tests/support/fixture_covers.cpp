/*
 * Paints a square cover from a title and a seed, with no random input, and can save it as PNG. The
 * layers go from back to front: gradient, disc, dark band at the foot, then the letter.
 */
#include "support/fixture_covers.h"

#include <QFont>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace view_fixture {

namespace {

// The golden angle spreads the hues of consecutive seeds around the wheel.
int hueOf(int seed) { return int(std::lround(seed * 137.508)) % 360; }

// The first character as the reader sees it (a whole grapheme cluster).
QString firstLetter(const QString& title)
{
    // Keeps an accented letter or emoji of several code units whole. An empty title has no next
    // boundary and gets a question mark.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? title.left(end).toUpper() : QStringLiteral("?");
}

}  // namespace

QImage drawCover(const QString& title, int seed, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Seed 3 gives 413 % 360 = 53. Seeds must not be negative, or the hue would be.
    const int hue = hueOf(seed);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor::fromHsv(hue, 150, 235));
    fill.setColorAt(1, QColor::fromHsv((hue + 70) % 360, 200, 85));
    p.fillRect(image.rect(), fill);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // Seed 3 at size 400 gives a radius of 112 and a centre at x 240.
    const double r = size * (0.22 + 0.02 * (seed % 4));
    p.drawEllipse(QPointF(size * (0.3 + 0.1 * (seed % 5)), size * 0.34), r, r);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(0, size * 0.78, size, size * 0.22));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 215));
    p.drawText(QRectF(0, 0, size, size * 0.9), Qt::AlignCenter, firstLetter(title));
    return image;
}

bool writeCover(const QString& path, const QString& title, int seed, int size)
{
    return drawCover(title, seed, size).save(path, "PNG");
}

}  // namespace view_fixture
