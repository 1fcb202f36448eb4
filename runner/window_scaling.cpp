/*
 * Converts between logical pixels, physical pixels and Qt's device-independent pixels. Window
 * positions and opening sizes are truncated, while the minimum size is rounded through mulDiv(); a
 * ratio of zero or less leaves physical values unchanged.
 */
#include "window_scaling.h"

#include <QtMath>
#include <cstdint>

namespace runner {

namespace {

constexpr QSize kMinimumLogicalSize(1280, 800);

}  // namespace

int mulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t divisor = c;
    const bool negative = (product < 0) != (divisor < 0);
    // Half the divisor is added to the magnitude and the sign put back afterwards: 5 × 1 / 2 is (5
    // + 1) / 2 = 3, and -5 gives -3.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int scaleTruncated(int logical, int dpi)
{
    const double factor = double(dpi) / kBaseDpi;
    return static_cast<int>(logical * factor);
}

QRect scaledWindowRect(QPoint origin, QSize size, int dpi)
{
    return QRect(scaleTruncated(origin.x(), dpi), scaleTruncated(origin.y(), dpi), scaleTruncated(size.width(), dpi),
                 scaleTruncated(size.height(), dpi));
}

QSize minimumTrackSize(int dpi)
{
    return QSize(mulDiv(kMinimumLogicalSize.width(), dpi, kBaseDpi),
                 mulDiv(kMinimumLogicalSize.height(), dpi, kBaseDpi));
}

QRect toDeviceIndependent(const QRect& physical, qreal ratio)
{
    if (ratio <= 0) return physical;
    return QRect(qRound(physical.x() / ratio), qRound(physical.y() / ratio), qRound(physical.width() / ratio),
                 qRound(physical.height() / ratio));
}

QSize toDeviceIndependent(const QSize& physical, qreal ratio)
{
    if (ratio <= 0) return physical;
    // Rounded up so that scaling back never falls below the physical size: 1000 at 1.75 gives 572,
    // since 571 would come back as 999.25.
    return QSize(qCeil(physical.width() / ratio), qCeil(physical.height() / ratio));
}

}  // namespace runner
