/*
 * Lends page-sized images out of a per-thread pool of raw buffers. borrow() picks or allocates a
 * buffer, leaves it listed in the pool and wraps it in a QImage; no call gives it back, as the
 * shared pointer's count alone tells lent from free. prepare() fills the pool ahead of need: a
 * worker allocates, and a queued call adds the result on the application's thread, so the pool
 * needs no lock.
 */
#include "ui/kept_layers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kept_layers {

namespace {

// A page fading in over the picture of the one it replaces takes two, its
// loading placeholder three more for the bones, their coverage and the band.
constexpr qsizetype keptUnused = 5;

struct Memory {
    std::unique_ptr<uchar[]> bytes;
    qsizetype size = 0;
};

struct Keeper {
    // Most recently used last. A piece is lent while a loan shares it.
    std::vector<std::shared_ptr<Memory>> pieces;
    int made = 0;
    bool preparing = false;
};

Keeper& keeper()
{
    thread_local Keeper kept;
    return kept;
}

// The keeper's own list holds one reference, so a count of 1 means no loan shares the piece.
bool unused(const std::shared_ptr<Memory>& piece) { return piece.use_count() == 1; }

qsizetype lineBytesOf(int width, QImage::Format format)
{
    // Rounds a line up to whole 32-bit words: 5 px of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return ((qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
}

qsizetype bytesOf(QSize pixels, QImage::Format format)
{
    return std::max<qsizetype>(lineBytesOf(pixels.width(), format) * pixels.height(), 1);
}

std::shared_ptr<Memory> takeMemory(qsizetype size)
{
    return std::make_shared<Memory>(Memory{std::make_unique_for_overwrite<uchar[]>(size_t(size)), size});
}

// Unused pieces beyond the few kept go, the least recently used first.
void trim(Keeper& k)
{
    // Lent pieces are neither counted nor erased, so the keeper can hold more than keptUnused in
    // total.
    qsizetype unusedCount = std::count_if(k.pieces.begin(), k.pieces.end(), unused);
    for (auto it = k.pieces.begin(); it != k.pieces.end() && unusedCount > keptUnused;) {
        if (unused(*it)) {
            it = k.pieces.erase(it);
            --unusedCount;
        } else {
            ++it;
        }
    }
}

}  // namespace

struct Loan::Lent {
    std::shared_ptr<Memory> memory;
    QImage image;
};

QImage& Loan::image() const { return lent_->image; }

bool Loan::holds(QSize pixels, qreal ratio) const
{
    return lent_ && lent_->image.size() == pixels && lent_->image.devicePixelRatio() == ratio;
}

Loan borrow(QSize pixels, qreal ratio, QImage::Format format)
{
    const qsizetype lineBytes = lineBytesOf(pixels.width(), format);
    const qsizetype need = bytesOf(pixels, format);
    Keeper& k = keeper();
    // The smallest unused piece that holds it: a small image does not take
    // the memory a page-sized one will want next.
    auto found = k.pieces.end();
    for (auto it = k.pieces.begin(); it != k.pieces.end(); ++it) {
        // The strict comparison lets the first of equal sizes win, which is the least recently
        // used. With 3, 8 and 5 MB free and 4 MB needed, the 5 MB piece is taken.
        if (unused(*it) && (*it)->size >= need && (found == k.pieces.end() || (*it)->size < (*found)->size)) found = it;
    }
    std::shared_ptr<Memory> memory;
    if (found != k.pieces.end()) {
        memory = *found;
        // Erasing and appending again moves the piece to the recently used end. The local pointer
        // keeps it alive meanwhile and makes trim() see it as lent.
        k.pieces.erase(found);
    } else {
        memory = takeMemory(need);
        ++k.made;
    }
    k.pieces.push_back(memory);
    trim(k);
    auto lent = std::make_shared<Loan::Lent>();
    // The QImage does not own these bytes, so the loan must outlive each use of the image.
    lent->image = QImage(memory->bytes.get(), pixels.width(), pixels.height(), lineBytes, format);
    lent->image.setDevicePixelRatio(ratio);
    lent->memory = std::move(memory);
    return Loan(std::move(lent));
}

void prepare(QSize pixels, int count)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    Keeper& k = keeper();
    const qsizetype need = bytesOf(pixels, QImage::Format_ARGB32_Premultiplied);
    const auto large = std::count_if(k.pieces.begin(), k.pieces.end(),
                                     [need](const std::shared_ptr<Memory>& piece) { return piece->size >= need; });
    // Lent pieces count as well: with count 5 and two large enough, three are made.
    const int missing = std::min(count, int(keptUnused)) - int(large);
    if (k.preparing || missing <= 0 || pixels.isEmpty()) return;
    k.preparing = true;
    QThreadPool::globalInstance()->start([app, need, missing] {
        std::vector<std::shared_ptr<Memory>> made;
        for (int i = 0; i < missing; ++i) {
            made.push_back(takeMemory(need));
            // Writing to the memory makes the system back its pages here, on the worker, instead
            // of during the first paint.
            std::memset(made.back()->bytes.get(), 0, size_t(need));
        }
        QMetaObject::invokeMethod(
            app,
            [made = std::move(made)] {
                Keeper& k = keeper();
                k.preparing = false;
                k.pieces.insert(k.pieces.end(), made.begin(), made.end());
                trim(k);
            },
            Qt::QueuedConnection);
    });
}

int made() { return keeper().made; }

int held() { return int(keeper().pieces.size()); }

}  // namespace kept_layers
