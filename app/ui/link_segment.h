#pragma once

// A piece of a line of names: its text and, when it is a link, the route it
// opens. Lines are lists of them, made afresh wherever they are drawn.
// A span of a row may instead be one of the row's own controls.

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

// What a control of a row does when tapped: play the row's track, like it.
enum class RowAction { none, play, like };

// A link segment where a row draws it, in the row's coordinates: what the
// painted list hit-tests. `index` is the segment's place in its line. A span
// with an action is a control of the row, not a link.
struct LinkSpan {
    QRectF rect;
    LinkSegment segment;
    int index = -1;
    RowAction action = RowAction::none;

    // Whether a tap on the span is its own rather than the row's.
    bool taps() const { return action != RowAction::none || segment.isLink(); }
};
