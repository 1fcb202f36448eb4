// A plug-in's album, playlist and artist of 100,000 tracks (or the count
// given), each opened as its page in a shown window, and a station of as
// many tracks played: the longest stall of the main loop from the open until
// the page shows its tracks and a while after (the store writes the result
// then), the most processor time the main thread spent in one such gap, and
// the time until they show. Each page is opened twice: first
// from the plug-in, then again from the result store's memory.
// Usage: bench_big_pages [tracks]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_args.h"
#include "core/async.h"
#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/remote/remote_album_page.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/remote/remote_playlist_page.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/page_open.h"
#include "support/plugin_fixture.h"
#include "support/stall_meter.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/theme.h"

namespace {

// About 200 bytes of JSON a track, as a service's tracks are.
const char* const kBigScript = R"js(
const count = () => Number(globalThis.__count || 0);
const theArtist = { id: 'ar-1', name: 'Quay Ensemble' };
const theAlbum = { id: 'al-1', name: 'Harbour Lights', artists: [theArtist], year: 2021 };
const tracks = (prefix) => {
  const n = count();
  const out = new Array(n);
  for (let i = 0; i < n; i++)
    out[i] = { id: prefix + i, name: 'Tide Clock ' + i, artists: [theArtist], album: theAlbum, duration: 180 + i % 120,
               imageUrl: '' };
  return out;
};
export const setCount = ({ n }) => { globalThis.__count = n; return n; };
export const album = async ({ id }) => ({ album: { ...theAlbum, id }, tracks: tracks('t-al-') });
export const playlist = async ({ id }) => ({ id, name: 'Everything', owner: 'Quay', tracks: tracks('t-pl-') });
export const artist = async ({ id }) => ({ artist: { ...theArtist, id }, tracks: tracks('t-ar-'), albums: [theAlbum] });
export const station = async ({ id }) => ({ tracks: tracks('t-st-' + id + '-') });
)js";

const QString kSource = QStringLiteral("big");

using Figures = bench::StepFigures;

// Runs the event loop from `start` until `done` holds and `after` more
// milliseconds, measuring the longest stall of the loop meanwhile.
Figures measure(const std::function<void()>& start, const std::function<bool()>& done, int after = 1500)
{
    return bench::measureStep(start, done, after, 120000);
}

void print(const char* what, const char* when, const Figures& figures)
{
    if (figures.shownMs < 0)
        std::printf("%-9s %-13s did not show within 120 s, longest main-loop stall %7.1f ms (busy %6.1f ms)\n", what,
                    when, figures.stallMs, figures.busyMs);
    else
        std::printf("%-9s %-13s shown after %7.0f ms, longest main-loop stall %7.1f ms (busy %6.1f ms)\n", what, when,
                    figures.shownMs, figures.stallMs, figures.busyMs);
}

// Opens the route's page twice in the window and prints both figures.
template <typename Page>
void openTwice(AppState& app, QWidget& window, const char* what, const QString& route)
{
    for (const char* when : {"from plug-in", "from memory"})
        print(what, when, bench::openPage<Page>(app, window, route, 1500, 120000));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long count = bench::counts(argc, argv, "bench_big_pages [tracks, default 100000]", {100000})[0];
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    plugin::setPluginLanguage(QStringLiteral("en"));
    theme::apply(0);
    // Building the tracks in the script takes more than the usual budget.
    plugin::workerLimits().entry = std::chrono::seconds(30);
    plugin::workerLimits().call = std::chrono::seconds(120);

    FixtureApp app;
    QTemporaryDir plugins;
    const QString folder =
        writePlugin(plugins.path() + QStringLiteral("/big"), Json{{"id", "big"}, {"name", "Big"}, {"version", "1.0.0"}},
                    {{QStringLiteral("index.js"), QByteArray(kBigScript)}});
    std::shared_ptr<plugin::PluginSource> source =
        waitTask(plugin::PluginSource::start(folder, false, app.home.supportDir() + QStringLiteral("/plugin-data")));
    waitTask(source->invoke(QStringLiteral("setCount"), Json{{"n", count}}));
    AppStateTestAccess(*app).sources.add(source);
    app->notifyListeners(StateArea::sources);

    QWidget window;
    window.resize(1400, 900);
    window.show();
    QApplication::processEvents();

    std::printf("pages of %ld tracks from a plug-in\n", count);
    openTwice<RemoteAlbumPage>(*app, window, "album", Route::remote(Route::Kind::remoteAlbum, kSource, "a1").text());
    openTwice<RemotePlaylistPage>(*app, window, "playlist",
                                  Route::remote(Route::Kind::remotePlaylist, kSource, "p1").text());
    openTwice<RemoteArtistPage>(*app, window, "artist", Route::remote(Route::Kind::remoteArtist, kSource, "r1").text());

    const Figures station = measure(
        [&] {
            async::start(
                app->playStation(kSource, QStringLiteral("s1"), QStringLiteral("Station"), std::nullopt, QString()),
                QStringLiteral("bench: "));
        },
        [&] { return app->queue().size() >= count; });
    print("station", "from plug-in", station);

    waitTask(source->close());
    return 0;
}
