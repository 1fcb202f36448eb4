#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "core/checked_members.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/lenient.h"
#include "state/app_state.h"

// The queue kept across runs in <support>/player.json.

namespace {

const QString kLogPrefix = QStringLiteral("player: ");

}  // namespace

QString AppState::_playerPath() { return supportDir() + QStringLiteral("/player.json"); }

void AppState::_savePlayerSoon()
{
    if (!playerSaveTimer_.isActive()) playerSaveTimer_.start();
}

void AppState::_savePlayer()
{
    if (!hasQueue()) return;

    Json tracks = Json::array();
    qint64 current = 0;
    for (qsizetype i = 0; i < queue_.size(); ++i) {
        if (!queue_.at(i).track) continue;
        if (i == index_) current = qint64(tracks.size());
        tracks.push_back(queue_.at(i).track->toJson());
    }
    Json file = Json::object();
    file["tracks"] = std::move(tracks);
    file["index"] = current;
    file["position"] = std::trunc(position());
    file["from"] = json::toStd(from_);
    file["name"] = json::toStd(name_);
    file["shuffle"] = shuffle_;
    file["repeat"] = repeat_;
    const QString text = QString::fromStdString(json::dump(file));
    if (text == lastPlayerJson_) return;
    // Kept even when the write fails, so the same content is not retried.
    lastPlayerJson_ = text;

    try {
        files::writeWhole(_playerPath(), text.toUtf8());
    } catch (const files::FileError& error) {
        qDebug().noquote() << kLogPrefix + error.text();
    }
}

void AppState::_restorePlayer()
{
    const QString path = _playerPath();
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
