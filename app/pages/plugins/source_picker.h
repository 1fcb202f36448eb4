#pragma once

// The music source picker of the Plugins tab: the label and a wrapping row
// of pills, one per source the user can switch to; a click switches.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/common/source_icon.h"
#include "pages/plugins/music_sources.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;

namespace plugin_ui {

class SourcePill : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 44;
    static constexpr int kLeft = 13;
    static constexpr int kRight = 18;
    static constexpr double kMark = 18;
    static constexpr double kIcon = 24;
    static constexpr double kGap = 10;
    static constexpr double kWarning = 16;

    SourcePill(AppState& app, QString id, QString title, bool selected, std::function<void()> onTap,
               QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    const QString& title() const { return title_; }
    bool selected() const { return selected_; }
    const SourceLine& line() const { return line_; }
    QColor currentFill() const { return fill_.value(); }
    // How far the mark has turned into the tick, 0..1.
    double mark() const { return mark_.value(); }

    // Takes the state's view of the source again.
    void refresh(bool selected);

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    AppState& app_;
    QString id_;
    QString title_;
    bool selected_;
    SourceLine line_;
    SourceIconSpec icon_;
    SourceIcon iconPainter_;
    StateFill fill_;
    motion::AnimatedValue<double> mark_;
    PressScale scale_;
};

class SourcePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelGap = 20;
    static constexpr int kPillGap = 8;

    explicit SourcePicker(AppState& app, QWidget* parent = nullptr);

    const QList<SourcePill*>& pills() const { return pills_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {1, SourcePill::kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Places the pills from the left edge given at the width; returns the height taken.
    int flow(int width, bool place) const;
    double labelWidth() const;

    AppState& app_;
    QList<MusicSource> sources_;
    QList<SourcePill*> pills_;
};

}  // namespace plugin_ui
