#include "backing_store_warmup.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>

namespace runner {

QFuture<void> warmUpBackingStore(QWidget* window)
{
    QBackingStore* store = window->backingStore();
    if (!store) return {};
    store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return {};
    auto* image = static_cast<QImage*>(device);
    uchar* pixels = image->bits();
    const qsizetype bytes = image->sizeInBytes();
    if (!pixels || bytes <= 0) return {};
    // The window paints all of it before it shows, so what is written here
    // is never seen.
    return QtConcurrent::run([pixels, bytes] { std::memset(pixels, 0, size_t(bytes)); });
}

}  // namespace runner
