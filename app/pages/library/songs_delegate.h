#pragma once

// The rows of the songs list: a heading per month group and the groups'
// songs, drawn as track rows from the body's model.

#include <memory>

#include "pages/library/song_row_look.h"
#include "pages/library/songs_model.h"
#include "ui/track_rows.h"

class AppState;

namespace library {

class SongsDelegate : public TrackRows {
public:
    SongsDelegate(AppState& app, PaintedList* list);
    // The rows of a long list, whose last share the list may hold when its
    // tab goes, are freed on a pool thread.
    ~SongsDelegate() override;

    void setModel(std::shared_ptr<const SongsModel> model);

    int rowCount() const override;
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override;
    std::shared_ptr<const std::vector<double>> rowOffsets() const override { return model_->offsets; }
    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    // Headings always rest.
    std::optional<RowLook> restingLook(const RowPaint& row) const override;
    QString rowName(int index) const override;

    const SongsModel& model() const { return *model_; }

protected:
    bool isTrack(int index) const override;
    TrackRowItem itemAt(int index) const override;
    QString keyAt(int index) const override;

private:
    std::shared_ptr<const SongsModel> model_;
};

}  // namespace library
