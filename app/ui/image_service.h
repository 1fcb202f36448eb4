#pragma once

// Images for the views: decoded at the width they are shown at, off the main
// thread, and kept in a least-recently-used cache of pixmaps keyed by address
// and width. An ImageSlot is what a view holds: it keeps showing its previous
// image while the next one loads, and knows when loading failed.

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/shared_result.h"

class ImageService : public QObject {
    Q_OBJECT

public:
    // Decoded pixmaps kept, in bytes.
    static constexpr qint64 kCacheBytes = qint64(128) * 1024 * 1024;

    // Loads the image of an address decoded at most `width` pixels wide.
    using Loader = std::function<QCoro::Task<QImage>(QString url, int width)>;

    static ImageService& instance();

    // The pixmap when it is cached (it becomes the most recently used).
    std::optional<QPixmap> cached(const QString& url, int width);
    // The pixmap, from the cache or loaded; calls for one (address, width)
    // share one load. Throws when the image cannot be had (an empty address
    // included); failures are not cached, so a later call tries again.
    QCoro::Task<QPixmap> load(QString url, int width);

    // Replaces the loader (tests); none restores the one that reads cover
    // addresses and files. Clears the cache.
    void setLoader(Loader loader);
    void clear();
    int loadsStarted() const { return loadsStarted_; }

private:
    ImageService();
    static QString keyOf(const QString& url, int width);
    QCoro::Task<void> run(QString key, QString url, int width, std::shared_ptr<cache::SharedResult<QPixmap>> result);

    Loader loader_;
    QCache<QString, QPixmap> cache_;
    QHash<QString, std::shared_ptr<cache::SharedResult<QPixmap>>> running_;
    int loadsStarted_ = 0;
};

// The image a view shows for an address: request() it whenever the address
// or width may have changed (cheap when they did not); the owner repaints
// when it changes.
class ImageSlot {
public:
    enum class State { empty, loading, loaded, failed };

    explicit ImageSlot(QWidget* owner);
    ~ImageSlot();
    ImageSlot(const ImageSlot&) = delete;
    ImageSlot& operator=(const ImageSlot&) = delete;

    void request(const QString& url, int width);
    // From now on, a request the cache cannot serve starts its load from the
    // event loop instead of inside the call: a view that asks while it paints
    // does not run the loader's first steps (or a loader that answers at
    // once) in its frame. A request that is replaced or whose slot is gone
    // before then loads nothing.
    void setDeferred(bool deferred) { deferred_ = deferred; }
    bool deferred() const { return deferred_; }

    State state() const { return state_; }
    // What to draw: the loaded image, or while loading the previous one;
    // null when empty or failed.
    const QPixmap& pixmap() const { return pixmap_; }
    const QString& url() const { return url_; }
    int width() const { return width_; }

private:
    struct Guard {
        ImageSlot* slot;
    };
    static QCoro::Task<void> fetch(std::shared_ptr<Guard> guard, int serial, QString url, int width);
    void arrived(int serial, std::optional<QPixmap> pixmap);

    QPointer<QWidget> owner_;
    std::shared_ptr<Guard> guard_;
    QString url_;
    int width_ = -1;
    int serial_ = 0;
    State state_ = State::empty;
    bool deferred_ = false;
    QPixmap pixmap_;
};
