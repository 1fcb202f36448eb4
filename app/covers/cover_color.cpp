#include "covers/cover_color.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <deque>
#include <optional>

#include "cache/image_cache.h"
#include "covers/cover_file.h"
#include "covers/image_decoding.h"

namespace {

// Decodes a cover at full size and reads its first frame as premultiplied
// RGBA, row by row. Runs on a worker thread.
std::optional<CoverPalette> paletteOfEncodedImage(const QByteArray& bytes)
{
    images::Decoded decoded = images::decode(bytes);
    if (decoded.image.isNull()) return std::nullopt;
    const QImage image = decoded.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    decoded.image = {};
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    if (image.isNull() || rowBytes == 0) return std::nullopt;
    // Rows of 4-byte pixels carry no padding, so the pixels are read in place.
    if (image.bytesPerLine() == rowBytes)
        return CoverPalette::fromPixels(QByteArrayView(image.constBits(), rowBytes * image.height()));
    QByteArray pixels;
    pixels.reserve(rowBytes * image.height());
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return CoverPalette::fromPixels(pixels);
}

QCoro::Task<QByteArray> coverBytes(ImageDiskCache* images, QString url)
{
    if (images::isNetworkCover(url)) co_return co_await images->bytes(url);
    co_return co_await images::readCoverFileInBackground(images::coverFilePath(url));
}

}  // namespace

CoverColors& CoverColors::instance()
{
    static QPointer<CoverColors> colors;
    if (!colors) colors = new CoverColors(ImageDiskCache::instance(), QCoreApplication::instance());
    return *colors;
}

CoverColors::CoverColors(ImageDiskCache& images, QObject* parent) : QObject(parent), images_(images) {}

QCoro::Task<CoverPaletteRef> CoverColors::load(QString url)
{
    if (const auto known = palettes_.constFind(url); known != palettes_.cend()) co_return *known;
    co_return co_await cache::awaitShared(extraction(url));
}

CoverPaletteRef CoverColors::peek(const QString& url)
{
    if (const auto known = palettes_.constFind(url); known != palettes_.cend()) return *known;
    extraction(url);
    return nullptr;
}

QCoro::Task<void> CoverColors::preload(QList<QString> urls)
{
    // A few loads at a time: starting thousands in one turn of the main loop
    // would hold it up, and every running load holds a whole image. Loads
    // that end quickly (small or broken images) would otherwise start the
    // next ones from the same batch of posted events without end: after each
    // round the main loop gets a turn of its own.
    std::deque<QCoro::Task<CoverPaletteRef>> running;
    QSet<QString> seen;
    std::size_t started = 0;
    std::size_t examined = 0;
    for (const QString& url : urls) {
        // A long list of known covers is gone through a part per turn.
        if (++examined % kPreloadsExaminedPerTurn == 0) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
        }
        if (palettes_.contains(url) || seen.contains(url)) continue;
        seen.insert(url);
        if (running.size() >= kPreloadsAtOnce) {
            QCoro::Task<CoverPaletteRef> first = std::move(running.front());
            running.pop_front();
            co_await std::move(first);
        }
        if (++started % kPreloadsAtOnce == 0) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(1));
            co_await std::move(turn);
        }
        running.push_back(load(url));
    }
    for (auto& task : running) co_await task;
}

std::shared_ptr<CoverColors::Extraction> CoverColors::extraction(const QString& url)
{
    if (std::shared_ptr<Extraction> running = inflight_.value(url)) return running;
    auto started = std::make_shared<Extraction>();
    inflight_.insert(url, started);
    runExtraction(url, started);
    return started;
}

QCoro::Task<void> CoverColors::runExtraction(QString url, std::shared_ptr<Extraction> extraction)
{
    const CoverPaletteRef palette = co_await extract(url);
    palettes_.insert(url, palette);
    inflight_.remove(url);
    emit changed();
    extraction->resolve(palette);
}

QCoro::Task<CoverPaletteRef> CoverColors::extract(QString url)
{
    try {
        const QByteArray bytes = co_await coverBytes(&images_, url);
        const std::optional<CoverPalette> palette = co_await QtConcurrent::run(paletteOfEncodedImage, bytes);
        if (palette) co_return std::make_shared<const CoverPalette>(*palette);
    } catch (...) {
        // Offline, missing file, undecodable: the cover keeps the fallback.
    }
    co_return CoverPalette::fallback();
}
