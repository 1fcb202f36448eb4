/*
 * Builds the lyric and comment answers for the view fixture's tracks from fixed tables, so the
 * same arguments give the same JSON as long as the catalogue is unchanged. lyrics() picks one of
 * four forms by track id and gives an empty object for the rest. Comments have no store: comment()
 * computes the k-th one from its index and the catalogue's images, and comments() and
 * postedComment() share that numbering, with 0 as the newest. commentCount() bounds the valid
 * indices for both.
 */
#include "support/fixture_texts.h"

#include <QStringList>
#include <algorithm>

namespace view_fixture {

namespace {

std::string s(const QString& text) { return json::toStd(text); }

// Lines two seconds apart from half a second in: "[mm:ss.xx]".
QString stamp(int line)
{
    const int centis = 50 + line * 200;
    return QStringLiteral("[%1:%2.%3]")
        .arg(centis / 6000, 2, 10, QLatin1Char('0'))
        .arg(centis / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(centis % 100, 2, 10, QLatin1Char('0'));
}

// Paired by index with kHarbourZh; lrcLyrics() reads ten entries of each, so neither may get
// shorter than that.
const char* const kHarbour[] = {"Lanterns drift across the harbour",     "Every window hums a quiet tune",
                                "We kept the light on for the morning",  "And the tide came home too soon",
                                "Salt on the railings, ink on my hands", "Letters I never sent",
                                "The ferry horn counts out the hours",   "Where did the summer go",
                                "Hold the rope and hold it steady",      "Home before the fog"};
const char* const kHarbourZh[] = {
    "灯笼漂过港湾",   "每扇窗都哼着安静的歌", "我们为清晨留着灯", "潮水却早早归来",   "栏杆上的盐，手上的墨",
    "那些没寄出的信", "渡轮的汽笛数着钟点",   "夏天去了哪里",     "握紧缆绳，稳稳地", "在雾来之前回家"};
const char* const kFerry[] = {"Morning ferry, paint still wet", "Gulls above the engine room",
                              "Count the buoys, one to ten",    "Coffee cooling in my hands",
                              "Island shadows, slow and blue",  "Every crossing ends too soon",
                              "Wave me off from the pier",      "I will be back by noon"};
const char* const kFerryJa[] = {"朝のフェリー、ペンキはまだ濡れて",
                                "機関室の上のカモメ",
                                "ブイを数えて、一から十",
                                "手の中で冷めていくコーヒー",
                                "島の影、ゆっくりと青く",
                                "どの航海もすぐに終わる",
                                "桟橋から手を振って",
                                "正午までには戻るから"};
const char* const kNatsu[] = {"夏の終わりのプラネタリウム", "君と数えた星の名前", "ドームの空に手を伸ばして",
                              "消えないでと願った",         "帰り道のソーダ水",   "言えなかった「またね」"};
const char* const kNatsuEn[] = {"A planetarium at the end of summer",   "The names of the stars we counted",
                                "Reaching for the sky inside the dome", "I wished it would never fade",
                                "Soda water on the way home",           "The \"see you\" I never said"};

Json lrcLyrics()
{
    QString lrc = QStringLiteral("[ti:Harbour Lights]\n[ar:Mira Holm]\n");
    QString translation;
    for (int i = 0; i < 10; ++i) {
        lrc += stamp(i) + QString::fromUtf8(kHarbour[i]) + u'\n';
        translation += stamp(i) + QString::fromUtf8(kHarbourZh[i]) + u'\n';
    }
    return Json{{"lrc", s(lrc)}, {"translation", s(translation)}};
}

Json wordTimedLyrics()
{
    Json lines = Json::array();
    for (int i = 0; i < 8; ++i) {
        const qint64 start = 500 + qint64(i) * 2500;
        const QStringList words = QString::fromUtf8(kFerry[i]).split(u' ');
        Json timed = Json::array();
        const qint64 step = 2000 / words.size();
        for (int w = 0; w < words.size(); ++w) {
            // The space stays with the word before it, so joining the texts gives the line back
            // unchanged.
            const QString word = words.at(w) + (w + 1 < words.size() ? QStringLiteral(" ") : QString());
            timed.push_back(Json{{"start", start + w * step}, {"end", start + (w + 1) * step}, {"text", s(word)}});
        }
        lines.push_back(Json{{"start", start}, {"words", timed}, {"translation", kFerryJa[i]}});
    }
    return Json{{"lines", lines}};
}

Json sameStampLyrics()
{
    QString lrc;
    for (int i = 0; i < 6; ++i) {
        // Both lines of a pair carry the same stamp, the original first, so only their order tells
        // them apart. The doubled index puts the pairs four seconds apart.
        lrc += stamp(i * 2) + QString::fromUtf8(kNatsu[i]) + u'\n';
        lrc += stamp(i * 2) + QString::fromUtf8(kNatsuEn[i]) + u'\n';
    }
    return Json{{"lrc", s(lrc)}};
}

// userOf() tests the image by its first character, so a user without one needs "" here, not null.
struct User {
    const char* id;
    const char* name;
    const char* image;  // a key of Catalogue::images, or ""
};

const User kUsers[] = {
    {"u-sora", "Sora", "user0"},
    {"u-yuna", "유나", "user1"},
    {"u-lin", "林小雨", "user2"},
    {"u-kenji", "Kenji Mori", ""},
    {"u-owl", "night_owl_1987", ""},
    {"u-fan", "みなとファン", "user0"},
    {"u-long", "A listener with a remarkably long display name that never seems to end", "user1"},
    {"u-mira", "Mira Holm", ""},
};
constexpr int kUserCount = int(std::size(kUsers));

const char* const kTexts[] = {
    "This song got me through a long winter.",
    "港湾的灯光，像小时候的夏天。",
    "夏の終わりに聴くと泣ける。",
    "새벽에 들으면 더 좋아요.",
    "I first heard this on a ferry crossing at dawn, the engine humming under the deck and the gulls following us "
    "all the way out past the breakwater. Years later it still sounds exactly like that morning: salt in the air, "
    "cold hands around a paper cup of coffee, and the whole day still ahead of us. Thank you for writing it.",
    "Agreed!",
    "The production on this album is so warm.",
    "Who else is here from the live session?",
    "The lyrics in the second verse hit different.",
    "歌詞の二番が好き。",
    "Underrated.",
};
constexpr int kTextCount = int(std::size(kTexts));
const char* const kEmojiText = "🎧 On repeat all week — the bridge at 2:10 is everything ✨";

// 2024-06-01T12:00:00Z; the comments go back 3 h 37 min each.
constexpr qint64 kNewest = 1717243200000;

// The emoji text stands in for entry 1 at k = 1 alone; k = 12 wraps round to entry 1 of the table.
QString textOf(int k) { return QString::fromUtf8(k == 1 ? kEmojiText : kTexts[k % kTextCount]); }

Json userOf(const Catalogue& c, int k)
{
    const User& user = kUsers[k % kUserCount];
    Json json{{"id", user.id}, {"name", user.name}};
    if (*user.image) json["imageUrl"] = s(c.images.value(QString::fromUtf8(user.image)));
    return json;
}

// k counts from 0 while the id counts from 1, so k = 4 is "c5"; postedComment() relies on the same
// shift. The time falls as k grows, which makes index order newest first.
Json comment(const Catalogue& c, int k)
{
    // The likes are scattered but repeatable: k = 1 gives 7932 % 5003 = 2929, while k = 4, 13, 22
    // and so on get 0.
    Json json{{"id", s(QStringLiteral("c%1").arg(k + 1))},
              {"text", s(textOf(k))},
              {"user", userOf(c, k)},
              {"time", kNewest - qint64(k) * 13020000},
              {"likes", k % 9 == 4 ? 0 : (k * 7919 + 13) % 5003}};
    if (k % 6 == 2) json["liked"] = true;
    // The first k to match is 3, so k - 1 is never negative.
    if (k % 5 == 3)
        json["replyTo"] = Json{{"user", Json{{"name", userOf(c, k - 1)["name"]}}}, {"text", s(textOf(k - 1))}};
    return json;
}

int commentCount(const Catalogue& c, const QString& trackId)
{
    if (trackId == kCommentTrack) return kManyComments;
    if (!c.trackById.contains(trackId)) return 0;
    return c.trackById.value(trackId)["album"]["id"] == "al-echo" ? 0 : 3;
}

}  // namespace

Json lyrics(const QString& trackId)
{
    if (trackId == kLrcTrack) return lrcLyrics();
    if (trackId == kWordTimedTrack) return wordTimedLyrics();
    if (trackId == kPlainLyricsTrack) {
        return Json{{"lrc",
                     "Morning ferry, paint still wet\nGulls above the engine room\n\nSalt and silver, "
                     "salt and silver\nAll the way across"}};
    }
    if (trackId == kSameStampTrack) return sameStampLyrics();
    return Json::object();
}

Json comments(const Catalogue& c, const QString& trackId, qint64 offset, const QString& sort)
{
    const int count = commentCount(c, trackId);
    QList<Json> all;
    for (int k = 0; k < count; ++k) all << comment(c, k);
    if (sort == QLatin1String("hot")) {
        // The sort has to be stable: comments with equal likes, such as those at 0, then stay
        // newest first.
        std::stable_sort(all.begin(), all.end(), [](const Json& a, const Json& b) {
            return a["likes"].get<qint64>() > b["likes"].get<qint64>();
        });
    }
    Json page = Json::array();
    for (qint64 i = std::max<qint64>(offset, 0); i < count && page.size() < std::size_t(kCommentPageSize); ++i)
        page.push_back(all.at(i));
    // With 45 comments, offset 20 gives 20 entries and more is true (40 < 45); offset 40 gives the
    // last 5 and more is false. An offset past the end gives an empty page and false.
    const bool more = std::max<qint64>(offset, 0) + qint64(page.size()) < count;
    return Json{{"comments", page}, {"total", count}, {"more", more}};
}

// Nothing is stored, so a later comments() call does not list the post. Its time is a minute after
// kNewest, ahead of the generated ones. An empty or unknown replyTo matches no id and leaves the
// quote out.
Json postedComment(const Catalogue& c, const QString& trackId, const QString& text, const QString& replyTo)
{
    Json json{
        {"id", "c-posted"},
        {"text", s(text)},
        {"user",
         Json{{"id", "u-alex"}, {"name", "Alex Chen"}, {"imageUrl", s(c.images.value(QStringLiteral("avatar")))}}},
        {"time", kNewest + 60000},
        {"likes", 0}};
    const int count = commentCount(c, trackId);
    for (int k = 0; k < count; ++k) {
        if (replyTo == QStringLiteral("c%1").arg(k + 1))
            json["replyTo"] = Json{{"user", Json{{"name", userOf(c, k)["name"]}}}, {"text", s(textOf(k))}};
    }
    return json;
}

}  // namespace view_fixture
