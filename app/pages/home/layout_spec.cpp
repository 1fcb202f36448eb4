/*
 * Turns drawn sections into short texts such as "songs:12", reads them back, and builds the keys
 * under which AppState keeps them. On saving, specOf makes the list and remember stores it; on
 * loading, layoutOf fetches it, and parse and draws tell what each entry stands for.
 */
#include "pages/home/layout_spec.h"

#include "state/app_state.h"

namespace home_layout {

namespace {

// Wider than the section styles: "grid+" is a grid with a title, and "chips" is not made by
// entryOf at all.
const QStringList& kinds()
{
    static const QStringList all{QStringLiteral("modes"),  QStringLiteral("shelf"), QStringLiteral("songs"),
                                 QStringLiteral("charts"), QStringLiteral("grid"),  QStringLiteral("grid+"),
                                 QStringLiteral("chips")};
    return all;
}

QString entry(const char* kind, qsizetype count) { return QLatin1String(kind) + u':' + QString::number(count); }

}  // namespace

bool knownKind(const QString& kind) { return kinds().contains(kind); }

// "shelf:8" gives shelf and 8, "shelf" gives shelf and 0. With "a:b:3" the count text is "b:3",
// which is no number, so the result is a and 0. A number too large for an int also becomes 0.
Entry parse(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return {text, 0};
    bool ok = false;
    const int count = text.mid(colon + 1).toInt(&ok);
    return {text.left(colon), ok ? count : 0};
}

QString format(const Entry& entry) { return entry.kind + u':' + QString::number(entry.count); }

bool draws(const Entry& entry) { return entry.count >= 1 && knownKind(entry.kind); }

// Uses the same conditions as homeSection, so an entry stands for a view that is drawn. A shelf
// holding only artists gives "shelf:0", which keeps its place in the list although draws() rejects
// it.
std::optional<QString> entryOf(const Section& section)
{
    const QString& style = section.style;
    if (style == QLatin1String("modes")) {
        if (!section.modes.isEmpty()) return entry("modes", section.modes.size());
    } else if (style == QLatin1String("shelf")) {
        if (!section.playlists.isEmpty() || !section.tracks.isEmpty() || !section.albums.isEmpty() ||
            !section.artists.isEmpty())
            return entry("shelf", section.playlists.size() + section.albums.size() + section.tracks.size());
    } else if (style == QLatin1String("songs")) {
        if (!section.tracks.isEmpty()) return entry("songs", section.tracks.size());
    } else if (style == QLatin1String("charts")) {
        if (!section.playlists.isEmpty()) return entry("charts", section.playlists.size());
    } else if (style == QLatin1String("grid")) {
        const qsizetype count = section.playlists.size() + section.albums.size() + section.artists.size();
        // A titled grid of three playlists becomes "grid+:3", an untitled one "grid:3".
        if (count > 0) return entry(section.title.isEmpty() ? "grid" : "grid+", count);
    }
    return std::nullopt;
}

QStringList specOf(const QList<Section>& sections)
{
    QStringList out;
    for (const Section& section : sections)
        if (const auto e = entryOf(section)) out << *e;
    return out;
}

QString homeKey(const QString& sourceId) { return sourceId; }

QString discoverKey(const QString& sourceId, const QString& tabPage)
{
    QString key = sourceId + QStringLiteral("/discover");
    if (!tabPage.isEmpty()) key += u':' + tabPage;
    return key;
}

// The tab page "a:b" of source "s" has the family key "s/discover:a", shared by all tab pages that
// start with "a:".
std::optional<QString> familyKey(const QString& sourceId, const QString& tabPage)
{
    const qsizetype colon = tabPage.indexOf(u':');
    if (colon < 0) return std::nullopt;
    return discoverKey(sourceId, tabPage.left(colon));
}

QString barsKey(const QString& key) { return key + QStringLiteral("#bars"); }

// A saved list wins even when it is empty, since only a missing one leads on to the family and
// then to the default.
QStringList layoutOf(const AppState& app, const QString& key, const std::optional<QString>& family)
{
    if (auto saved = app.savedHomeLayout(key)) return *saved;
    if (family)
        if (auto saved = app.savedHomeLayout(*family)) return *saved;
    return app.homeLayout(key);
}

int chipsOf(const QStringList& layout)
{
    for (const QString& text : layout)
        if (text.startsWith(QLatin1String("chips:"))) return parse(text).count;
    return 0;
}

// The family key holds the list of whichever tab page was stored last, so a page not yet visited
// can borrow its sibling's shape through layoutOf.
void remember(AppState& app, const QString& key, const std::optional<QString>& family, const QStringList& layout)
{
    app.rememberHomeLayout(key, layout);
    if (family) app.rememberHomeLayout(*family, layout);
}

}  // namespace home_layout
