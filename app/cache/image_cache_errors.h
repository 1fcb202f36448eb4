#pragma once

#include <QString>

#include "core/errors.h"

// A download of the image cache that brought no image: a status other than
// 200, an empty body, a time-out or a failed connection. message() is the
// short text shown and tested; text() adds the address.
class ImageDownloadError : public AppError {
public:
    ImageDownloadError(QString message, QString url) : message_(std::move(message)), url_(std::move(url)) {}
    const QString& message() const { return message_; }
    const QString& url() const { return url_; }
    QString text() const override { return message_ + QStringLiteral(", uri = ") + url_; }

private:
    QString message_;
    QString url_;
};

// A file operation of the image cache that failed (listing, measuring).
class ImageCacheFileError : public AppError {
public:
    explicit ImageCacheFileError(QString message) : message_(std::move(message)) {}
    QString text() const override { return message_; }

private:
    QString message_;
};
