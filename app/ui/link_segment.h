#pragma once

// A piece of a line of names: its text and, when it is a link, the route it
// opens. Lines are lists of them, made afresh wherever they are drawn.

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

struct LinkSegment {
    // None: plain text such as a separator or a name without a page.
    std::optional<QString> route;
    QString text;

    bool isLink() const { return route && !route->isEmpty(); }
    bool operator==(const LinkSegment&) const = default;
};

// A link segment where a row draws it, in the row's coordinates: what the
// painted list hit-tests. `index` is the segment's place in its line.
struct LinkSpan {
    QRectF rect;
    LinkSegment segment;
    int index = -1;
};
