/*
 * Checks link lines at three depths: the segment lists built from a track, the line that measures
 * and cuts them, and the widget that turns pointer events into navigation. The table-driven test
 * feeds tracks through the artist and album builders and the joiner, then compares whole lists.
 * The widget tests show a real window, aim the mouse at the rectangle the widget reports for a
 * segment index, and read the result back from the application's path. That application state is
 * shared by the test functions, so its path carries over from one to the next and is compared with
 * a value read just before the action.
 */
#include <QTest>

#include "state/routes.h"
#include "support/view_fixture.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/text_limits.h"
#include "ui/theme_link_tokens.h"

// Link texts: the segments of a track's artists and album, how groups join,
// and LinkText's spans, each hovered and clicked on its own, over a state
// with the fixture source (which has artist and album pages).

using Segments = QList<LinkSegment>;
// Both declarations are needed to carry these types through the columns of the table test, and
// they have to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(data::Track)
Q_DECLARE_METATYPE(Segments)

namespace {

// The one source id for which the expected segments carry routes; the table's "local" rows expect
// the same names without them.
const QString kSource = ViewFixture::kSourceId;

Artist artist(const QString& id, const QString& name)
{
    Artist a;
    a.id = id;
    a.name = name;
    return a;
}

// A view track of the source with these artists and an album.
data::Track entry(const QString& source, QList<Artist> artists, const QString& albumId, const QString& album)
{
    // Id and name are fixed because the tests look only at the artists, the album and the source.
    // The domain track is converted at the end, so the links are built from what data::Track::of
    // carries over.
    Track track;
    track.id = QStringLiteral("t1");
    track.name = QStringLiteral("Song");
    track.source = source;
    track.artists = std::move(artists);
    track.album.id = albumId;
    track.album.name = album;
    return data::Track::of(track);
}

LinkSegment linked(const QString& route, const QString& text) { return LinkSegment{route, text}; }
// No route at all, rather than an empty one, is what marks a segment as text that cannot be
// clicked.
LinkSegment plain(const QString& text) { return LinkSegment{std::nullopt, text}; }

// Expected routes come from Route itself, so a change in how a route is spelled doesn't break
// these tests; only a wrong kind, source or id does.
QString artistRoute(const QString& id) { return Route::remote(Route::Kind::remoteArtist, kSource, id).text(); }
QString albumRoute(const QString& id) { return Route::remote(Route::Kind::remoteAlbum, kSource, id).text(); }

// Pixels of the grab within the rectangle close to the colour.
int pixelsNear(const QImage& image, const QRect& rect, QColor colour, int tolerance = 24)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // bounds. The rectangle must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// A black backdrop, so the lit segment can be told from the page.
void darken(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

theme::TextStyle lineStyle() { return theme::ts(14, theme::Ts().w(500).c(theme::colors::text3)); }

}  // namespace

class TestLinkText : public QObject {
    Q_OBJECT

private slots:
    // Built once for the whole run, so a test that navigates leaves its path behind for the next
    // one.
    void initTestCase() { f_ = std::make_unique<FixtureApp>(); }
    void cleanupTestCase() { f_.reset(); }

    void segmentsOfATrack_data()
    {
        QTest::addColumn<data::Track>("track");
        QTest::addColumn<Segments>("expected");
        const QList<Artist> two{artist(QStringLiteral("ar-a"), QStringLiteral("Ada Vale")),
                                artist(QStringLiteral("ar-b"), QStringLiteral("星野 源"))};
        // Two separators are at work: a comma and a space between names of one group, and the
        // fullwidth comma U+FF0C between the artists and the album.
        QTest::newRow("two artists and an album, routed")
            << entry(kSource, two, QStringLiteral("al-1"), QStringLiteral("Tides"))
            << Segments{linked(artistRoute("ar-a"), "Ada Vale"), plain(", "), linked(artistRoute("ar-b"), "星野 源"),
                        plain("\uFF0C"), linked(albumRoute("al-1"), "Tides")};
        QTest::newRow("a source without pages: names without routes")
            << entry(QStringLiteral("local"), two, QStringLiteral("al-1"), QStringLiteral("Tides"))
            << Segments{plain("Ada Vale"), plain(", "), plain("星野 源"), plain("\uFF0C"), plain("Tides")};
        // The source has artist pages, but without an id there is nothing to route to, so the name
        // stays plain. The empty album name adds neither a segment nor a separator.
        QTest::newRow("an artist without an id")
            << entry(kSource, {artist({}, QStringLiteral("Guest"))}, {}, {}) << Segments{plain("Guest")};
        // Filled by hand instead of through data::Track::of, so only the display texts exist. "A,
        // B" then stays one segment and is not split at its comma.
        data::Track bare;
        bare.artists = QStringLiteral("A, B");
        bare.album = QStringLiteral("C");
        QTest::newRow("no domain track: the joined text, plain")
            << bare << Segments{plain("A, B"), plain("\uFF0C"), plain("C")};
        data::Track noAlbum = entry(kSource, {artist(QStringLiteral("ar-a"), QStringLiteral("Ada"))}, {}, {});
        QTest::newRow("no album name: artists only") << noAlbum << Segments{linked(artistRoute("ar-a"), "Ada")};
        data::Track noArtists = entry(kSource, {}, QStringLiteral("al-9"), QStringLiteral("Solo"));
        // Clears the display text as well, so that no artist text is left to fall back on.
        noArtists.artists.clear();
        QTest::newRow("no artist text: the album alone, no separator")
            << noArtists << Segments{linked(albumRoute("al-9"), "Solo")};
    }

    void segmentsOfATrack()
    {
        QFETCH(data::Track, track);
        QFETCH(Segments, expected);
        const Segments line = links::joinLinks({links::artistLinks(**f_, track), links::albumLinks(**f_, track)});
        QCOMPARE(line, expected);
    }

    void joiningGroups()
    {
        const Segments album{linked("/album/x", "C")};
        // An empty group brings no separator, whether it comes first or last.
        QCOMPARE(links::joinLinks({{}, album}), album);
        QCOMPARE(links::joinLinks({album, {}}), album);
        QCOMPARE(links::joinLinks({}), Segments{});
        QCOMPARE(links::joinLinks({{linked("a", "A"), linked("b", "B")}}),
                 (Segments{linked("a", "A"), plain(", "), linked("b", "B")}));
    }

    void eachSpanOpensItsRoute()
    {
        AppState& app = **f_;
        const QList<Artist> artists{artist(QStringLiteral("ar-a"), QStringLiteral("Ada Vale")),
                                    artist(QStringLiteral("ar-b"), QStringLiteral("Kestrel")),
                                    artist(QStringLiteral("ar-c"), QStringLiteral("Mori Sato"))};
        const data::Track track = entry(kSource, artists, QStringLiteral("al-1"), QStringLiteral("Tides"));
        LinkText text(app, links::joinLinks({links::artistLinks(app, track), links::albumLinks(app, track)}),
                      lineStyle());
        text.resize(700, 24);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        // A precondition for the loop below: in a cut line some spans would have no rectangle to
        // click.
        QVERIFY(!text.line().elided());

        const QStringList routes{artistRoute("ar-a"), artistRoute("ar-b"), artistRoute("ar-c"), albumRoute("al-1")};
        QStringList opened;
        // Indices count separators too. Three artists and an album make seven segments, with the
        // links at 0, 2, 4 and 6.
        for (int i = 0; i < text.segments().size(); ++i) {
            if (!text.segments()[i].isLink()) continue;
            const QRect span = text.segmentRect(i);
            QVERIFY2(!span.isEmpty(), qPrintable(text.segments()[i].text));
            QTest::mouseClick(&text, Qt::LeftButton, {}, span.center());
            // Read straight after the click, so the navigation has to be done by the time the
            // mouse event returns.
            opened << app.path();
        }
        QCOMPARE(opened, routes);

        // A separator is plain: clicking it goes nowhere.
        const QString before = app.path();
        QTest::mouseClick(&text, Qt::LeftButton, {}, text.segmentRect(1).center());
        QCOMPARE(app.path(), before);
        // A press on one span and a release on another is no click.
        QTest::mousePress(&text, Qt::LeftButton, {}, text.segmentRect(0).center());
        // The path still names the album opened last, so opening either artist, at 0 or at 2,
        // would show as a change.
        QTest::mouseRelease(&text, Qt::LeftButton, {}, text.segmentRect(2).center());
        QCOMPARE(app.path(), before);
    }

    void hoverLightsOnlyTheSpanUnderThePointer()
    {
        AppState& app = **f_;
        const Segments line{linked("/a", "Ada Vale"), plain(", "), linked("/b", "Kestrel"), plain("\uFF0C"),
                            linked("/c", "Tides")};
        LinkText text(app, line, lineStyle());
        darken(text);
        text.resize(600, 24);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));

        QTest::mouseMove(&text, text.segmentRect(2).center());
        QCOMPARE(text.hoveredSegment(), 2);
        QCOMPARE(text.cursor().shape(), Qt::PointingHandCursor);
        const QImage shot = text.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // Segment rectangles are in logical pixels and the grab is in device pixels. At a ratio of
        // 2, a span from x 10 to 19 is looked up from 20 to 38.
        const auto inShot = [&](int i) {
            const QRect r = text.segmentRect(i);
            return QRect(QPoint(int(r.left() * ratio), int(r.top() * ratio)),
                         QPoint(int(r.right() * ratio), int(r.bottom() * ratio)));
        };
        const QColor lit = theme::link::hover;
        QVERIFY(pixelsNear(shot, inShot(2), lit) > 20);
        QCOMPARE(pixelsNear(shot, inShot(0), lit), 0);
        QCOMPARE(pixelsNear(shot, inShot(4), lit), 0);
        // The underline: a lit row under the glyphs across the span.
        const QRect span = inShot(2);
        int litRows = 0;
        // A row counts as underline when more than 80 % of the span's width is lit: for a span of
        // 50 pixels, at least 41.
        for (int y = span.top(); y <= span.bottom(); ++y)
            if (pixelsNear(shot, QRect(span.left(), y, span.width(), 1), lit) > span.width() * 0.8) ++litRows;
        QVERIFY(litRows >= 1);

        // Between spans and outside, nothing is hovered.
        QTest::mouseMove(&text, text.segmentRect(1).center());
        QCOMPARE(text.hoveredSegment(), -1);
        QTest::mouseMove(&text, text.segmentRect(4).center());
        // Hovering a link first gives the leave event something to clear.
        QCOMPARE(text.hoveredSegment(), 4);
        // Sent by hand, so the result doesn't depend on where the real pointer is.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&text, &leave);
        QCOMPARE(text.hoveredSegment(), -1);
    }

    void plainNamesDoNotReact()
    {
        AppState& app = **f_;
        LinkText text(app, {plain("Ada Vale"), plain(", "), plain("Kestrel")}, lineStyle());
        text.resize(400, 24);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        const QString before = app.path();
        QTest::mouseMove(&text, text.segmentRect(0).center());
        QCOMPARE(text.hoveredSegment(), -1);
        QVERIFY(text.cursor().shape() != Qt::PointingHandCursor);
        QTest::mouseClick(&text, Qt::LeftButton, {}, text.segmentRect(0).center());
        QCOMPARE(app.path(), before);
    }

    void hugeNamesAreCutBeforeTheyAreMeasured()
    {
        // A name of a megabyte, then one more: the line keeps what a row can
        // show of the first and nothing of the second.
        const LinkLine line({linked(QStringLiteral("/artist/a"), QString(1'000'000, u'n')),
                             linked(QStringLiteral("/artist/b"), QStringLiteral("B"))},
                            lineStyle());
        // The limit includes the ellipsis: the cut text, with its last character U+2026, is
        // exactly kMaxLineChars long.
        QCOMPARE(line.segments()[0].text.size(), theme::kMaxLineChars);
        QVERIFY(line.segments()[0].text.endsWith(QChar(0x2026)));
        QVERIFY(line.segments()[1].text.isEmpty());
        // The emptied segment keeps its place and its route, so indices still match the list
        // passed in.
        QCOMPARE(line.segments()[1].route, QStringLiteral("/artist/b"));
    }

    void longAndEmptyLinesElideCleanly()
    {
        AppState& app = **f_;
        Segments many;
        // Forty links joined as one group give 79 segments, 39 of them separators.
        for (int i = 0; i < 40; ++i)
            many << linked(QStringLiteral("/artist/%1").arg(i), QStringLiteral("Artist %1").arg(i));
        LinkText text(app, links::joinLinks({many}), lineStyle());
        text.resize(300, 24);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QVERIFY(text.line().elided());
        QVERIFY(text.line().shownText().endsWith(QChar(0x2026)));
        // The natural width is that of the uncut line, so it stays far above the 300 pixel box.
        QVERIFY(text.line().naturalWidth() > 1000);
        // Every shown span lies inside the box; those past the cut have none.
        int shown = 0;
        for (int i = 0; i < text.segments().size(); ++i) {
            const QRect r = text.segmentRect(i);
            if (r.isEmpty()) continue;
            ++shown;
            QVERIFY(r.right() <= text.width());
        }
        QVERIFY(shown > 0 && shown < text.segments().size());
        QVERIFY(text.segmentRect(int(text.segments().size()) - 1).isEmpty());
        // The last segment cannot be reached: its place shows the ellipsis.
        QTest::mouseMove(&text, QPoint(text.width() - 3, text.height() / 2));
        QCOMPARE(text.hoveredSegment(), -1);
        const QString before = app.path();
        QTest::mouseClick(&text, Qt::LeftButton, {}, QPoint(text.width() - 3, text.height() / 2));
        QCOMPARE(app.path(), before);

        // A narrower box cuts earlier, and a tiny one shows nothing that can be clicked.
        text.resize(2, 24);
        // Rectangles are asked for right after the resize, so they must follow the new width
        // without waiting for a paint.
        for (int i = 0; i < text.segments().size(); ++i) QVERIFY(text.segmentRect(i).isEmpty());

        // A line without segments asks for no width, doesn't count as elided, and takes a click
        // without moving the path.
        LinkText empty(app, {}, lineStyle());
        empty.resize(200, 24);
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QCOMPARE(empty.sizeHint().width(), 0);
        QVERIFY(!empty.line().elided());
        QTest::mouseClick(&empty, Qt::LeftButton, {}, QPoint(10, 12));
        QCOMPARE(app.path(), before);
        (void)empty.grab();
    }

private:
    // Set only between initTestCase and cleanupTestCase. The first star in **f_ reaches the
    // fixture, the second the AppState it holds.
    std::unique_ptr<FixtureApp> f_;
};

// Because the Q_OBJECT class is defined in a .cpp file, its moc output has to be included here,
// after the class.
QTEST_MAIN(TestLinkText)
#include "tst_link_text.moc"
