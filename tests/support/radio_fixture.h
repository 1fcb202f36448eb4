#pragma once

#include <QStringList>
#include <memory>

#include "core/json.h"
#include "state/data.h"
#include "support/fake_sources.h"
#include "support/player_fixture.h"

// A player with a second source "fm" that offers stations, likes, dislikes,
// similar tracks and lyrics from a table of answers (FakeSource).
struct RadioFixture {
    RadioFixture();

    // The raw form of a track of "fm" (without its source, as sources answer).
    static Json trackJson(const QString& id, bool unavailable = false);
    // {"tracks": [...]} of the ids.
    static Json page(const QStringList& ids);
    // A queue entry of "fm".
    data::Track entry(const QString& id, qint64 seconds = 200) const;
    // Sets the queue to entries of "fm" with the given origin; does not play.
    void setQueue(const QStringList& ids, qint64 index, const QString& origin = QStringLiteral("station:fm/s1"));
    // The calls of one operation, without the operation's name.
    QStringList callsOf(const QString& op) const;

    PlayerFixture p;
    std::shared_ptr<FakeSource> fm;
};
