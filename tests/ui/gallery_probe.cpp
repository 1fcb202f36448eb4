// gallery_probe <shot.png> <page> <probes.txt>
// Checks a gallery screenshot: its size, that it is not one flat colour, and
// the page's probes from the table. A probe looks for what a person sees in a
// rectangle rather than at one pixel, so animation noise and antialiasing do
// not make it flaky:
//   <page> near <x> <y> <w> <h> <#rrggbb> <tolerance> [<count>]
//       at least count (default 1) pixels within tolerance (per channel) of the colour
//   <page> colourful <x> <y> <w> <h> <count>
//       at least count strongly coloured pixels (HSV saturation and value above half)
//   <page> absent <x> <y> <w> <h> <#rrggbb> <tolerance>
//       no pixel within tolerance of the colour
//   <page> shot
//       the page has no probe beyond the general checks
//   <page> sparse
//       the picture may be nearly one colour (a window that is mostly background)
// Lines starting with # are comments. Prints PASS or what failed.
#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTextStream>
#include <functional>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 900;
// A shot whose most common colour covers more than this share is taken as blank.
constexpr double kMostCommonShare = 0.97;
constexpr int kDistinctColours = 24;

bool within(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int countIn(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(line[x])) ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: gallery_probe <shot.png> <page> <probes.txt>\n";
        return 2;
    }
    const QString page = QString::fromLocal8Bit(argv[2]);
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        err << "FAIL: the shot is not a readable PNG\n";
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.size() != QSize(kWidth, kHeight)) {
        err << "FAIL: the shot is " << image.width() << "x" << image.height() << ", not " << kWidth << "x" << kHeight
            << '\n';
        return 1;
    }

    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++colours[line[x] | 0xFF000000u];
    }
    int most = 0;
    for (int n : std::as_const(colours)) most = std::max(most, n);
    QFile table(QString::fromLocal8Bit(argv[3]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "FAIL: cannot read " << table.fileName() << '\n';
        return 2;
    }
    const QString tableText = QString::fromUtf8(table.readAll());
    const bool sparse = tableText.split(QLatin1Char('\n')).contains(page + QStringLiteral(" sparse"));
    if (colours.size() < kDistinctColours || (!sparse && most > kMostCommonShare * kWidth * kHeight)) {
        err << "FAIL: the shot is (nearly) one flat colour: " << colours.size() << " colours, the commonest on " << most
            << " pixels\n";
        return 1;
    }

    int failures = 0;
    bool listed = false;
    int lineNumber = 0;
    for (const QString& line : tableText.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.value(0) != page) continue;
        listed = true;
        const QString kind = f.value(1);
        if (kind == QLatin1String("shot") || kind == QLatin1String("sparse")) continue;
        const QRect rect(f.value(2).toInt(), f.value(3).toInt(), f.value(4).toInt(), f.value(5).toInt());
        bool ok = false;
        QString seen;
        if (kind == QLatin1String("near") || kind == QLatin1String("absent")) {
            const QRgb colour = QColor(f.value(6)).rgb();
            const int tolerance = f.value(7).toInt();
            const int wanted = kind == QLatin1String("near") ? f.value(8, QStringLiteral("1")).toInt() : 0;
            const int found = countIn(image, rect, [&](QRgb p) { return within(p, colour, tolerance); });
            ok = kind == QLatin1String("near") ? found >= wanted : found == 0;
            seen = QStringLiteral("%1 pixels near %2").arg(found).arg(f.value(6));
        } else if (kind == QLatin1String("colourful")) {
            const int wanted = f.value(6).toInt();
            const int found = countIn(image, rect, [](QRgb p) {
                const QColor c = QColor::fromRgb(p);
                return c.hsvSaturation() > 127 && c.value() > 127;
            });
            ok = found >= wanted;
            seen = QStringLiteral("%1 coloured pixels").arg(found);
        } else {
            err << "FAIL: line " << lineNumber << " of the probe table has an unknown kind: " << text << '\n';
            return 2;
        }
        if (!ok) {
            err << "FAIL: " << text << " (" << seen << ")\n";
            ++failures;
        }
    }
    if (!listed) {
        err << "FAIL: the page " << page << " has no line in the probe table\n";
        return 1;
    }
    if (failures > 0) return 1;
    QTextStream(stdout) << "PASS\n";
    return 0;
}
