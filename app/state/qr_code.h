#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The modules of a QR code of a sign-in prompt's payload: error-correction
// level L, the smallest symbol version that holds the text, no quiet zone
// (whoever shows the code puts a white margin around it).
class QrCode {
public:
    // None when the text is empty or too long for the largest symbol.
    static std::optional<QrCode> encode(const QString& text);

    // Modules per side: 21 for version 1, four more per version.
    int size() const { return size_; }
    int version() const { return version_; }
    bool dark(int x, int y) const;
    // One pixel per module, black on white.
    QImage image() const;

private:
    QrCode(int version, int size, QByteArray modules) : version_(version), size_(size), modules_(std::move(modules)) {}

    int version_ = 0;
    int size_ = 0;
    QByteArray modules_;  // row by row, 1 for a dark module
};
