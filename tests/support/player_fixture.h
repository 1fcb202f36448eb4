#pragma once

#include <QStringList>
#include <chrono>
#include <memory>

#include "state/app_state.h"
#include "state/data.h"
#include "support/engine_double.h"
#include "support/fixed_source.h"
#include "support/temp_env.h"

// Options with the given stream delay. The default preload delay outlasts
// every test: preloads are scheduled and looked at, never run.
AppStateOptions playerOptions(std::chrono::milliseconds streamDelay,
                              std::chrono::milliseconds preloadDelay = std::chrono::minutes(10));

// An application state in a temporary home with the engine double and one
// registered fixed-tracks source "demo" whose streams are fake:// addresses.
class PlayerFixture {
public:
    explicit PlayerFixture(AppStateOptions options = {});
    ~PlayerFixture();
    PlayerFixture(const PlayerFixture&) = delete;
    PlayerFixture& operator=(const PlayerFixture&) = delete;

    AppState& operator*() { return *app; }
    AppState* operator->() { return app.get(); }
    EngineDouble* engine() const { return slot.engine; }

    // A queue entry of the source, `seconds` long, with a stream "fake://<id>".
    data::Track entry(const QString& id, qint64 seconds = 200);
    QList<data::Track> entries(const QStringList& ids, qint64 seconds = 200);
    // An entry without a model track: listed, never played.
    static data::Track listedOnly(const QString& name);
    // The ids of the queue's model tracks (the names of listed-only entries).
    QStringList queueIds() const;

    TempHome home;
    EngineSlot slot;
    std::shared_ptr<FixedSource> source;
    std::unique_ptr<AppState> app;
};
