// Speed of the local library scan over 10,000 small tagged MP3 files, on one
// thread and on every core, next to the cost floor: a single-threaded loop
// that only opens each file with TagLib and reads its tag; then the
// application state's whole library load (scan, album pages, sorting, cover
// palettes) up to the album list.
// Usage: bench_local_scan [file count]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include "core/errors.h"
#include "core/files.h"
#include "music/local/folder_scan.h"
#include "music/local/local_source.h"
#include "state/app_state.h"

namespace {

constexpr int tracksPerAlbum = 20;

// Four MPEG-1 layer III frames of silence: enough for TagLib to take the file.
QByteArray silentMp3()
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    return frame.repeated(4);
}

TagLib::String tl(const QString& text) { return TagLib::String(text.toStdWString()); }

// Albums of twenty tracks in artist/album folders; the first track of each
// album carries an embedded cover.
QStringList generateLibrary(const QString& root, int count)
{
    const QByteArray audio = silentMp3();
    const QByteArray picture(8 * 1024, 'p');
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const int album = i / tracksPerAlbum;
        const int track = i % tracksPerAlbum + 1;
        const QString folder = QStringLiteral("%1/Artist %2/Album %3").arg(root).arg(album % 50).arg(album);
        if (track == 1) QDir().mkpath(folder);
        const QString path =
            QStringLiteral("%1/%2 - Track %3.mp3").arg(folder).arg(track, 2, 10, QLatin1Char('0')).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size()) return {};
        file.close();

        TagLib::MPEG::File mp3(QFile::encodeName(path).constData());
        TagLib::ID3v2::Tag* tag = mp3.ID3v2Tag(true);
        tag->setTitle(tl(QStringLiteral("Track %1").arg(i)));
        tag->setArtist(tl(QStringLiteral("Artist %1; Guest %2").arg(album % 50).arg(i % 7)));
        tag->setAlbum(tl(QStringLiteral("Album %1").arg(album)));
        tag->setTrack(uint(track));
        tag->setYear(uint(1970 + album % 50));
        if (track == 1) {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setMimeType("image/jpeg");
            frame->setPicture(TagLib::ByteVector(picture.constData(), uint(picture.size())));
            tag->addFrame(frame);
        }
        if (!mp3.save(TagLib::MPEG::File::ID3v2)) return {};
        paths.append(path);
    }
    return paths;
}

// The whole scan as the program runs it: the worker, then the index.
QCoro::Task<void> scanSource(LocalSource* source, QString* error)
{
    try {
        co_await source->scan();
    } catch (const std::exception& e) {
        *error = errorText(e);
    }
}

// loadLibrary() of an application state whose settings list the folder.
QCoro::Task<void> loadLibrary(AppState* app, QString* error)
{
    try {
        co_await app->loadLibrary();
    } catch (const std::exception& e) {
        *error = errorText(e);
    }
}

void report(const char* what, qint64 nanoseconds, int files)
{
    const double ms = double(nanoseconds) / 1e6;
    std::printf("%-44s %9.1f ms  %9.0f files/s\n", what, ms, files / (ms / 1000));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("music"));
    const QString cache = dir.filePath(QStringLiteral("cache"));

    QElapsedTimer timer;
    timer.start();
    const QStringList paths = generateLibrary(root, count);
    if (paths.size() != count) {
        std::fprintf(stderr, "could not write the library\n");
        return 1;
    }
    std::printf("generated %d tagged MP3 files in %.1f s\n", count, double(timer.elapsed()) / 1000);

    timer.restart();
    qsizetype titleLength = 0;
    for (const QString& path : paths) {
        const TagLib::FileRef ref(QFile::encodeName(path).constData());
        if (!ref.isNull() && ref.tag()) titleLength += qsizetype(ref.tag()->title().size());
    }
    report("floor: TagLib open + read tag", timer.nsecsElapsed(), count);

    timer.restart();
    const QList<local::LocalEntry> entries = local::scanFolders({root}, cache);
    report("scan, first run (covers written)", timer.nsecsElapsed(), count);

    timer.restart();
    const QList<local::LocalEntry> sequential = local::scanFolders({root}, cache, 1);
    report("scan on one thread, covers kept", timer.nsecsElapsed(), count);

    timer.restart();
    const QList<local::LocalEntry> parallel = local::scanFolders({root}, cache);
    const QByteArray cores = QByteArray::number(QThread::idealThreadCount());
    report(("scan on " + cores + " threads, covers kept").constData(), timer.nsecsElapsed(), count);

    LocalSource source({root}, cache);
    QString error;
    timer.restart();
    QCoro::waitFor(scanSource(&source, &error));
    report("LocalSource::scan, covers kept (with index)", timer.nsecsElapsed(), count);
    if (!error.isEmpty()) std::fprintf(stderr, "scan failed: %s\n", qPrintable(error));

    // The program's own settings and caches live in the temporary folder too.
    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("home")));
    qputenv("APPDATA", home);
    qputenv("HOME", home);
    qputenv("LOCALAPPDATA", home);
    Json folders = Json::array({json::toStd(root)});
    files::writeWhole(AppState::_prefsPath(), QByteArray::fromStdString(json::dump(Json{{"musicFolders", folders}})));
    qsizetype albumCount = 0;
    {
        AppState state;
        timer.restart();
        QCoro::waitFor(loadLibrary(&state, &error));
        report("AppState::loadLibrary to the album list", timer.nsecsElapsed(), count);
        if (!error.isEmpty()) std::fprintf(stderr, "library load failed: %s\n", qPrintable(error));
        albumCount = state.localAlbums().size();
        state.dispose();
    }

    if (sequential != parallel) std::fprintf(stderr, "the parallel scan differs from the sequential one\n");
    const bool complete = entries.size() == count && source.trackCount() == count && titleLength > 0 &&
                          sequential == parallel && albumCount == (count + tracksPerAlbum - 1) / tracksPerAlbum;
    if (!complete) std::fprintf(stderr, "scan results are incomplete\n");
    return complete ? 0 : 1;
}
