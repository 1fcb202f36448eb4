#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include "core/errors.h"

namespace images {

// The most memory one decoded image may take. Larger images are refused
// before their pixels are allocated.
constexpr qint64 kDecodeLimitBytes = qint64(256) * 1024 * 1024;

// An image that could not be read or decoded.
class ImageError : public AppError {
public:
    explicit ImageError(QString message) : message_(std::move(message)) {}
    QString text() const override { return message_; }

private:
    QString message_;
};

struct Decoded {
    QImage image;  // the first frame; null on failure
    QString error;
};

// Decodes encoded image bytes (PNG, JPEG, GIF ...). Safe on any thread.
Decoded decode(const QByteArray& bytes);

// Decodes at most `width` pixels wide, the height following the aspect ratio
// (formats such as JPEG then never hold the full-size pixels); an image that
// is narrower, or a width of 0 or less, decodes at its own size.
Decoded decodeAtWidth(const QByteArray& bytes, int width);

// decode() on a worker thread; throws ImageError when the bytes do not decode.
QCoro::Task<QImage> decodeInBackground(QByteArray bytes);
// decodeAtWidth() on a worker thread; throws ImageError on failure.
QCoro::Task<QImage> decodeInBackground(QByteArray bytes, int width);

}  // namespace images
