/*
 * Pins how the music models turn JSON into records and back, with particular attention to
 * mistyped, missing or out-of-range input. The scalar readers are checked first, because the
 * records' expected values follow the same conversions: numeric text becomes a number, a real
 * loses its fraction, and a flag needs a real boolean. Qt Test runs a slot named with the suffix
 * _data before its partner and then calls the partner once per row, so column names and types must
 * agree between the two. Simple rows carry JSON text and expected values, while the record rows
 * carry a ready-made check. Later slots cover writing, derived values and records that accept more
 * than one input shape.
 */
#include <QTest>
#include <functional>

#include "music/models.h"
#include "support/json_text.h"

using models::_b;
using models::_d;
using models::_i;
using models::_s;

namespace {
Json j(const char* text) { return Json::parse(text); }

// Leaves the other members at their defaults, so comparing a parsed track with this one also
// proves that nothing besides the id was filled in.
Track trackWithId(const char* id)
{
    Track t;
    t.id = id;
    return t;
}

// Whether a record read from its JSON text equals the one expected.
using RecordCheck = std::function<bool()>;

// Parsing waits until the check is called, so a failure belongs to the running row and not to the
// building of the table. The lambda copies the expected record but keeps only the pointer to the
// text, which must therefore outlive the table; string literals do. The result is one yes or no
// for the whole record, so a failing row doesn't say which member differed.
template <typename Record>
RecordCheck reads(const char* text, Record expected)
{
    return [text, expected] { return Record::fromJson(Json::parse(text)) == expected; };
}
}  // namespace

// Test table columns are stored by metatype, so the function type has to be declared before
// addColumn and QFETCH can use it. The macro must stand at global scope, hence its place after the
// unnamed namespace closes.
Q_DECLARE_METATYPE(RecordCheck)

class TestModels : public QObject {
    Q_OBJECT

private slots:
    // The value column holds JSON source, so a text value carries its own quotes: "\"abc\"" is the
    // JSON string abc, whereas "12345" is a JSON number.
    void textReader_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("text") << "\"abc\""
                              << "abc";
        QTest::newRow("integer") << "12345"
                                 << "12345";
        // A whole real keeps its ".0", which keeps it distinct from the integer 3 once both are
        // text.
        QTest::newRow("whole real") << "3.0"
                                    << "3.0";
        QTest::newRow("real") << "2.5"
                              << "2.5";
        // Exponents are written out in full: 1e20 becomes a 1 with twenty zeros plus ".0", and
        // further down -1.5e-7 becomes -0.00000015.
        QTest::newRow("large real") << "1e20"
                                    << "100000000000000000000.0";
        QTest::newRow("small real") << "0.00001"
                                    << "0.00001";
        QTest::newRow("negative small real") << "-1.5e-7"
                                             << "-0.00000015";
        // The nearest double to 0.1 isn't exactly 0.1, so printing with a fixed high precision
        // would expose extra digits. The row demands the shortest text instead.
        QTest::newRow("shortest digits") << "0.1"
                                         << "0.1";
        QTest::newRow("large real with a fraction") << "123456789012.5"
                                                    << "123456789012.5";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("negative") << "-7"
                                  << "-7";
    }
    void textReader()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(_s(Json::parse(value.toStdString())), expected);
    }

    // Numbers and texts follow different rules here. A JSON real is cut toward zero, but a text
    // must be a complete integer, apart from surrounding blanks, a sign or a hex prefix. Whatever
    // can't be read gives 0, so a caller can't tell a failure from a genuine zero.
    void integerReader_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "42" << qint64(42);
        QTest::newRow("numeric text") << "\"42\"" << qint64(42);
        QTest::newRow("text with blanks") << "\" -42 \"" << qint64(-42);
        QTest::newRow("plus sign") << "\"+5\"" << qint64(5);
        QTest::newRow("hex text") << "\"0x1F\"" << qint64(31);
        QTest::newRow("real truncates") << "12.9" << qint64(12);
        QTest::newRow("negative real truncates toward zero") << "-2.5" << qint64(-2);
        // Compare with the real rows above: 12.9 as a number gives 12, yet "12.5" as text gives 0
        // and not 12.
        QTest::newRow("real text fails") << "\"12.5\"" << qint64(0);
        QTest::newRow("null") << "null" << qint64(0);
        // A boolean isn't counted as 1.
        QTest::newRow("true") << "true" << qint64(0);
        QTest::newRow("garbage") << "\"12a\"" << qint64(0);
        QTest::newRow("largest") << "\"9223372036854775807\"" << qint64(9223372036854775807LL);
        // One above the largest 64-bit value gives 0; it neither wraps to a negative number nor
        // stops at the maximum.
        QTest::newRow("beyond 64 bits fails") << "\"9223372036854775808\"" << qint64(0);
        // The minimum comes from numeric_limits because C++ reads -9223372036854775808 as a minus
        // applied to a literal that is already too large for the signed type.
        QTest::newRow("smallest") << "\"-9223372036854775808\"" << qint64(std::numeric_limits<qint64>::min());
        QTest::newRow("double sign fails") << "\"--1\"" << qint64(0);
        QTest::newRow("object") << "{}" << qint64(0);
    }
    void integerReader()
    {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        QCOMPARE(_i(Json::parse(value.toStdString())), expected);
    }

    void flagAndRealReaders()
    {
        QCOMPARE(_b(j("true")), true);
        // Only a JSON boolean sets a flag. The text "true" and the number 1 both read as false,
        // which the record rows further down rely on.
        QCOMPARE(_b(j("\"true\"")), false);
        QCOMPARE(_b(j("1")), false);
        QCOMPARE(_b(j("null")), false);
        QCOMPARE(_d(j("2.5")), 2.5);
        QCOMPARE(_d(j("3")), 3.0);
        // Reals may come as text with blanks around them, while unreadable text and null give 0.0.
        QCOMPARE(_d(j("\" -1.25 \"")), -1.25);
        QCOMPARE(_d(j("\"x\"")), 0.0);
        QCOMPARE(_d(j("null")), 0.0);
    }

    // The map is changed in place. Null, empty text, false, both zeros and the empty list go, but
    // an empty object stays. Contents of a list aren't weighed: [0] survives although a bare 0
    // does not. The order of the remaining keys is kept.
    void compactRemovesEmptyValues()
    {
        Json map = j(R"({"a":null,"b":"","c":false,"d":0,"e":0.0,"f":[],"g":{},"h":"x","i":true,"k":1,"l":[0]})");
        models::_compact(map);
        QCOMPARE(dumped(map), QStringLiteral(R"({"g":{},"h":"x","i":true,"k":1,"l":[0]})"));
    }

    void emptyTrack()
    {
        const Track t = Track::fromJson(Json::object());
        QVERIFY(t.id.isEmpty() && t.name.isEmpty() && t.source.isEmpty() && t.url.isEmpty());
        QCOMPARE(t.duration, 0);
        QVERIFY(t.artists.isEmpty());
        QVERIFY(!t.unavailable);
        QCOMPARE(t.album, Album());
        // The key is the source, a colon and the id, so a track with neither still yields ":" and
        // not an empty text.
        QCOMPARE(t.key(), QStringLiteral(":"));
    }

    // Each row fills in all the expected columns, so besides the member it targets it also checks
    // that the other listed members kept their empty values.
    void trackReading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("artistCount");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QString>("albumName");
        QTest::newRow("numeric id") << R"({"id":12345})"
                                    << "12345" << qint64(0) << 0 << false << "";
        QTest::newRow("duration text") << R"({"duration":"215000"})"
                                       << "" << qint64(215000) << 0 << false << "";
        QTest::newRow("duration real") << R"({"duration":215000.7})"
                                       << "" << qint64(215000) << 0 << false << "";
        // The same figure unquoted gives 215000 in the row above. Quoted, it isn't a complete
        // integer, so the duration drops to 0.
        QTest::newRow("duration real text") << R"({"duration":"215000.7"})"
                                            << "" << qint64(0) << 0 << false << "";
        QTest::newRow("unavailable text") << R"({"unavailable":"true"})"
                                          << "" << qint64(0) << 0 << false << "";
        QTest::newRow("unavailable") << R"({"unavailable":true})"
                                     << "" << qint64(0) << 0 << true << "";
        QTest::newRow("album text") << R"({"album":"A"})"
                                    << "" << qint64(0) << 0 << false << "";
        // A list isn't unwrapped to its first element; only an object supplies an album.
        QTest::newRow("album list") << R"({"album":[{"name":"A"}]})"
                                    << "" << qint64(0) << 0 << false << "";
        QTest::newRow("album map") << R"({"album":{"name":"A"}})"
                                   << "" << qint64(0) << 0 << false << "A";
        QTest::newRow("artists object") << R"({"artists":{"name":"x"}})"
                                        << "" << qint64(0) << 0 << false << "";
        // Of the four elements only {"name":"y"} is an object, so the count is 1; the bare text
        // "x" doesn't become an artist name.
        QTest::newRow("artists mixed") << R"({"artists":["x",{"name":"y"},3,null]})"
                                       << "" << qint64(0) << 1 << false << "";
    }
    void trackReading()
    {
        QFETCH(QString, input);
        const Track t = Track::fromJson(Json::parse(input.toStdString()));
        QTEST(t.id, "id");
        QTEST(t.duration, "duration");
        // QTEST looks the column up under the type of its first argument, so the size is cast to
        // int to match the artistCount column.
        QTEST(int(t.artists.size()), "artistCount");
        QTEST(t.unavailable, "unavailable");
        QTEST(t.album.name, "albumName");
    }

// The expected records name only the members a row sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    // Every record takes its members leniently: numbers and texts for one
    // another, a mistyped list or record as empty, elements that are not
    // objects left out, a missing member as the empty value.
    void recordReading_data()
    {
        // Designated initializers must follow the order in which the members are declared, not the
        // order of the JSON keys. That is why the section row puts subtitle last although its text
        // has it second. A new member goes at the matching position.
        QTest::addColumn<RecordCheck>("check");
        // Plays "12" becomes 12 and trackCount 3.9 becomes 3. The text "true" leaves fixed unset,
        // and the element "x" is left out of the tracks.
        QTest::newRow("playlist") << reads(
            R"({"id":7,"name":"N","plays":"12","trackCount":3.9,"mine":true,"fixed":"true","owner":null,
                "tracks":[{"id":"t"},"x"]})",
            Playlist{.id = "7", .name = "N", .plays = 12, .trackCount = 3, .mine = true, .tracks = {trackWithId("t")}});
        QTest::newRow("album page with a text for its album")
            << reads(R"({"album":"x","tracks":[{"id":"1"},[]]})", AlbumPage{.album = {}, .tracks = {trackWithId("1")}});
        // The number 1 doesn't set following, and an object or a text in place of a list gives an
        // empty list for related and tracks.
        QTest::newRow("artist page") << reads(
            R"({"artist":{"name":"A","following":1},"albums":[{"id":"b"}],"related":{"id":"x"},"tracks":"t"})",
            ArtistPage{.artist = {.name = "A"}, .albums = {Album{.id = "b"}}});
        // A list read as text isn't dropped but turned into its JSON form, so the name becomes the
        // five characters ["x"].
        QTest::newRow("account") << reads(R"({"id":3,"name":["x"],"imageUrl":"u"})",
                                          Account{.id = "3", .name = R"(["x"])", .imageUrl = "u"});
        QTest::newRow("search result") << reads(
            R"({"more":true,"total":"7","playlists":[{"id":"p"}],"artists":[{"name":"A"}],"albums":{}})",
            SearchResult{
                .artists = {Artist{.name = "A"}}, .playlists = {Playlist{.id = "p"}}, .more = true, .total = 7});
        QTest::newRow("track page") << reads(R"({"tracks":[{"id":"1"}],"more":"yes"})",
                                             TrackPage{.tracks = {trackWithId("1")}});
        QTest::newRow("comment with a text for its user")
            << reads(R"({"id":"c","user":"u","time":1.9,"likes":"3","liked":true})",
                     Comment{.id = "c", .time = 1, .likes = 3, .liked = true});
        QTest::newRow("comment page") << reads(
            R"({"comments":[{"id":"c","time":"5"},1],"total":2.5,"more":true})",
            CommentPage{.comments = {Comment{.id = "c", .time = 5}}, .total = 2, .more = true});
        // Groups hold choices and choices hold groups, so reading recurses. The inner group proves
        // that the second level is reached.
        QTest::newRow("choice group") << reads(
            R"({"title":"g","options":[{"title":"o","page":"p","groups":[{"title":"inner"}]},"o2"]})",
            ChoiceGroup{.title = "g",
                        .options = {Choice{.title = "o", .page = "p", .groups = {ChoiceGroup{.title = "inner"}}}}});
        QTest::newRow("mode") << reads(
            R"({"title":"M","tracks":[{"id":"1"}],"playlist":5,"station":"s","note":"n"})",
            Mode{.title = "M", .note = "n", .tracks = {trackWithId("1")}, .playlist = "5", .station = "s"});
        QTest::newRow("section") << reads(
            R"({"title":"S","subtitle":2,"modes":[{"title":"M"}],"artists":"a","style":"grid"})",
            Section{.title = "S", .style = "grid", .modes = {Mode{.title = "M"}}, .subtitle = "2"});
        // Leniency holds at each depth: the line start "1000" becomes 1000, the word end 2.9
        // becomes 2, and the stray "b" is left out of the words.
        QTest::newRow("lyrics") << reads(
            R"({"lrc":"[00:01]a","lines":[{"start":"1000","text":"a","translation":"A",
                "words":[{"start":1,"end":2.9,"text":"a"},"b"]}]})",
            Lyrics{.lrc = "[00:01]a",
                   .lines = {LyricLine{.start = 1000,
                                       .text = "a",
                                       .translation = "A",
                                       .words = {LyricWord{.start = 1, .end = 2, .text = "a"}}}}});
        QTest::newRow("source info") << reads(
            R"({"id":"s","version":1.5,"settings":[{"key":"k","options":[{"value":1,"label":"One"}]}],
                "navigation":[{"title":"T","builtin":"home"},"x"]})",
            SourceInfo{.id = "s",
                       .version = "1.5",
                       .settings = {Setting{.key = "k", .options = {SettingOption{.value = "1", .label = "One"}}}},
                       .navigation = {NavItem{.title = "T", .builtin = "home"}}});
        QTest::newRow("menu entry") << reads(R"({"id":"a","title":"A","icon":"i","danger":"true"})",
                                             MenuEntry{.id = "a", .title = "A", .icon = "i"});
        // The nested station and open objects are flattened: station.id lands in stationId,
        // station.seed in stationSeed as the text "3", and open.kind in openKind.
        QTest::newRow("menu result") << reads(
            R"({"station":{"id":"s","seed":3},"open":{"kind":"album"},"copy":"c","name":"n","tracks":[{"id":"1"}]})",
            MenuResult{.copy = "c",
                       .openKind = "album",
                       .tracks = {trackWithId("1")},
                       .name = "n",
                       .stationId = "s",
                       .stationSeed = "3"});
        // Quality is kept as text and bitRate as a number, so 320 and "320" are converted in
        // opposite directions. A boolean peak leaves the member at its default, and the header
        // value 1 becomes "1".
        QTest::newRow("audio stream") << reads(
            R"({"url":"u","type":"hls","quality":320,"bitRate":"320","gain":"-1.5","peak":true,"headers":{"a":1}})",
            AudioStream{
                .url = "u", .type = "hls", .quality = "320", .bitRate = 320, .gain = -1.5, .headers = {{"a", "1"}}});
    }
#pragma GCC diagnostic pop
    void recordReading()
    {
        QFETCH(RecordCheck, check);
        QVERIFY(check());
    }

    // Output order belongs to the writer and not to the input. The full track's keys are given in
    // reverse to prove it, for the nested album and artist as well.
    void writersKeepKeyOrderAndOmitEmptyValues()
    {
        Track minimal;
        minimal.id = QStringLiteral("7");
        minimal.source = QStringLiteral("x");
        // The album remains as {} because compacting keeps empty objects, while the empty name,
        // artists, duration and the rest disappear.
        QCOMPARE(dumped(minimal.toJson()), QStringLiteral(R"({"id":"7","source":"x","album":{}})"));

        const Track full = Track::fromJson(j(R"({"added":"2024-01-01T00:00:00Z","published":"p","description":"d",
            "showId":"s","unavailable":true,"url":"u","duration":5,"album":{"copyright":"c","trackCount":3,"kind":"ep",
            "added":"a","saved":true,"released":"2019","artists":[{"following":true,"imageUrl":"i","name":"n","id":"1"}],
            "imageUrl":"ai","name":"an","id":"al"},"artists":[{"name":"n2"}],"name":"t","source":"src","id":"9"})"));
        QCOMPARE(dumped(full.toJson()),
                 QStringLiteral(
                     R"({"id":"9","source":"src","name":"t","artists":[{"name":"n2"}],"album":{"id":"al",)"
                     R"("name":"an","imageUrl":"ai","artists":[{"id":"1","name":"n","imageUrl":"i","following":true}],)"
                     R"("released":"2019","saved":true,"added":"a","kind":"ep","trackCount":3,"copyright":"c"},)"
                     R"("duration":5,"url":"u","unavailable":true,"showId":"s","description":"d","published":"p",)"
                     R"("added":"2024-01-01T00:00:00Z"})"));
        // Leaving out empty values must lose nothing: a missing member reads back as the same
        // empty value, so the round trip has to give an equal record.
        QCOMPARE(Track::fromJson(full.toJson()), full);
        QCOMPARE(Album::fromJson(full.album.toJson()), full.album);
        QCOMPARE(Artist::fromJson(full.album.artists[0].toJson()), full.album.artists[0]);
    }

    // Rows without a year put 0 in the year column only to fill it; that value is not compared. A
    // compact date must give 2001 and not the whole number 20010203, and a leading dash means no
    // year instead of a negative one.
    void derivedValues_data()
    {
        QTest::addColumn<QString>("released");
        QTest::addColumn<bool>("hasYear");
        QTest::addColumn<qint64>("year");
        QTest::newRow("full date") << "2019-03-01" << true << qint64(2019);
        QTest::newRow("year alone") << "1999" << true << qint64(1999);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("leading dash") << "-2019" << false << qint64(0);
        QTest::newRow("not a number") << "circa-1970" << false << qint64(0);
        QTest::newRow("compact date") << "20010203" << true << qint64(2001);
        QTest::newRow("compact date and time") << "20010203T040506Z" << true << qint64(2001);
    }
    void derivedValues()
    {
        QFETCH(QString, released);
        QFETCH(bool, hasYear);
        Album album;
        album.released = released;
        QCOMPARE(album.year().has_value(), hasYear);
        // Dereferencing an empty optional is undefined, so the value is looked at only in rows
        // that expect a year.
        if (hasYear) QTEST(*album.year(), "year");
    }

    void trackIdentityAndCopies()
    {
        const Track t =
            Track::fromJson(j(R"({"id":"1","source":"a","artists":[{"name":"X"},{"name":""},{"name":"Y"}]})"));
        QCOMPARE(t.key(), QStringLiteral("a:1"));
        // An artist with a blank name still takes its place in the joined text, which leaves two
        // separators in a row.
        QCOMPARE(t.artistNames(), QStringLiteral("X, , Y"));
        QCOMPARE(t.withSource(QStringLiteral("a")), t);
        // Changing the source yields a new track and leaves the original alone. The key follows
        // the new source, while the artists are carried over.
        const Track moved = t.withSource(QStringLiteral("b"));
        QCOMPARE(moved.source, QStringLiteral("b"));
        QCOMPARE(moved.key(), QStringLiteral("b:1"));
        QCOMPARE(moved.artists, t.artists);

        const Comment c = Comment::fromJson(j(R"({"id":"c","likes":2})"));
        // The arguments are the new liked state and the new like count; the id shows that other
        // content is carried over.
        const Comment liked = c.copyWith(true, 3);
        QVERIFY(liked.liked);
        QCOMPARE(liked.likes, 3);
        QCOMPARE(liked.id, c.id);
    }

    void hotSearches()
    {
        // Entries may be plain texts or objects with a word. Blank words are dropped in both
        // forms, and so is the number 3, which is not turned into text here. Five entries
        // therefore leave two, the first with an empty hint.
        const auto list = HotSearch::listFrom(j(R"(["a",{"word":"b","hint":"c"},{"word":""},"",3])"));
        QCOMPARE(list, (QList<HotSearch>{{"a", ""}, {"b", "c"}}));
        QVERIFY(HotSearch::listFrom(j(R"({"word":"a"})")).isEmpty());
    }

    // Two shapes are accepted. A bare list supplies the items and hides nothing, whereas an object
    // carries items and hide separately. Hide entries are read as text, so 3 becomes "3", while a
    // non-object among the items is skipped.
    void trackMenus()
    {
        const TrackMenu fromText = TrackMenu::fromJson(j("\"x\""));
        QVERIFY(fromText.items.isEmpty() && fromText.hide.isEmpty());
        const TrackMenu fromList = TrackMenu::fromJson(j(R"([{"id":"a","title":"A","danger":true},"x"])"));
        QCOMPARE(fromList.items.size(), 1);
        QVERIFY(fromList.items[0].danger);
        QVERIFY(fromList.hide.isEmpty());
        const TrackMenu fromMap = TrackMenu::fromJson(j(R"({"items":[{"id":"b"}],"hide":["like",3]})"));
        QCOMPARE(fromMap.items[0].id, QStringLiteral("b"));
        QCOMPARE(fromMap.hide, (QSet<QString>{"like", "3"}));
    }

    void menuResults()
    {
        const MenuResult r =
            MenuResult::fromJson(j(R"({"open":"x","station":{"id":"s"},"toast":"t","tracks":[{"id":"1"}]})"));
        // A text for open is ignored without spoiling its neighbours: the station, toast and
        // tracks of the same object are still read.
        QVERIFY(r.openKind.isEmpty() && r.openId.isEmpty());
        QCOMPARE(r.stationId, QStringLiteral("s"));
        QVERIFY(r.stationSeed.isEmpty());
        QCOMPARE(r.toast, QStringLiteral("t"));
        QCOMPARE(r.tracks.size(), 1);
        // Anything read from a list at the top level equals a default result.
        QCOMPARE(MenuResult::fromJson(j("[1]")), MenuResult());
        const MenuResult open = MenuResult::fromJson(j(R"({"open":{"kind":"album","id":"7"}})"));
        QCOMPARE(open.openKind, QStringLiteral("album"));
        QCOMPARE(open.openId, QStringLiteral("7"));
    }

    void lyricsAndSettings()
    {
        const LyricLine line =
            LyricLine::fromJson(j(R"({"words":[{"text":"Hel","start":0},{"text":"lo","start":5}]})"));
        // With no text of its own, a line joins its words without a separator: "Hel" and "lo" give
        // "Hello". A text that is present wins over the words, as the check on "T" shows.
        QCOMPARE(line.text, QStringLiteral("Hello"));
        QCOMPARE(line.start, 0);
        QCOMPARE(LyricLine::fromJson(j(R"({"text":"T","words":[{"text":"w"}]})")).text, QStringLiteral("T"));

        const Setting plain = Setting::fromJson(j(R"({"key":"k"})"));
        // The type falls back to "text" when the key is missing and, as the last check shows, also
        // when it is null.
        QCOMPARE(plain.type, QStringLiteral("text"));
        QCOMPARE(plain.defaultValue, QString());
        const Setting flag = Setting::fromJson(j(R"({"key":"k","type":"boolean","default":true})"));
        QCOMPARE(flag.defaultValue, QStringLiteral("true"));
        // A default of false must survive as the text "false". Treating it as an empty value would
        // make it look the same as a setting without a default.
        QCOMPARE(Setting::fromJson(j(R"({"default":false,"type":null})")).defaultValue, QStringLiteral("false"));
        QCOMPARE(Setting::fromJson(j(R"({"type":null})")).type, QStringLiteral("text"));
    }

    void streamHeaders()
    {
        const AudioStream s = AudioStream::fromJson(
            j("{\"url\":\"http:\\/\\/x\",\"headers\":{\"a\":\"r\",\"b\":5,\"c\":null},\"peak\":\"0.5\"}"));
        QCOMPARE(s.url, QStringLiteral("http://x"));
        QCOMPARE(s.headers.value("a"), QStringLiteral("r"));
        QCOMPARE(s.headers.value("b"), QStringLiteral("5"));
        // Header values differ from the plain text reader: null becomes the text "null" here, not
        // an empty text, and the header is kept.
        QCOMPARE(s.headers.value("c"), QStringLiteral("null"));
        QCOMPARE(s.peak, 0.5);
        QVERIFY(AudioStream::fromJson(j(R"({"headers":["a"]})")).headers.isEmpty());
    }

    // Top tracks come wrapped in an object with a title, so a bare list gives neither tracks nor
    // title. Of the badges only the empty text is dropped; 3 and null are kept as their texts.
    void profiles()
    {
        const Profile listTop = Profile::fromJson(j(R"({"topTracks":[],"badges":["a","",3,null]})"));
        QVERIFY(listTop.topTracks.isEmpty());
        QVERIFY(listTop.topTracksTitle.isEmpty());
        QCOMPARE(listTop.badges, (QList<QString>{"a", "3", "null"}));

        // The two rankings nest differently. A top artist sits under its own "artist" key beside
        // plays, whereas a top track's id and plays share one object, from which both the track
        // and its count are read.
        const Profile p = Profile::fromJson(j(R"({"facts":[{"label":"L","value":1},"x"],
            "topArtists":[{"artist":{"name":"A"},"plays":"4"}],
            "topTracks":{"title":"Top","tracks":[{"id":"t","plays":9},5]},
            "stats":[{"label":"s","value":"3","link":"songs"}]})"));
        QCOMPARE(p.facts, (QList<ProfileFact>{{"L", "1"}}));
        QCOMPARE(p.topArtists.size(), 1);
        QCOMPARE(p.topArtists[0].artist.name, QStringLiteral("A"));
        QCOMPARE(p.topArtists[0].plays, 4);
        QCOMPARE(p.topTracksTitle, QStringLiteral("Top"));
        QCOMPARE(p.topTracks.size(), 1);
        QCOMPARE(p.topTracks[0].plays, 9);
        QCOMPARE(p.topTracks[0].track.id, QStringLiteral("t"));
        QCOMPARE(p.stats[0].value, 3);
    }

    void commentsAndBrowse()
    {
        const Comment c =
            Comment::fromJson(j(R"({"user":{"id":"u","name":"N"},"replyTo":{"userName":"Q","text":"hi"}})"));
        QCOMPARE(c.userId, QStringLiteral("u"));
        QVERIFY(c.replyTo.has_value());
        QCOMPARE(c.replyTo->name, QStringLiteral("Q"));
        // With both names present, user.name wins over userName; the check before this one shows
        // userName used when there is no user.
        const Comment quoted = Comment::fromJson(j(R"({"replyTo":{"user":{"name":"U"},"userName":"Q"}})"));
        QCOMPARE(quoted.replyTo->name, QStringLiteral("U"));
        // A reply that isn't an object leaves the optional empty, so callers can test for its
        // presence.
        QVERIFY(!Comment::fromJson(j(R"({"replyTo":"x"})")).replyTo.has_value());

        const Browse b = Browse::fromJson(j(R"({"title":"H","filters":[[{"title":"a"}],{"title":"b"},[]],
            "tabs":[{"title":"t","groups":[{"title":"g","options":[{"title":"o","selected":true}]}]}],
            "sections":[{"style":"shelf","albums":[{"id":"1"}],"links":[1]}]})"));
        // Filters are a list of lists, and three mixed entries must come out as two. Only this
        // count and the first inner list are pinned here.
        QCOMPARE(b.filters.size(), 2);
        QCOMPARE(b.filters[0][0].title, QStringLiteral("a"));
        QVERIFY(b.tabs[0].groups[0].options[0].selected);
        QCOMPARE(b.sections[0].style, QStringLiteral("shelf"));
        QCOMPARE(b.sections[0].albums.size(), 1);
    }
};

// Runs under a core application, so no display is needed. The moc output is included below because
// the class with Q_OBJECT lives in a source file and not in a header.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
