#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "core/shared_result.h"
#include "covers/cover_palette.h"

class ImageDiskCache;

// The palette of every cover text the program has shown, computed once per
// text while it runs. A cover is an http or https address (read through the
// image disk cache), a file:// address or a file path. Any failure gives the
// fallback palette, which is kept like any other.
class CoverColors : public QObject {
    Q_OBJECT

public:
    // The process-wide palettes, created on first use.
    static CoverColors& instance();

    explicit CoverColors(ImageDiskCache& images, QObject* parent = nullptr);

    // The palette of a cover; never throws.
    QCoro::Task<CoverPaletteRef> load(QString url);
    // The known palette, or null; when null, starts loading it.
    CoverPaletteRef peek(const QString& url);
    // The known palette, or null; starts nothing (for a caller that starts
    // the load later, with request).
    CoverPaletteRef known(const QString& url) const;
    // Starts loading the palette unless it is known or loading.
    void request(const QString& url);
    // Whether its palette is being loaded now.
    bool loading(const QString& url) const { return inflight_.contains(url); }
    // Completes when the palettes of all distinct texts are known. Cover
    // files are read and their palettes made in batches of up to
    // kCoversPerBatch on worker threads, kBatchesAtOnce batches at a time, each
    // batch stored and announced in one step; network covers load
    // kNetworkLoadsAtOnce at a time.
    QCoro::Task<void> preload(QList<QString> urls);
    static constexpr qsizetype kCoversPerBatch = 16;
    static constexpr std::size_t kBatchesAtOnce = 4;
    static constexpr std::size_t kNetworkLoadsAtOnce = 16;
    // A turn of the main loop goes through known covers for about this
    // long, reading the clock after every few.
    static constexpr qint64 kPreloadTurnMs = 2;
    static constexpr std::size_t kPreloadsExaminedPerClockRead = 32;

signals:
    // A new palette is known.
    void changed();

private:
    using Extraction = cache::SharedResult<CoverPaletteRef>;

    // The running extraction of url, started when there is none.
    std::shared_ptr<Extraction> extraction(const QString& url);
    QCoro::Task<void> runExtraction(QString url, std::shared_ptr<Extraction> extraction);
    QCoro::Task<CoverPaletteRef> extract(QString url);
    // Makes the palettes of cover files on a worker, then stores them and
    // settles their extractions.
    QCoro::Task<void> runBatch(QList<QString> urls, QList<std::shared_ptr<Extraction>> extractions);

    ImageDiskCache& images_;
    QHash<QString, CoverPaletteRef> palettes_;
    QHash<QString, std::shared_ptr<Extraction>> inflight_;
};
