#pragma once

// A row of key caps, 6 px apart: texts (a one-character key gets a square
// cap) or icons; an absent entry stands for a range and reads "to".

#include <QWidget>
#include <functional>
#include <optional>

class AppLocalizations;

namespace settings {

class Keys : public QWidget {
    Q_OBJECT

public:
    using KeyList = QList<std::optional<QString>>;
    // The caps in the given message table (key names are localized).
    using Source = std::function<KeyList(const AppLocalizations&)>;

    static constexpr double kCap = 26;
    static constexpr double kGap = 6;
    static constexpr double kPadding = 8;
    static constexpr double kIcon = 16;

    // With icons set, the entries are icon names.
    Keys(Source keys, bool icons = false, QWidget* parent = nullptr);

    KeyList keys() const;
    bool icons() const { return icons_; }
    // The caps' rectangles (an absent entry gives the rectangle of its "to").
    QList<QRectF> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Source source_;
    bool icons_;
};

}  // namespace settings
