#include "music/local/entry_texts.h"

#include <QSet>
#include <QStringView>
#include <array>
#include <vector>

namespace local {

namespace {

// One copy of each distinct text: the tags of an album's files repeat.
class Interner {
public:
    void intern(QString& text)
    {
        if (text.isEmpty()) return;
        const auto found = pool_.constFind(text);
        if (found == pool_.constEnd())
            pool_.insert(text);
        else if (!text.isSharedWith(*found))
            text = *found;
    }

    // Changes the list only where a name is not the kept copy yet: a list
    // shared with the library before stays shared.
    void intern(QStringList& names)
    {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            if (name.isEmpty()) continue;
            const auto found = pool_.constFind(name);
            if (found == pool_.constEnd())
                pool_.insert(name);
            else if (!name.isSharedWith(*found))
                names[i] = *found;
        }
    }

private:
    QSet<QString> pool_;
};

constexpr std::array<QString LocalEntry::*, 5> kEntryTexts{&LocalEntry::path, &LocalEntry::title, &LocalEntry::album,
                                                           &LocalEntry::albumArtist, &LocalEntry::cover};

// Where a text's characters lie in the staging buffer; no length for a text
// that was not staged.
struct Span {
    qsizetype start = 0;
    qsizetype length = -1;
};

struct StagedEntry {
    std::array<Span, kEntryTexts.size()> texts;
    qsizetype firstName = 0;
    qsizetype names = -1;  // the artist list was not staged
};

// Whether a text or list is one the scan's reading threads made: nothing
// else holds it yet. Texts of unchanged files are shared with the library
// before and pass from one scan's library to the next.
bool isFresh(const QString& text) { return !text.isEmpty() && text.isDetached(); }
bool isFresh(const QStringList& list) { return !list.isEmpty() && list.isDetached(); }

// The characters of the entries' fresh texts, one after another, while the
// texts themselves are dropped.
struct Staging {
    QString held;
    std::vector<Span> names;
    std::vector<StagedEntry> entries;

    Span stage(QString& text)
    {
        const Span span{held.size(), text.size()};
        held.append(text);
        text = QString();
        return span;
    }

    QString text(const Span& span) const { return QStringView(held).sliced(span.start, span.length).toString(); }
};

Staging stageFreshTexts(QList<LocalEntry>& entries)
{
    qsizetype characters = 0;
    qsizetype names = 0;
    for (const LocalEntry& entry : std::as_const(entries)) {
        for (const auto field : kEntryTexts) {
            if (isFresh(entry.*field)) characters += (entry.*field).size();
        }
        if (isFresh(entry.artists)) {
            names += entry.artists.size();
            for (const QString& name : entry.artists) characters += name.size();
        }
    }
    Staging staging;
    staging.held.reserve(characters);
    staging.names.reserve(size_t(names));
    staging.entries.resize(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        LocalEntry& entry = entries[i];
        StagedEntry& place = staging.entries[size_t(i)];
        for (size_t f = 0; f < kEntryTexts.size(); ++f) {
            if (isFresh(entry.*kEntryTexts[f])) place.texts[f] = staging.stage(entry.*kEntryTexts[f]);
        }
        if (isFresh(entry.artists)) {
            place.firstName = qsizetype(staging.names.size());
            place.names = entry.artists.size();
            for (QString& name : entry.artists) staging.names.push_back(staging.stage(name));
            entry.artists = QStringList();
        }
    }
    return staging;
}

}  // namespace

void keepEntryTexts(QList<LocalEntry>& entries)
{
    const Staging staging = stageFreshTexts(entries);
    Interner texts;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        LocalEntry& entry = entries[i];
        const StagedEntry& place = staging.entries[size_t(i)];
        for (size_t f = 0; f < kEntryTexts.size(); ++f) {
            if (place.texts[f].length >= 0) entry.*kEntryTexts[f] = staging.text(place.texts[f]);
        }
        if (place.names >= 0) {
            QStringList artists;
            artists.reserve(place.names);
            for (qsizetype n = 0; n < place.names; ++n)
                artists.append(staging.text(staging.names[size_t(place.firstName + n)]));
            entry.artists = std::move(artists);
        }
        texts.intern(entry.album);
        texts.intern(entry.albumArtist);
        texts.intern(entry.cover);
        texts.intern(entry.artists);
    }
}

}  // namespace local
