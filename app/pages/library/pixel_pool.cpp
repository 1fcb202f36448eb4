#include "pages/library/pixel_pool.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace library {

namespace {

// Buffers are kept up to this many bytes in all; a larger buffer than asked
// for is taken only up to this share over the request.
constexpr qsizetype kPoolKeptBytes = qsizetype(24) << 20;
constexpr double kPoolSlack = 1.25;
// Sizes are rounded up to this step, so nearly equal pictures (spines a few
// px apart) share buffers.
constexpr qsizetype kPoolStep = qsizetype(16) << 10;

class PixelPool {
public:
    uchar* take(qsizetype bytes, qsizetype& capacity)
    {
        const qsizetype wanted = (bytes + kPoolStep - 1) / kPoolStep * kPoolStep;
        {
            std::lock_guard lock(mutex_);
            const auto it = free_.lower_bound(wanted);
            if (it != free_.end() && double(it->first) <= double(wanted) * kPoolSlack) {
                uchar* buffer = it->second;
                capacity = it->first;
                kept_ -= it->first;
                free_.erase(it);
                return buffer;
            }
        }
        capacity = wanted;
        return static_cast<uchar*>(std::malloc(size_t(wanted)));
    }

    void giveBack(uchar* buffer, qsizetype capacity)
    {
        {
            std::lock_guard lock(mutex_);
            if (kept_ + capacity <= kPoolKeptBytes) {
                free_.emplace(capacity, buffer);
                kept_ += capacity;
                return;
            }
        }
        std::free(buffer);
    }

    PixelPoolLoad load()
    {
        std::lock_guard lock(mutex_);
        return {int(free_.size()), kept_};
    }

private:
    std::mutex mutex_;
    std::multimap<qsizetype, uchar*> free_;
    qsizetype kept_ = 0;
};

// Never destroyed: images made from it may outlive every other static.
PixelPool& pixelPool()
{
    static auto* pool = new PixelPool;
    return *pool;
}

struct PooledBuffer {
    uchar* data;
    qsizetype capacity;
};

void returnPooledBuffer(void* info)
{
    auto* buffer = static_cast<PooledBuffer*>(info);
    pixelPool().giveBack(buffer->data, buffer->capacity);
    delete buffer;
}

}  // namespace

QImage pooledPicture(QSize pixels)
{
    if (pixels.isEmpty()) return {};
    const qsizetype line = qsizetype(pixels.width()) * 4;
    qsizetype capacity = 0;
    uchar* data = pixelPool().take(line * pixels.height(), capacity);
    if (!data) return {};
    auto* info = new PooledBuffer{data, capacity};
    return QImage(data, pixels.width(), pixels.height(), line, QImage::Format_ARGB32_Premultiplied, returnPooledBuffer,
                  info);
}

PixelPoolLoad pixelPoolLoad() { return pixelPool().load(); }

}  // namespace library
