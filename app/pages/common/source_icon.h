#pragma once

// The icon of a music source: for the local library a tile with a note, for
// a plug-in its picture (the manifest's icon file) or a letter tile in a
// colour of its id. What to draw is taken from the state while a view
// refreshes; the painter draws it later.

#include <QString>

#include "ui/image_service.h"

class AppState;
class QPainter;
class QRectF;
class QWidget;

struct SourceIconSpec {
    QString id;
    QString name;
    // The plug-in's picture file; empty: the letter tile.
    QString iconPath;
    bool operator==(const SourceIconSpec&) const = default;
};

// The icon of the source: its plug-in's picture when one is running and its
// file exists.
SourceIconSpec sourceIconSpec(const AppState& state, const QString& id, const QString& name);

// The letter of the tile: the trimmed name's first character in upper case, else "P".
QString letterOf(const QString& name);

class SourceIcon {
public:
    explicit SourceIcon(QWidget* owner);

    // size x size in the box's top-left corner; round: a circle, else a
    // rounded square.
    void paint(QPainter& painter, const QRectF& box, const SourceIconSpec& spec, bool round);

private:
    ImageSlot slot_;
};
