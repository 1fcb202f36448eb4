#pragma once

// A section heading: the title and, when the section has an action, a link
// at the right ("All" unless the caller names it).

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

// The link of a section title.
class SectionLink : public Tap {
    Q_OBJECT

public:
    SectionLink(QString text, std::function<void()> onTap, QWidget* parent);

    const QString& text() const { return text_; }
    QColor color() const { return color_.value(); }
    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
    StateFill color_;
};

class SectionTitle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    SectionTitle(QString title, std::function<void()> onTap = {}, std::optional<QString> action = std::nullopt,
                 QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    // The link, or null when the title has no action.
    SectionLink* link() const { return link_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    SectionLink* link_ = nullptr;
};
