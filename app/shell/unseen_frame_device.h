#pragma once

#include <QPaintDevice>
#include <memory>

class QPaintEngine;
class QWidget;

// A paint device that keeps nothing: painting a widget tree into it runs
// every paint event, with the widget's size, resolution and pixel ratio, so
// the texts, layouts and pictures the paints make and cache are ready, but
// nothing is drawn, recorded or encoded.
class UnseenFrameDevice : public QPaintDevice {
public:
    explicit UnseenFrameDevice(const QWidget& like);
    ~UnseenFrameDevice() override;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    const QWidget& like_;
    std::unique_ptr<QPaintEngine> engine_;
};
