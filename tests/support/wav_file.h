#pragma once

#include <QByteArray>
#include <QString>

// Audio fixtures written by the tests themselves: 16-bit PCM WAV data of the
// given length, a sine tone of `frequency` Hz (0 gives silence) at half
// volume on every channel.
QByteArray makeWav(int milliseconds, int sampleRate = 44100, int channels = 1, double frequency = 440.0);

// Writes makeWav(...) to `path`; false when the file cannot be written.
bool writeWav(const QString& path, int milliseconds, int sampleRate = 44100, int channels = 1,
              double frequency = 440.0);
