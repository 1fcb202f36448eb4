/*
 * Adds a scripted source "fm" to a PlayerFixture and writes queue, index and origin straight into
 * the state's internals, so no playback logic runs during the setup. Raw track JSON serves both as
 * the source's answers and as the basis of queue entries.
 */
#include "support/radio_fixture.h"
#include "support/app_state_test_access.h"

using namespace std::chrono_literals;

RadioFixture::RadioFixture()
    : p(playerOptions(0ms)),
      fm(std::make_shared<FakeSource>(
          QStringLiteral("fm"), FakeSource::defaultOps() + QSet<QString>{"station", "isLiked", "like", "dislike"}))
{
    internals(*p).sources.add(fm);
}

Json RadioFixture::trackJson(const QString& id, bool unavailable)
{
    Json track{{"id", json::toStd(id)}, {"name", json::toStd(id.toUpper())}, {"duration", 200000}};
    if (unavailable) track["unavailable"] = true;
    return track;
}

Json RadioFixture::page(const QStringList& ids)
{
    Json tracks = Json::array();
    for (const QString& id : ids) tracks.push_back(trackJson(id));
    return Json{{"tracks", tracks}};
}

data::Track RadioFixture::entry(const QString& id, qint64 seconds) const
{
    Track t = Track::fromJson(trackJson(id));
    // The raw form names no source, so it is set here; the length becomes milliseconds, 200
    // seconds giving 200000.
    t.source = QStringLiteral("fm");
    t.duration = seconds * 1000;
    return data::Track::of(t);
}

void RadioFixture::setQueue(const QStringList& ids, qint64 index, const QString& origin)
{
    internals(*p).queue.clear();
    for (const QString& id : ids) internals(*p).queue << entry(id);
    internals(*p).index = index;
    internals(*p).from = origin;
}

QStringList RadioFixture::callsOf(const QString& op) const
{
    QStringList found;
    for (const QString& call : fm->calls) {
        // The space keeps "like" from matching calls of "liked"; "station s1" yields "s1".
        if (call.startsWith(op + u' ')) found << call.mid(op.size() + 1);
    }
    return found;
}
