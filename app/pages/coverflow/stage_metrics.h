#pragma once

// The cover flow's stage scales with the page: every size of it follows one
// scale taken from the page's width and height.

namespace coverflow {

struct StageMetrics {
    // Its fixed numbers at scale 1: the design height and width the scale is
    // taken from, and the bounds of the scale.
    static constexpr double kDesignHeight = 900;
    static constexpr double kDesignWidth = 780;
    static constexpr double kMinScale = 0.45;
    static constexpr double kMaxScale = 2.5;
    // The cover top's share of the height (before half a cover is taken off),
    // and the least top.
    static constexpr double kTopShare = 415.6 / 900;
    static constexpr double kMinTop = 84;

    double scale = 1;
    // The cover's side.
    double side = 0;
    // The covers' top edge in the page.
    double top = 0;
    // The covers' top inside their band, and the band's height.
    double lift = 0;
    double bandHeight = 0;
    // The perspective distance.
    double distance = 0;
    // The first side cover's offset and depth, and the step of those further out.
    double sideOffset = 0;
    double sideDepth = 0;
    double sideStep = 0;
    // Px of drag per cover; also the width unit of the range of covers built.
    double dragUnit = 0;
    // The caption's top, and where the black under the floor begins.
    double titleTop = 0;
    double blackTop = 0;
    // The floor's top and height.
    double floorTop = 0;
    double floorHeight = 0;

    static StageMetrics from(double width, double height);
    bool operator==(const StageMetrics&) const = default;
    // The band's top in the page.
    double bandTop() const { return top - lift; }
};

}  // namespace coverflow
