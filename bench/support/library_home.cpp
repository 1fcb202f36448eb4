/*
 * Puts a benchmark into a home of its own and fills it with generated music. The environment is
 * set first, then the files are written, and the settings that name the music folder come last,
 * once the whole library exists.
 */
#include "support/library_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

#include "core/files.h"
#include "core/json.h"
#include "platform/heap_arenas.h"
#include "state/app_state.h"
#include "support/generated_library.h"
#include "support/playback_bench.h"

namespace bench {

void prepareLibraryRun(const QString& home)
{
    // The heap as the program sets it up.
    platform::limitHeapArenas();
    prepareHeadlessRun(home);
    qputenv("MELVANTO_ANALYTICS_HOST", "127.0.0.1:9");
    qputenv("MELVANTO_UPDATE_HOST", "127.0.0.1:9");
}

QStringList prepareLibraryHome(const QString& home, int count, const char* shown)
{
    prepareHeadlessRun(home);
    qputenv("HOME", home.toUtf8());
    const QString music = QDir(home).filePath(QStringLiteral("Music"));
    // The division rounds up to count a part-filled last album: 25 files give (25 + 9) / 10 = 3
    // folders.
    std::printf("%d files in %d album folders, the window on %s\n", count,
                (count + kTracksPerAlbum - 1) / kTracksPerAlbum, shown);
    QElapsedTimer timer;
    timer.start();
    const QStringList paths = generateLibrary(music, count, coverJpeg());
    // generateLibrary returns an empty list on failure, so any count above zero shows it here,
    // before the settings are written.
    if (paths.size() != count) {
        std::fprintf(stderr, "could not write the library\n");
        return {};
    }
    std::printf("  generated in %.1f s\n", double(timer.elapsed()) / 1000);
    files::writeWhole(AppState::_prefsPath(),
                      QByteArray::fromStdString(json::dump(Json{{"musicFolders", Json::array({json::toStd(music)})}})));
    return paths;
}

}  // namespace bench
