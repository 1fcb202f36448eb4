#pragma once

// The General tab's Storage section: how much disk the three caches use
// against a fixed scale, and clearing them.

#include <QCoroTask>
#include <QWidget>
#include <array>
#include <optional>

#include "ui/motion.h"

class AppState;
class Btn;

namespace settings {

// The size text of the section: "1.3 GB" from 1 GiB, else whole MiB from
// 10 MiB ("24 MB") and one decimal below ("5.0 MB").
QString _mb(qint64 bytes);

class Storage : public QWidget {
    Q_OBJECT

public:
    // The API store's size limit, the third part of the scale.
    static constexpr qint64 kApiLimit = 209'715'200;
    // Segments narrower than this share of the scale are not drawn.
    static constexpr double kMinFraction = 0.002;

    explicit Storage(AppState& app, QWidget* parent = nullptr);

    // Asks the state for the three sizes and shows them.
    QCoro::Task<void> _measure();
    // Asks, clears the caches, shows a toast and measures again.
    QCoro::Task<void> _clear();

    // The image and audio caches' maxima and the API limit.
    qint64 scale() const;
    // The shares of the bar in drawing order (API, audio, images): a share
    // of the scale, 0 when too small to draw, all scaled down together when
    // they add up to more than the whole bar.
    static std::array<double, 3> fractionsOf(qint64 api, qint64 audio, qint64 images, qint64 scale);
    std::array<double, 3> fractions() const;
    const std::optional<qint64>& apiBytes() const { return api_; }
    const std::optional<qint64>& imageBytes() const { return images_; }
    const std::optional<qint64>& audioBytes() const { return audio_; }
    qint64 total() const { return api_.value_or(0) + images_.value_or(0) + audio_.value_or(0); }
    bool clearing() const { return clearing_; }
    Btn* clearButton() const { return button_; }
    // The summary and legend texts as drawn.
    QString totalText() const;
    QStringList legendTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct LegendEntry {
        QColor colour;
        QString text;
    };
    QList<LegendEntry> legend() const;
    // Paints one legend entry with its top left at the point; its width.
    static double _legend(QPainter* painter, QPointF topLeft, const QColor& colour, const QString& text);
    // The legend's lines for the width: the entries of each line.
    QList<QList<LegendEntry>> legendLines(double width) const;
    void refresh();
    void layoutButton();

    AppState& app_;
    std::optional<qint64> api_;
    std::optional<qint64> images_;
    std::optional<qint64> audio_;
    bool clearing_ = false;
    Btn* button_ = nullptr;
    std::array<std::unique_ptr<motion::AnimatedValue<double>>, 3> widths_;
};

}  // namespace settings
