#include "ui/kept_layers.h"

#include <algorithm>
#include <vector>

namespace kept_layers {

namespace {

// A page fading in over the picture of the one it replaces takes two; a tab
// body of another size may have taken the third.
constexpr qsizetype keptUnused = 3;

struct Keeper {
    // Most recently used last. An image is lent while a loan shares it.
    std::vector<std::shared_ptr<QImage>> images;
    int made = 0;
};

Keeper& keeper()
{
    thread_local Keeper kept;
    return kept;
}

bool unused(const std::shared_ptr<QImage>& image) { return image.use_count() == 1; }

}  // namespace

Loan borrow(QSize pixels, qreal ratio, QImage::Format format)
{
    Keeper& k = keeper();
    auto found = std::find_if(k.images.begin(), k.images.end(), [&](const std::shared_ptr<QImage>& image) {
        return unused(image) && image->size() == pixels && image->format() == format &&
               image->devicePixelRatio() == ratio;
    });
    std::shared_ptr<QImage> image;
    if (found != k.images.end()) {
        image = *found;
        k.images.erase(found);
    } else {
        image = std::make_shared<QImage>(pixels, format);
        image->setDevicePixelRatio(ratio);
        ++k.made;
    }
    k.images.push_back(image);
    // Unused images beyond the few kept go, the least recently used first.
    qsizetype unusedCount = std::count_if(k.images.begin(), k.images.end(), unused);
    for (auto it = k.images.begin(); it != k.images.end() && unusedCount > keptUnused;) {
        if (unused(*it)) {
            it = k.images.erase(it);
            --unusedCount;
        } else {
            ++it;
        }
    }
    return Loan(std::move(image));
}

int made() { return keeper().made; }

int held() { return int(keeper().images.size()); }

}  // namespace kept_layers
