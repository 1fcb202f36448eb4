/*
 * Translates plug-in operation names into capability labels through one fixed table of groups. One
 * function finds the group of a single operation; the other walks the groups and keeps those with
 * at least one operation present. The text is fetched from the message table passed in, so the
 * groups themselves do not depend on a language.
 */
#include "l10n/capability_labels.h"

#include <array>

namespace l10n {

namespace {

struct CapabilityGroup {
    // Points to an accessor instead of holding text, so the same group yields its label in
    // whichever table it is called on.
    QString (AppLocalizations::*label)() const;
    QStringList operations;
};

// Operations that no page calls yet ("suggest", "played", "savePlaylist",
// "renamePlaylist", "movePlaylistTrack") still count: a plug-in exporting
// only one of them shows its group's label.
const std::array<CapabilityGroup, 20>& groups()
{
    // The row order is the order in which capabilityLabels returns the labels. A further row needs
    // the array size raised here and in the return type, since surplus rows do not compile.
    static const std::array<CapabilityGroup, 20> table{{
        {&AppLocalizations::pluginSignInAccount, {"signIn"}},
        {&AppLocalizations::navHome, {"home"}},
        {&AppLocalizations::navDiscover, {"browse"}},
        {&AppLocalizations::navLibrary, {"library"}},
        {&AppLocalizations::navSearch, {"search"}},
        {&AppLocalizations::capSuggest, {"suggest", "hotSearches"}},
        {&AppLocalizations::actionPlay, {"stream"}},
        {&AppLocalizations::capLyrics, {"lyrics"}},
        {&AppLocalizations::capPlaylist, {"playlists", "playlist"}},
        {&AppLocalizations::capEditPlaylist,
         {"createPlaylist", "renamePlaylist", "deletePlaylist", "addToPlaylist", "removeFromPlaylist",
          "movePlaylistTrack"}},
        {&AppLocalizations::capFavorites,
         {"liked", "like", "savedAlbums", "saveAlbum", "followArtist", "savePlaylist"}},
        {&AppLocalizations::capAlbum, {"album"}},
        {&AppLocalizations::capArtist, {"artist"}},
        {&AppLocalizations::capRadio, {"station"}},
        {&AppLocalizations::capSimilar, {"similar"}},
        {&AppLocalizations::capHistory, {"recent", "played"}},
        {&AppLocalizations::npComments, {"comments", "postComment", "likeComment"}},
        {&AppLocalizations::navProfile, {"profile"}},
        {&AppLocalizations::capDislike, {"dislike"}},
        {&AppLocalizations::capTrackMenu, {"trackMenu", "menuAction"}},
    }};
    return table;
}

}  // namespace

QString capabilityLabel(const QString& operation, const AppLocalizations& table)
{
    for (const CapabilityGroup& group : groups()) {
        // The name must match exactly, case included. No operation stands in two groups, so the
        // first match is the only one.
        if (group.operations.contains(operation)) return (table.*group.label)();
    }
    return {};
}

QStringList capabilityLabels(const QSet<QString>& operations, const AppLocalizations& table)
{
    QStringList labels;
    for (const CapabilityGroup& group : groups()) {
        for (const QString& name : group.operations) {
            if (operations.contains(name)) {
                labels << (table.*group.label)();
                // One hit is enough for a group: with both "like" and "liked" present, the
                // favorites label is still added once.
                break;
            }
        }
    }
    return labels;
}

}  // namespace l10n
