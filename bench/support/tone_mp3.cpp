/*
 * Synthesises a stereo signal and runs it through FFmpeg's MP3 encoder into a file. writeToneMp3
 * sets up encoder, container and one reusable frame, then fills that frame again and again;
 * writePackets passes each one to the encoder and moves whatever packets come out to the muxer.
 * The encoder holds samples back, so it is drained with a null frame before the trailer is
 * written.
 */
#include "support/tone_mp3.h"

#include <QFile>
#include <QScopeGuard>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace bench {

namespace {

constexpr int kRate = 44100;
constexpr int kBitRate = 192000;

// Two voices a little apart in each channel, a slow swell and faint noise.
float sampleAt(qint64 n, int channel, quint32& noise)
{
    const double t = double(n) / kRate;
    const double base = channel == 0 ? 220.0 : 277.18;
    // The swell moves between 0.2 and 1.0 once every four seconds. With voices of 0.25 and 0.15
    // and noise of at most 0.01, the sum stays within 0.41 of full scale.
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.25 * t);
    // The unsigned product wraps on purpose. The caller keeps the state between calls, and its
    // fixed start of 1 makes each run produce the same noise.
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.02;
    return float(swell * (0.25 * std::sin(2 * std::numbers::pi * base * t) +
                          0.15 * std::sin(2 * std::numbers::pi * base * 1.5 * t)) +
                 hiss);
}

bool writePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, const AVFrame* frame)
{
    // A null frame tells the encoder that no more input follows.
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    const auto freePacket = qScopeGuard([&packet] { av_packet_free(&packet); });
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants another frame first, EOF that it is fully drained;
        // neither is an error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // The muxer may have picked another time base for the stream when the header was written,
        // so the stamps are converted from the encoder's.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
}

}  // namespace

bool writeToneMp3(const QString& path, int seconds)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!encoder) return false;
    AVFormatContext* format = nullptr;
    const QByteArray fileName = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&format, nullptr, "mp3", fileName.constData()) < 0) return false;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    // Placed after the container was allocated because it reads format->pb. The output is closed
    // before the context that points to it is freed.
    const auto cleanup = qScopeGuard([&] {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    });

    codec->sample_rate = kRate;
    codec->bit_rate = kBitRate;
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&codec->ch_layout, 2);
    codec->time_base = AVRational{1, kRate};
    if (avcodec_open2(codec, encoder, nullptr) < 0) return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
    stream->time_base = codec->time_base;
    if (avio_open(&format->pb, fileName.constData(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format, nullptr) < 0) return false;

    // The frame size is known only once the encoder is open.
    frame->nb_samples = codec->frame_size;
    frame->format = codec->sample_fmt;
    if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0) return false;
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    quint32 noise = 1;
    const qint64 total = qint64(seconds) * kRate;
    // Whole frames only, so the tone can run slightly over: with 1152 samples a frame, one second
    // takes 39 frames, or 44928 samples instead of 44100.
    for (qint64 at = 0; at < total; at += frame->nb_samples) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        if (av_frame_make_writable(frame) < 0) return false;
        for (int c = 0; c < 2; ++c) {
            // The sample format is planar, so each channel has its own array.
            auto* samples = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < frame->nb_samples; ++i) samples[i] = sampleAt(at + i, c, noise);
        }
        // The time base is one sample, so the sample index serves as the time stamp.
        frame->pts = at;
        if (!writePackets(codec, format, stream, frame)) return false;
    }
    return writePackets(codec, format, stream, nullptr) && av_write_trailer(format) == 0;
}

}  // namespace bench
