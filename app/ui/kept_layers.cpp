#include "ui/kept_layers.h"

#include <algorithm>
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
};

Keeper& keeper()
{
    thread_local Keeper kept;
    return kept;
}

bool unused(const std::shared_ptr<Memory>& piece) { return piece.use_count() == 1; }

}  // namespace

struct Loan::Lent {
    std::shared_ptr<Memory> memory;
    QImage image;
};

QImage& Loan::image() const { return lent_->image; }

Loan borrow(QSize pixels, qreal ratio, QImage::Format format)
{
    const qsizetype lineBytes =
        ((qsizetype(pixels.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
    const qsizetype need = std::max<qsizetype>(lineBytes * pixels.height(), 1);
    Keeper& k = keeper();
    // The smallest unused piece that holds it: a small image does not take
    // the memory a page-sized one will want next.
    auto found = k.pieces.end();
    for (auto it = k.pieces.begin(); it != k.pieces.end(); ++it) {
        if (unused(*it) && (*it)->size >= need && (found == k.pieces.end() || (*it)->size < (*found)->size)) found = it;
    }
    std::shared_ptr<Memory> memory;
    if (found != k.pieces.end()) {
        memory = *found;
        k.pieces.erase(found);
    } else {
        memory = std::make_shared<Memory>(Memory{std::make_unique_for_overwrite<uchar[]>(size_t(need)), need});
        ++k.made;
    }
    k.pieces.push_back(memory);
    // Unused pieces beyond the few kept go, the least recently used first.
    qsizetype unusedCount = std::count_if(k.pieces.begin(), k.pieces.end(), unused);
    for (auto it = k.pieces.begin(); it != k.pieces.end() && unusedCount > keptUnused;) {
        if (unused(*it)) {
            it = k.pieces.erase(it);
            --unusedCount;
        } else {
            ++it;
        }
    }
    auto lent = std::make_shared<Loan::Lent>();
    lent->image = QImage(memory->bytes.get(), pixels.width(), pixels.height(), lineBytes, format);
    lent->image.setDevicePixelRatio(ratio);
    lent->memory = std::move(memory);
    return Loan(std::move(lent));
}

int made() { return keeper().made; }

int held() { return int(keeper().pieces.size()); }

}  // namespace kept_layers
