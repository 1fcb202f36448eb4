#include "state/qr_code.h"

#include <qrencode.h>

#include <memory>

std::optional<QrCode> QrCode::encode(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The text encoder picks the densest mode per run of characters but stops
    // at a NUL; a text holding one goes in whole as bytes.
    QRcode* raw = bytes.contains('\0')
                      ? QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          0, QR_ECLEVEL_L)
                      : QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!raw) return std::nullopt;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(raw, &QRcode_free);
    const int size = code->width;
    QByteArray modules(qsizetype(size) * size, '\0');
    // Bit 0 of each byte is the module's colour; the other bits describe its role.
    for (qsizetype i = 0; i < modules.size(); ++i) modules[i] = char(code->data[i] & 1);
    return QrCode(code->version, size, std::move(modules));
}

bool QrCode::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return false;
    return modules_[qsizetype(y) * size_ + x] != 0;
}

QImage QrCode::image() const
{
    QImage out(size_, size_, QImage::Format_Grayscale8);
    for (int y = 0; y < size_; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < size_; ++x) line[x] = dark(x, y) ? 0 : 255;
    }
    return out;
}
