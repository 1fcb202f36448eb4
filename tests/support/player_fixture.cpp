/*
 * Builds a player state whose engine and source are doubles, and makes queue entries that the
 * source can stream. An entry has to come from entry() to be playable, because that is where its
 * stream is registered.
 */
#include "support/player_fixture.h"
#include "support/app_state_test_access.h"

AppStateOptions playerOptions(std::chrono::milliseconds streamDelay, std::chrono::milliseconds preloadDelay)
{
    AppStateOptions options;
    options.streamDelay = streamDelay;
    options.preloadDelay = preloadDelay;
    return options;
}

PlayerFixture::PlayerFixture(AppStateOptions options) : source(std::make_shared<FixedSource>(QStringLiteral("demo")))
{
    // The factory must be in the options before they are moved into the state, and `slot` must
    // outlive that state.
    options.makeEngine = slot.factory();
    app = std::make_unique<AppState>(std::move(options));
    internals(*app).sources.add(source);
}

PlayerFixture::~PlayerFixture()
{
    // Disposed while the source, slot and home still exist; the members go only afterwards.
    if (app) app->dispose();
}

data::Track PlayerFixture::entry(const QString& id, qint64 seconds)
{
    AudioStream stream;
    stream.url = QStringLiteral("fake://") + id;
    source->streams.insert(id, stream);
    return data::Track::of(source->track(id, id.toUpper(), seconds));
}

QList<data::Track> PlayerFixture::entries(const QStringList& ids, qint64 seconds)
{
    QList<data::Track> list;
    for (const QString& id : ids) list << entry(id, seconds);
    return list;
}

data::Track PlayerFixture::listedOnly(const QString& name)
{
    data::Track t;
    t.name = name;
    return t;
}

QStringList PlayerFixture::queueIds() const
{
    QStringList ids;
    for (const data::Track& t : app->queue()) ids << (t.track ? t.track->id : t.name);
    return ids;
}
