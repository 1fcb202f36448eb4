#pragma once

// The fixture source for the gallery and for view tests: a catalogue of
// artists, albums, tracks and playlists with drawn covers, and a plug-in
// stand-in that answers every operation of the source interface from it
// (home and discover pages, search, library, albums, artists, playlists,
// lyrics, comments, profile, hot searches, stations, account). Four tracks
// play real tones. The catalogue and its answers are described in
// fixture_catalogue.h, fixture_pages.h, fixture_texts.h and fixture_source.h;
// the README section "Fixture source for views" gives an overview.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "music/models.h"
#include "state/app_state.h"
#include "support/fixture_catalogue.h"
#include "support/fixture_source.h"
#include "support/temp_env.h"

class ViewFixture {
    // First: the source is made from the files written into it.
    QTemporaryDir dir_;

public:
    static inline const QString kSourceId = QStringLiteral("fixture");

    // Draws the pictures and writes the tones into a temporary folder of its
    // own, then makes the source. Throws std::runtime_error when a file
    // cannot be written.
    explicit ViewFixture(const QString& sourceId = kSourceId);

    QString folder() const { return dir_.path(); }
    const view_fixture::Catalogue& catalogue() const { return source->catalogue(); }
    QString sourceId() const { return catalogue().sourceId; }

    // Catalogue items as records (an unknown id gives an empty record).
    // Tracks carry the source id; playlists carry their tracks.
    Track track(const QString& id) const;
    Album album(const QString& id) const;
    Artist artist(const QString& id) const;
    Playlist playlist(const QString& id) const;
    // The queue entry of a catalogue track.
    data::Track entry(const QString& id) const;
    QList<data::Track> entries(const QStringList& ids) const;

    // The paths of the drawn pictures and of the tones.
    QStringList pictureFiles() const;
    QStringList toneFiles() const;

    std::shared_ptr<FixtureSource> source;
};

enum class FixtureAccount { signedIn, signedOut };

// How the state is given the fixture's source. As a loaded plug-in (the
// default), whose loads always wait a turn in the result store; or, with the
// environment variable MELVANTO_FIXTURE_LOADS set to "immediate", behind a
// MemoryServedSource, which the state serves as it serves the local source:
// from memory, with loads that end before they return. CTest runs the tests
// of the pages that show source data both ways (tests/pages/tests.cmake).
enum class FixtureLoads { plugin, immediate };
FixtureLoads fixtureLoads();
// The fixture's source as the state is given it in the current mode.
std::shared_ptr<Source> servedSource(const ViewFixture& fixture);

// Registers the fixture's source in the state the way a loaded plug-in is
// (the plug-ins count as loaded), as fixtureLoads() says, gives the source
// its account unless told otherwise, and makes it the current source.
void useViewFixture(AppState& app, const ViewFixture& fixture, FixtureAccount account = FixtureAccount::signedIn);

// An application state in a temporary home with the fixture's source in
// use, for a test or a gallery page alike. The engine is the real one unless
// the options give another; it plays to the null audio output unless
// MELVANTO_AUDIO_OUTPUT names one.
class FixtureApp {
public:
    explicit FixtureApp(AppStateOptions options = {}, FixtureAccount account = FixtureAccount::signedIn);
    ~FixtureApp();
    FixtureApp(const FixtureApp&) = delete;
    FixtureApp& operator=(const FixtureApp&) = delete;

    AppState& operator*() { return *app; }
    AppState* operator->() { return app.get(); }

    TempHome home;
    ScopedEnv audioOutput;
    ViewFixture fixture;
    std::unique_ptr<AppState> app;
};
