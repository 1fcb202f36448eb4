#include "covers/cover_color.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <deque>
#include <optional>

#include "cache/image_cache.h"
#include "core/future_result.h"
#include "core/step_probe.h"
#include "covers/background_work.h"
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

// The palettes of cover files, in their order; any failure gives the
// fallback. Runs on a worker thread.
QList<CoverPaletteRef> palettesOfFiles(const QList<QString>& urls)
{
    QList<CoverPaletteRef> palettes;
    palettes.reserve(urls.size());
    for (const QString& url : urls) {
        probe::step("cover palette");
        CoverPaletteRef palette = CoverPalette::fallback();
        try {
            const images::FileRead read = images::readCoverFile(images::coverFilePath(url));
            if (read.error.isEmpty()) {
                if (const std::optional<CoverPalette> found = paletteOfEncodedImage(read.bytes))
                    palette = std::make_shared<const CoverPalette>(*found);
            }
        } catch (...) {
            // Undecodable or out of memory: the cover keeps the fallback.
        }
        palettes.append(std::move(palette));
    }
    return palettes;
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

CoverPaletteRef CoverColors::known(const QString& url) const { return palettes_.value(url); }

void CoverColors::request(const QString& url)
{
    if (!palettes_.contains(url)) extraction(url);
}

QCoro::Task<void> CoverColors::preload(QList<QString> urls)
{
    // A few batches at a time: starting thousands of loads in one turn of the
    // main loop would hold it up, and every running load holds a whole image.
    // A batch comes back to the main loop once, however many covers it holds;
    // a short list is spread over all the batches that may run.
    const qsizetype perBatch = std::clamp<qsizetype>(urls.size() / qsizetype(kBatchesAtOnce * 2), 1, kCoversPerBatch);
    std::deque<QCoro::Task<void>> batches;
    std::deque<QCoro::Task<CoverPaletteRef>> waits;  // network covers and loads started elsewhere
    QList<QString> batch;
    QList<std::shared_ptr<Extraction>> extractions;
    // Grown once here rather than rehashed along the way: a rehash of
    // thousands of texts in one turn would hold up the main loop.
    QSet<QString> seen;
    seen.reserve(urls.size());
    inflight_.reserve(inflight_.size() + urls.size());
    std::size_t examined = 0;
    QElapsedTimer turnClock;
    turnClock.start();
    for (const QString& url : std::as_const(urls)) {
        // A long list of known covers is gone through a part per turn, as
        // much as fits in a short time: a lookup among thousands of texts
        // costs far more on a busy machine, whose caches others share.
        if (++examined % kPreloadsExaminedPerClockRead == 0 && turnClock.elapsed() >= kPreloadTurnMs) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            turnClock.restart();
        }
        if (palettes_.contains(url) || seen.contains(url)) continue;
        seen.insert(url);
        if (inflight_.contains(url) || images::isNetworkCover(url)) {
            if (waits.size() >= kNetworkLoadsAtOnce) {
                QCoro::Task<CoverPaletteRef> first = std::move(waits.front());
                waits.pop_front();
                co_await std::move(first);
            }
            waits.push_back(load(url));
        } else {
            auto started = std::make_shared<Extraction>();
            inflight_.insert(url, started);
            batch.append(url);
            extractions.append(std::move(started));
        }
        if (batch.size() < perBatch) continue;
        if (batches.size() >= kBatchesAtOnce) {
            QCoro::Task<void> first = std::move(batches.front());
            batches.pop_front();
            co_await std::move(first);
        }
        batches.push_back(runBatch(std::exchange(batch, {}), std::exchange(extractions, {})));
    }
    if (!batch.isEmpty()) batches.push_back(runBatch(std::exchange(batch, {}), std::exchange(extractions, {})));
    for (auto& task : batches) co_await task;
    for (auto& task : waits) co_await task;
}

QCoro::Task<void> CoverColors::runBatch(QList<QString> urls, QList<std::shared_ptr<Extraction>> extractions)
{
    QCoro::Task<QList<CoverPaletteRef>> making =
        async::takeResult(background_work::run([urls] { return palettesOfFiles(urls); }));
    const QList<CoverPaletteRef> palettes = co_await std::move(making);
    for (qsizetype i = 0; i < urls.size(); ++i) {
        palettes_.insert(urls[i], palettes[i]);
        inflight_.remove(urls[i]);
    }
    emit changed();
    for (qsizetype i = 0; i < urls.size(); ++i) extractions[i]->resolve(palettes[i]);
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
        QFuture<std::optional<CoverPalette>> finding =
            background_work::run([bytes] { return paletteOfEncodedImage(bytes); });
        const std::optional<CoverPalette> palette = co_await finding;
        if (palette) co_return std::make_shared<const CoverPalette>(*palette);
    } catch (...) {
        // Offline, missing file, undecodable: the cover keeps the fallback.
    }
    co_return CoverPalette::fallback();
}
