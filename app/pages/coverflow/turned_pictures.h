#pragma once

// The covers standing turned at the side: all of them share one turn and
// depth and differ only in how far out they stand, and moving a cover out
// only stretches its drawn picture sideways (its columns keep their heights).
// So each side cover is drawn through the perspective once, at the first
// side place, and later frames copy that picture stretched to where the
// cover stands now. A picture that comes with its turned copies made
// elsewhere (off the GUI thread) hands them over instead.

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QTransform>

#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/cover_pictures.h"
#include "pages/coverflow/stage_layers.h"
#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/turned_copy.h"

namespace coverflow {

class TurnedPictures {
public:
    // Adds the layers of the cover's square (with the look's shade) and its
    // mirror (at the look's opacity) for a look at least one cover away from
    // the middle; `bandToDevice` takes band px to the device's. A picture
    // first made without `smooth` is made again once asked with it, at most
    // `rebuilds` times per frame (the count is lowered as they are spent);
    // returns false when this cover waited for its turn.
    bool addLayers(QList<StageLayer>& layers, int key, const CoverPicture& picture, const CoverLook& look,
                   const StageMetrics& m, double stageWidth, double ratio, const QTransform& bandToDevice, bool smooth,
                   int& rebuilds);

    // As CoverPictures::keepOnly.
    bool keepOnly(const QList<int>& keys);
    void releaseRetired() { retired_.clear(); }
    void clear() { entries_.clear(); }

private:
    QHash<int, TurnedCopy> entries_;
    QList<TurnedCopy> retired_;
};

}  // namespace coverflow
