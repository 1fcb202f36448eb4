/*
 * Makes benchmark albums and paints their covers without touching disk or network. demoAlbum puts
 * the album's number at the end of the cover address, and the loader that drawCoversInMemory
 * installs hands that address to drawCover, which turns the number back into colours.
 * holdDemoLibrary writes the albums into the state's internals as a ready snapshot instead of
 * loading them through a source.
 */
#include "drawn_covers_bench.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "state/source_library.h"
#include "support/app_state_test_access.h"
#include "ui/image_service.h"

namespace bench {

void prepareDrawnFrames(double ratio)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(ratio));
    qputenv("MELVANTO_AUDIO_OUTPUT", "null");
}

QImage drawCover(const QString& url, int width)
{
    QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const int n = url.section(u'/', -1).toInt();
    QLinearGradient g(0, 0, width, width);
    g.setColorAt(0, QColor::fromHsv(n * 37 % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv(n * 53 % 360, 200, 90));
    p.fillRect(image.rect(), g);
    return image;
}

void drawCoversInMemory()
{
    ImageService::instance().setLoader(
        [](QString url, int width) -> QCoro::Task<QImage> { co_return drawCover(url, width); });
}

data::Album demoAlbum(int i)
{
    data::Album a;
    a.id = QStringLiteral("@demo/album-%1").arg(i);
    a.name = QStringLiteral("Album number %1 with a longer title").arg(i);
    a.artists = QStringLiteral("Artist %1, Guest %2").arg(i % 211).arg(i % 17);
    a.imageUrl = QStringLiteral("mem://cover/%1").arg(i);
    return a;
}

void holdDemoLibrary(AppState& app, QList<data::Album> albums)
{
    AppStateTestAccess in = internals(app);
    in._sourceId = QStringLiteral("demo");
    auto snapshot = std::make_shared<SourceLibrary>(QDateTime::currentDateTimeUtc());
    snapshot->albums = freeze(std::move(albums));
    in._libraries.insert(QStringLiteral("demo"), snapshot);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Nearest rank, no interpolation: for 100 values and p = 0.95, 94.55 is cut to index 94, the
    // 95th smallest. `values` must not be empty.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace bench
