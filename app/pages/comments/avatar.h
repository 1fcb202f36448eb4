#pragma once

// The picture of a comment's author: the image cut to a circle, or, without
// one, a soft circle holding the first character of the name.

#include <QPainter>
#include <QString>

#include "ui/cover.h"

namespace comments {

// What stands in for a missing picture: the name's first character (a whole
// code point) in upper case, "?" for an empty name.
QString avatarInitial(const QString& name);

class Avatar {
public:
    // Painted by the owner, which repaints when the image arrives.
    explicit Avatar(QWidget* owner) : art_(owner) {}

    void set(const QString& name, const QString& imageUrl, double size);
    double size() const { return size_; }
    void paint(QPainter& painter, QPointF topLeft);

private:
    QString name_;
    double size_ = 32;
    CoverArt art_;
};

}  // namespace comments
