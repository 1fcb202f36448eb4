/*
 * Loads images for views and shares the results. ImageService::load answers from the cache, joins
 * a running load of the same key or starts run, which calls the loader, caches the pixmap and
 * settles the shared result for its waiters. ImageSlot numbers its requests, and arrived accepts
 * only the answer to the latest. There is no locking, so all of this belongs on the GUI thread,
 * where pixmaps live.
 */
#include "ui/image_service.h"

#include <QCoreApplication>

#include "covers/image_decoding.h"
#include "state/data.h"

ImageService& ImageService::instance()
{
    // Never deleted, so the cached pixmaps are not destroyed during static teardown, after the
    // application object.
    static ImageService* service = new ImageService();
    return *service;
}

// Costs are counted in KiB, so 128 MiB becomes a limit of 131072.
ImageService::ImageService() : cache_(int(kCacheBytes / 1024)) { setLoader({}); }

QString ImageService::keyOf(const QString& url, int width) { return QString::number(width) + u'|' + url; }

void ImageService::setLoader(Loader loader)
{
    if (!loader) loader = [](QString url, int width) { return data::loadImage(data::coverImage(url), width); };
    loader_ = std::move(loader);
    clear();
}

void ImageService::clear()
{
    cache_.clear();
    // Loads under way still answer their waiters, but run finds its entry gone and does not cache
    // the image.
    running_.clear();
}

std::optional<QPixmap> ImageService::cached(const QString& url, int width)
{
    if (const QPixmap* pixmap = cache_.object(keyOf(url, width))) return *pixmap;
    return std::nullopt;
}

QCoro::Task<QPixmap> ImageService::load(QString url, int width)
{
    if (auto pixmap = cached(url, width)) co_return *pixmap;
    if (url.isEmpty()) throw images::ImageError(QStringLiteral("no image address"));
    const QString key = keyOf(url, width);
    std::shared_ptr<cache::SharedResult<QPixmap>> result = running_.value(key);
    if (!result) {
        result = std::make_shared<cache::SharedResult<QPixmap>>();
        // The entry goes in before run starts, because a loader that answers at once lets run
        // finish, and remove the entry, inside the call.
        running_.insert(key, result);
        ++loadsStarted_;
        run(key, url, width, result);
    }
    co_return co_await cache::awaitShared(result);
}

QCoro::Task<void> ImageService::run(QString key, QString url, int width,
                                    std::shared_ptr<cache::SharedResult<QPixmap>> result)
{
    try {
        QImage image = co_await loader_(url, width);
        if (image.isNull()) throw images::ImageError(QStringLiteral("empty image"));
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(1);
        // After a clear() the key may belong to a newer load, so the result itself is compared
        // too.
        if (running_.value(key) == result) {
            running_.remove(key);
            // Four bytes a pixel: 300 x 300 costs 351. The cost is capped at the limit because
            // QCache deletes at once an object that costs more.
            const qint64 kib = std::max<qint64>(1, qint64(pixmap.width()) * pixmap.height() * 4 / 1024);
            cache_.insert(key, new QPixmap(pixmap), int(std::min<qint64>(kib, cache_.maxCost())));
        }
        result->resolve(std::move(pixmap));
    } catch (...) {
        if (running_.value(key) == result) running_.remove(key);
        result->fail(std::current_exception());
    }
}

// ImageSlot

ImageSlot::ImageSlot(QWidget* owner) : owner_(owner), guard_(std::make_shared<Guard>(Guard{this})) {}

// A fetch or queued call may outlive the slot; it shares the guard and finds null there.
ImageSlot::~ImageSlot() { guard_->slot = nullptr; }

void ImageSlot::request(const QString& url, int width)
{
    // This also holds after a failure: the same address and width are not requested again.
    if (url == url_ && width == width_) return;
    url_ = url;
    width_ = width;
    const int serial = ++serial_;
    if (auto pixmap = ImageService::instance().cached(url, width)) {
        arrived(serial, std::move(pixmap));
        return;
    }
    // The previous image stays until this one arrives.
    state_ = State::loading;
    if (!deferred_) {
        fetch(guard_, serial, url, width);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard = guard_, serial, url, width] {
            if (guard->slot && guard->slot->serial_ == serial) fetch(guard, serial, url, width);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> ImageSlot::fetch(std::shared_ptr<Guard> guard, int serial, QString url, int width)
{
    std::optional<QPixmap> pixmap;
    try {
        pixmap = co_await ImageService::instance().load(url, width);
    } catch (...) {
        pixmap.reset();
    }
    if (guard->slot) guard->slot->arrived(serial, std::move(pixmap));
}

void ImageSlot::arrived(int serial, std::optional<QPixmap> pixmap)
{
    // Only the latest request counts.
    if (serial != serial_) return;
    state_ = pixmap ? State::loaded : State::failed;
    pixmap_ = pixmap.value_or(QPixmap());
    if (owner_) owner_->update();
}
