/*
 * Builds a sine tone in memory as a 44-byte WAV header followed by interleaved 16-bit samples, and
 * can store the result in a file. The header is appended field by field in file order, with
 * numbers written little-endian as RIFF requires.
 */
#include "support/wav_file.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

}  // namespace

QByteArray makeWav(int milliseconds, int sampleRate, int channels, double frequency)
{
    // Widening first keeps the product in range: 44100 * 60000 exceeds a 32-bit int. A partial
    // frame is dropped, so 1 ms at 44100 Hz gives 44 frames.
    const qint64 frames = qint64(sampleRate) * milliseconds / 1000;
    const quint32 dataBytes = quint32(frames * channels * 2);

    QByteArray out;
    out.reserve(44 + int(dataBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    put32(out, 16);  // size of the format chunk
    put16(out, 1);   // PCM
    put16(out, quint16(channels));
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate * channels * 2));  // bytes per second
    put16(out, quint16(channels * 2));               // bytes per frame
    put16(out, 16);                                  // bits per sample
    out.append("data");
    put32(out, dataBytes);

    for (qint64 frame = 0; frame < frames; ++frame) {
        const double phase = 2.0 * std::numbers::pi * frequency * double(frame) / sampleRate;
        const auto sample = qint16(std::lround(16383.0 * std::sin(phase)));
        for (int channel = 0; channel < channels; ++channel) put16(out, quint16(sample));
    }
    return out;
}

bool writeWav(const QString& path, int milliseconds, int sampleRate, int channels, double frequency)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray data = makeWav(milliseconds, sampleRate, channels, frequency);
    // A short write counts as failure, and flushing brings buffered write errors into the result.
    return file.write(data) == data.size() && file.flush();
}
