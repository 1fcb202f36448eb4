/*
 * Lets a widget tree run its paint code without producing any pixels. The device answers questions
 * about size and resolution from a model widget and hands the painter an engine whose drawing
 * calls are empty. Whatever the paint code computes on the way still happens.
 */
#include "shell/unseen_frame_device.h"

#include <QPaintEngine>
#include <QWidget>

namespace {

// Takes every paint and does nothing with it. It claims every feature, so
// the painter hands it each call as it is instead of breaking it down first.
class UnseenPaintEngine : public QPaintEngine {
public:
    UnseenPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Must report success: a painter whose engine fails to begin stays inactive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    // The calls that have a default in the base class are overridden too, since those defaults do
    // real work: drawEllipse, for one, builds a path and passes it on.
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
};

}  // namespace

// Only a reference to the widget is kept, so it must outlive the device.
UnseenFrameDevice::UnseenFrameDevice(const QWidget& like) : like_(like), engine_(new UnseenPaintEngine) {}

// Defined here because the header only forward-declares QPaintEngine, and deleting it through the
// unique_ptr needs the complete type.
UnseenFrameDevice::~UnseenFrameDevice() = default;

QPaintEngine* UnseenFrameDevice::paintEngine() const { return engine_.get(); }

int UnseenFrameDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
        case PdmWidth: return like_.width();
        case PdmHeight: return like_.height();
        case PdmWidthMM: return like_.widthMM();
        case PdmHeightMM: return like_.heightMM();
        case PdmNumColors: return like_.colorCount();
        case PdmDepth: return like_.depth();
        case PdmDpiX: return like_.logicalDpiX();
        case PdmDpiY: return like_.logicalDpiY();
        case PdmPhysicalDpiX: return like_.physicalDpiX();
        case PdmPhysicalDpiY: return like_.physicalDpiY();
        case PdmDevicePixelRatio: return qRound(like_.devicePixelRatio());
        // Metrics are whole numbers, so the fraction of the ratio travels scaled up. At a ratio of
        // 1.5 the plain metric above rounds to 2, while this one gives 1.5 × 65536 = 98304.
        case PdmDevicePixelRatioScaled: return qRound(like_.devicePixelRatio() * devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
    }
}
