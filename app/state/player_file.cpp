#include <QCoroFuture>
#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/checked_members.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/lenient.h"
#include "core/lifetime.h"
#include "core/system.h"
#include "plugin/off_loop.h"
#include "state/player.h"

// The queue kept across runs in <support>/player.json.

namespace {

const QString kLogPrefix = QStringLiteral("player: ");

}  // namespace

QString Player::playerPath() { return sys::supportDir() + QStringLiteral("/player.json"); }

void Player::_savePlayerSoon()
{
    if (!playerSaveTimer_.isActive()) playerSaveTimer_.start();
}

namespace {

// What the player file holds, taken from the state on the main loop (the
// queue is shared, not copied) and written out as text elsewhere.
struct PlayerSnapshot {
    QList<data::Track> queue;
    qint64 index = 0;
    double position = 0;
    QString from;
    QString name;
    bool shuffle = false;
    bool repeat = false;
};

QString playerText(const PlayerSnapshot& s)
{
    Json tracks = Json::array();
    qint64 current = 0;
    for (qsizetype i = 0; i < s.queue.size(); ++i) {
        if (!s.queue.at(i).track) continue;
        if (i == s.index) current = qint64(tracks.size());
        tracks.push_back(s.queue.at(i).track->toJson());
    }
    Json file = Json::object();
    file["tracks"] = std::move(tracks);
    file["index"] = current;
    file["position"] = s.position;
    file["from"] = json::toStd(s.from);
    file["name"] = json::toStd(s.name);
    file["shuffle"] = s.shuffle;
    file["repeat"] = s.repeat;
    return QString::fromStdString(json::dump(file));
}

}  // namespace

void Player::_savePlayer()
{
    if (!hasQueue()) return;
    // A save made aside before this one would bring older content.
    ++playerSaveSerial_;
    const QString text = playerText({queue_, index_, std::trunc(position()), from_, name_, shuffle_, repeat_});
    if (takeNewPlayerText(text)) playerWrites_->write(playerSaveSerial_, playerPath(), text);
}

void Player::_savePlayerAside()
{
    if (!hasQueue()) return;
    if (playerSaving_) {
        playerSaveAgain_ = true;
        return;
    }
    playerSaving_ = true;
    async::start(_savePlayerOffLoop(), kLogPrefix);
}

QCoro::Task<void> Player::_savePlayerOffLoop()
{
    const lifetime::Guard alive(this, &Player::disposed);
    const quint64 serial = playerSaveSerial_;
    // A queue of a hundred thousand tracks takes seconds to write out as text.
    QFuture<plugin::WorkOutcome<QString>> making =
        plugin::offMainLoop([snapshot = PlayerSnapshot{queue_, index_, std::trunc(position()), from_, name_, shuffle_,
                                                       repeat_}] { return playerText(snapshot); });
    const QString text = (co_await making).take();
    if (!alive) co_return;
    // A clear or a save made meanwhile wins.
    if (serial == playerSaveSerial_ && takeNewPlayerText(text)) {
        // The write waits for the disk, which a busy one can make long: it
        // comes every few seconds while a track plays.
        QFuture<plugin::WorkOutcome<void>> writing = plugin::offMainLoop(
            [writes = playerWrites_, serial, path = playerPath(), text] { writes->write(serial, path, text); });
        co_await writing;
        if (!alive) co_return;
    }
    playerSaving_ = false;
    if (std::exchange(playerSaveAgain_, false)) _savePlayerAside();
}

bool Player::takeNewPlayerText(const QString& text)
{
    if (text == lastPlayerJson_) return false;
    // Kept even when the write fails, so the same content is not retried.
    lastPlayerJson_ = text;
    return true;
}

void Player::_restorePlayer()
{
    const QString path = playerPath();
    if (!QFile::exists(path)) return;
    try {
        const Json file = files::readJson(path);
        if (!file.is_object()) throw ArgumentError(QStringLiteral("the file does not hold a JSON object"));

        QList<data::Track> restored;
        for (const Json& element : json::checkedMember(file, "tracks", json::Kind::List)) {
            if (element.is_object()) restored.append(data::Track::of(Track::fromJson(element)));
        }
        if (restored.isEmpty()) return;

        // Each value is assigned as soon as it is read: a later bad member
        // leaves the earlier ones restored.
        queue_ = restored;
        identifyQueueEntries();
        const Json& savedIndex = json::checkedMember(file, "index", json::Kind::Number);
        const double lastIndex = double(queue_.size() - 1);
        index_ = savedIndex.is_number() ? qint64(std::clamp(std::trunc(savedIndex.get<double>()), 0.0, lastIndex)) : 0;
        const Json& savedPosition = json::checkedMember(file, "position", json::Kind::Number);
        // A negative duration in a hand-edited file counts as none.
        const double duration = std::max(double(queue_.at(index_).seconds), 0.0);
        setPosition(savedPosition.is_number() ? std::clamp(savedPosition.get<double>(), 0.0, duration) : 0.0);
        from_ = json::checkedText(file, "from");
        name_ = json::checkedText(file, "name");
        shuffle_ = models::field(file, "shuffle") == true;
        repeat_ = models::field(file, "repeat") != false;
        playing_ = false;
    } catch (const std::exception& error) {
        qDebug().noquote() << kLogPrefix + errorText(error);
    }
}
