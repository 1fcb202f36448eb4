#pragma once

// The album page's large cover with its deep shadow. The widget is larger
// than the cover by the room the shadow takes on every side, lets the
// pointer through, and keeps the previous picture until a new one arrives.
// A page too short for the whole column draws the cover smaller.

#include <QString>
#include <QWidget>

#include "ui/cover.h"

namespace album {

class AlbumCover : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSide = 400;
    // Room for the shadow around the cover.
    static constexpr int kShadowRoom = 96;

    explicit AlbumCover(QString url, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    // The cover's side, kSide unless the page is short.
    void setSide(double side);
    double side() const { return side_; }
    const QString& url() const { return art_.url(); }
    const ImageSlot& slot() const { return art_.slot(); }
    // Where the cover is drawn in the widget.
    QRectF coverBox() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CoverArt art_;
    double side_ = kSide;
};

}  // namespace album
