#pragma once

// The layout spec of a source's home and discover pages: one entry per drawn
// section, its kind, ":" and a count, remembered per page key so the loading
// placeholders can repeat the page's shape before its data arrive.

#include <QString>
#include <QStringList>
#include <optional>

#include "music/models.h"

class AppState;

namespace home_layout {

// One entry read back. A count below 1 or a kind outside the known ones
// draws nothing.
struct Entry {
    QString kind;
    int count = 0;
    bool operator==(const Entry&) const = default;
};

// The kinds a placeholder is drawn for.
bool knownKind(const QString& kind);
// Splits at the first ":"; a missing ":" or a count that is not a decimal
// integer gives 0. Never throws.
Entry parse(const QString& entry);
QString format(const Entry& entry);
// Whether the entry draws a placeholder.
bool draws(const Entry& entry);

// The entry of a section a home-section view draws (sections of other
// styles add none). The counts are those of the items the style shows, as
// the placeholders draw them: artists do not count for a shelf, every
// playlist counts for the charts.
std::optional<QString> entryOf(const Section& section);
// The entries of the sections, in order, for the sections a view draws.
QStringList specOf(const QList<Section>& sections);

// The keys of the pages: the home page's is the source id; the discover
// page's is "<id>/discover", or "<id>/discover:<tab page>" with a category
// open and a tab page selected. The family key, only for a tab page holding
// a ":", ends at that page's first ":".
QString homeKey(const QString& sourceId);
QString discoverKey(const QString& sourceId, const QString& tabPage = {});
std::optional<QString> familyKey(const QString& sourceId, const QString& tabPage);
QString barsKey(const QString& key);

// The list remembered under the key, else under the family key, else the
// state's default for the key.
QStringList layoutOf(const AppState& app, const QString& key, const std::optional<QString>& family = std::nullopt);
// The count of the first "chips:" entry (0 without one).
int chipsOf(const QStringList& layout);
// Remembers the list under the key and, when given, the family key.
void remember(AppState& app, const QString& key, const std::optional<QString>& family, const QStringList& layout);

}  // namespace home_layout
