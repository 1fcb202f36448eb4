/*
 * Gives view tests a catalogue source with real cover and tone files on disk, and an application
 * state that uses it. Building a fixture fills its temporary folder from files made once per
 * process, then wraps the catalogue in a source. useViewFixture registers that source, optionally
 * with a signed-in account, before selecting it. FixtureApp joins both steps and ends the
 * application in its destructor.
 */
#include "support/view_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>
#include <stdexcept>

#include "core/shutdown_work.h"
#include "plugin/plugin_source.h"
#include "support/app_state_test_access.h"
#include "support/fixture_covers.h"
#include "support/fixture_pages.h"
#include "support/memory_served_source.h"
#include "support/wav_file.h"

namespace {

constexpr int kToneRate = 16000;
constexpr const char* kAudioOutput = "MELVANTO_AUDIO_OUTPUT";

// Copies a file made once per test program into the fixture's folder: every
// fixture has files of its own, and drawing and encoding them again for each
// test function takes most of a view test's processor time.
void placeMadeOnce(const QString& key, const QString& target, const std::function<bool(const QString&)>& make)
{
    // Both live until the program ends, so later fixtures can copy from the folder. The key must
    // name everything that shapes the content, or two different files would share one copy.
    static QTemporaryDir made;
    static QHash<QString, QString> files;
    if (!made.isValid()) throw std::runtime_error("view fixture: no temporary folder");
    // The lookup inserts an empty entry at once, so size() already counts it and the first file is
    // numbered 1. The number keeps targets of the same name apart.
    QString& file = files[key];
    if (file.isEmpty()) {
        const QString path =
            made.filePath(QString::number(files.size()) + QLatin1Char('-') + QFileInfo(target).fileName());
        // Throwing here leaves the entry empty, so the next call with this key tries again.
        if (!make(path)) throw std::runtime_error("view fixture: cannot write " + target.toStdString());
        file = path;
    }
    // QFile::copy does not overwrite: a target that already exists ends in this error too.
    if (!QFile::copy(file, target)) throw std::runtime_error("view fixture: cannot write " + target.toStdString());
}

std::shared_ptr<FixtureSource> makeSource(const QString& sourceId, const QTemporaryDir& dir)
{
    if (!dir.isValid()) throw std::runtime_error("view fixture: no temporary folder");
    view_fixture::Catalogue catalogue = view_fixture::makeCatalogue(sourceId, dir.path());
    for (const view_fixture::Picture& picture : catalogue.pictures) {
        // Holds every value given to writeCover apart from the path, so fixtures share a cover
        // only when all of them match.
        const QString key =
            QStringLiteral("cover %1 %2 %3 %4").arg(picture.file, picture.title).arg(picture.seed).arg(picture.size);
        placeMadeOnce(key, dir.filePath(picture.file), [&picture](const QString& path) {
            return view_fixture::writeCover(path, picture.title, picture.seed, picture.size);
        });
    }
    for (const view_fixture::Tone& tone : catalogue.tones) {
        const QString key = QStringLiteral("tone %1 %2 %3").arg(tone.file).arg(tone.seconds).arg(tone.frequency);
        placeMadeOnce(key, dir.filePath(tone.file), [&tone](const QString& path) {
            return writeWav(path, tone.seconds * 1000, kToneRate, 1, tone.frequency);
        });
    }
    return std::make_shared<FixtureSource>(std::move(catalogue));
}

}  // namespace

// makeSource writes into dir_, so dir_ has to be declared ahead of source to be constructed first.
ViewFixture::ViewFixture(const QString& sourceId) : source(makeSource(sourceId, dir_)) {}

Track ViewFixture::track(const QString& id) const { return Track::fromJson(catalogue().trackById.value(id)); }
Album ViewFixture::album(const QString& id) const { return Album::fromJson(catalogue().albumById.value(id)); }
Artist ViewFixture::artist(const QString& id) const { return Artist::fromJson(catalogue().artistById.value(id)); }
Playlist ViewFixture::playlist(const QString& id) const
{
    return Playlist::fromJson(catalogue().playlistById.value(id));
}

data::Track ViewFixture::entry(const QString& id) const { return data::Track::of(track(id)); }

// Keeps the order of the ids, and an id given twice yields two entries.
QList<data::Track> ViewFixture::entries(const QStringList& ids) const
{
    QList<data::Track> list;
    for (const QString& id : ids) list << entry(id);
    return list;
}

QStringList ViewFixture::pictureFiles() const
{
    QStringList files;
    for (const view_fixture::Picture& picture : catalogue().pictures) files << dir_.filePath(picture.file);
    return files;
}

QStringList ViewFixture::toneFiles() const
{
    QStringList files;
    for (const view_fixture::Tone& tone : catalogue().tones) files << dir_.filePath(tone.file);
    return files;
}

// Only the exact value "immediate" switches the mode; an unset variable or any other text means
// plugin.
FixtureLoads fixtureLoads()
{
    return qgetenv("MELVANTO_FIXTURE_LOADS") == "immediate" ? FixtureLoads::immediate : FixtureLoads::plugin;
}

// In immediate mode the fixture's source is wrapped in a new object on each call; otherwise the
// caller shares the fixture's own instance.
std::shared_ptr<Source> servedSource(const ViewFixture& fixture)
{
    if (fixtureLoads() == FixtureLoads::immediate) return std::make_shared<MemoryServedSource>(fixture.source);
    return fixture.source;
}

void useViewFixture(AppState& app, const ViewFixture& fixture, FixtureAccount account)
{
    AppStateTestAccess state(app);
    const QString id = fixture.sourceId();
    // The source and the account are in place before setSource selects the id, and listeners hear
    // of the changed areas last, when the state is complete.
    state.sources.add(servedSource(fixture));
    state.pluginsLoaded = true;
    if (account == FixtureAccount::signedIn) {
        const Account signedIn = Account::fromJson(view_fixture::account(fixture.catalogue()));
        state.accounts.insert(id, signedIn);
        state.accountIds.insert(id, signedIn.id);
    }
    app.setSource(id);
    app.notifyListeners(StateArea::accounts | StateArea::sources);
}

// An output chosen from outside is kept, while an unset or empty variable becomes "null". Members
// are initialised in declaration order, so audioOutput must be declared before app for the
// variable to be set when AppState is built.
FixtureApp::FixtureApp(AppStateOptions options, FixtureAccount account)
    : audioOutput(kAudioOutput, qEnvironmentVariableIsEmpty(kAudioOutput) ? QByteArray("null") : qgetenv(kAudioOutput)),
      app(std::make_unique<AppState>(std::move(options)))
{
    useViewFixture(*app, fixture, account);
}

FixtureApp::~FixtureApp()
{
    // With app already released there is nothing to dispose of, and the wait is skipped as well.
    if (!app) return;
    // Disposing goes first, so that closing work it starts is there for the drain to wait for.
    app->dispose();
    // Closing a plug-in source is work the program waits for before it exits;
    // a test that started one waits the same way, or the closing coroutine
    // would stay parked (and leak) when the test returns.
    shutdown_work::drain(plugin::PluginSource::closeBound + std::chrono::seconds(2));
}
