#pragma once

// The large selectable pill of the cover-flow page's tab row: a label and,
// when given, a count after it.

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kept_picture.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class CoverPill : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;
    static constexpr int kInset = 16;
    static constexpr int kGap = 6;

    CoverPill(QString label, std::optional<QString> count, bool selected, std::function<void()> onTap,
              QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const std::optional<QString>& count() const { return count_; }
    bool selected() const { return selected_; }
    void setLabel(QString label);
    void setCount(std::optional<QString> count);
    void setSelected(bool selected);
    QColor fill() const { return fill_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    double contentWidth() const;
    void paintFace(QPainter& painter, const QRectF& rect) const;

    QString label_;
    std::optional<QString> count_;
    bool selected_;
    PressScale scale_;
    StateFill fill_;
    // The pill at rest: the cover-flow page repaints its pills with every
    // frame of its stage.
    KeptPicture rest_;
};
