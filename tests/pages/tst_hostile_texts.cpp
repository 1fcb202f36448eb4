// Hostile texts where they show: names just under the length a view keeps, in
// the shapes that cost the most to shape, across a page of cards; names of
// ten thousand characters on the album, artist and playlist pages, a
// library spine, and a title a client added to the queue over MCP. A view
// hands to shaping only what its box can show, and lays a text out once, not
// again on every layout pass.
#include <QDeadlineTimer>
#include <QTest>

#include "mcp/mcp_server.h"
#include "pages/album/artist_line.h"
#include "pages/artist/hot_row_look.h"
#include "pages/library/spine_picture.h"
#include "pages/now_playing/np_list.h"
#include "pages/playlist/playlist_page.h"
#include "pages/source/section_views.h"
#include "support/hostile_names.h"
#include "support/mcp_fixture.h"
#include "support/view_fixture.h"
#include "ui/fonts.h"
#include "ui/laid_text_cache.h"
#include "ui/painted_list.h"
#include "ui/theme.h"
#include "ui/track_row_host.h"

namespace {

// A shape's name of ten thousand characters.
QString longName(const QString& shape) { return hostile_names::name(shape, 10 * 1024); }

// A layout pass over the widget as a page's layout makes it: every part
// that takes its height from its width is asked for it, and sized. Then the
// widget is shown and painted.
void layOutAndPaint(QWidget& widget)
{
    for (QWidget* part : widget.findChildren<QWidget*>())
        if (part->hasHeightForWidth()) part->resize(part->width(), part->heightForWidth(part->width()));
    widget.show();
    QCoreApplication::processEvents();
    (void)widget.grab();
}

}  // namespace

class TestHostileTexts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;

    AppState& app() { return **app_; }

    // Builds the row's view over the text and lays it out and paints it at
    // a few widths.
    std::unique_ptr<QWidget> build(const QString& view, const QString& text)
    {
        if (view == QLatin1String("cards")) {
            // A section of 40 albums, playlists and artists, every name the text.
            Section section;
            section.title = text;
            for (int i = 0; i < 14; ++i) {
                Album album;
                album.id = QStringLiteral("al-%1").arg(i);
                album.name = text;
                Artist artist;
                artist.id = QStringLiteral("ar-%1").arg(i);
                artist.name = text;
                album.artists = {artist};
                section.albums << album;
                Playlist playlist;
                playlist.id = QStringLiteral("pl-%1").arg(i);
                playlist.name = text;
                playlist.owner = text;
                section.playlists << playlist;
                if (i < 12) section.artists << artist;
            }
            auto page = std::make_unique<QWidget>();
            int top = 0;
            for (QWidget* part : remote::_section(app(), app_->fixture.sourceId(), section)) {
                part->setParent(page.get());
                const int height = part->hasHeightForWidth() ? part->heightForWidth(1240) : part->sizeHint().height();
                part->setGeometry(0, top, 1240, height);
                top += height;
            }
            page->resize(1240, top);
            return page;
        }
        if (view == QLatin1String("album artist line")) {
            auto line = std::make_unique<album::ArtistLine>();
            line->setLine(text, QString(), {});
            line->resize(std::min(400, line->sizeHint().width()), int(album::ArtistLine::kHeight));
            return line;
        }
        if (view == QLatin1String("artist's top track")) {
            data::Track track = app_->fixture.entry(QStringLiteral("t-harbour-1"));
            track.name = text;
            track.album = text;
            auto row =
                std::make_unique<TrackRowHost>(app(), artist::HotRowLook::look(), QList<data::Track>{track}, 0, 1, 0);
            row->resize(520, int(artist::HotRowLook::kHeight));
            return row;
        }
        if (view == QLatin1String("playlist page")) {
            playlist::PlaylistData data;
            data.name = text;
            data.owner = text;
            data.description = text;
            data::Track track = app_->fixture.entry(QStringLiteral("t-harbour-1"));
            track.name = text;
            data.rows = {playlist::PlaylistRow{QStringLiteral("today"), track}};
            // In a window as the program holds it: a page closed as a window
            // of its own would hear its filter lose focus after it is gone.
            auto window = std::make_unique<QWidget>();
            auto* page = new playlist::PlaylistPage(app(), data, QStringLiteral("hostile"), nullptr, window.get());
            window->resize(1240, 800);
            page->resize(window->size());
            return window;
        }
        return {};
    }

private slots:
    void initTestCase() { theme::loadFonts(); }
    void init() { app_ = std::make_unique<FixtureApp>(); }
    void cleanup() { app_.reset(); }

    void aViewShapesOnlyWhatItShowsAndOnlyOnce_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("text");
        for (const QString& shape : hostile_names::shapes())
            QTest::addRow("cards of %s names", qPrintable(shape)) << "cards" << hostile_names::name(shape);
        QTest::newRow("album artist line") << "album artist line" << longName(QStringLiteral("mixed"));
        QTest::newRow("artist's top track") << "artist's top track" << longName(QStringLiteral("zalgo"));
        QTest::newRow("playlist page") << "playlist page" << longName(QStringLiteral("arabic"));
    }

    void aViewShapesOnlyWhatItShowsAndOnlyOnce()
    {
        QFETCH(QString, view);
        QFETCH(QString, text);
        theme::resetLayoutCounts();
        std::unique_ptr<QWidget> widget = build(view, text);
        QVERIFY(widget);
        // Twice: a page places some of its parts (a button's label) only
        // once it has been shown.
        layOutAndPaint(*widget);
        layOutAndPaint(*widget);
        const theme::LayoutCounts first = theme::layoutCounts();
        // What a view keeps of a name is at most a line's worth of
        // characters; of that it shapes less than the whole.
        QVERIFY2(first.longest < std::min<qsizetype>(text.size(), 1023),
                 qPrintable(QStringLiteral("%1 units shaped").arg(first.longest)));

        // Laid out and painted again, at the same widths: nothing is laid out
        // anew. What a page receives later (a cover's colours, a pointer
        // entering) may lay a text out once more, at any time on a busy
        // machine, so the passes are tried until three in a row lay out
        // nothing; a view that measures at every pass never gets there.
        // (Not QTRY: it evaluates its condition again after it held, and
        // each evaluation here is three more passes.)
        const auto threePassesLayOutNothing = [&] {
            theme::resetLayoutCounts();
            for (int pass = 0; pass < 3; ++pass) layOutAndPaint(*widget);
            return theme::layoutCounts().texts == 0;
        };
        const QDeadlineTimer deadline(5000);
        bool quiet = threePassesLayOutNothing();
        while (!quiet && !deadline.hasExpired()) {
            QTest::qWait(50);
            quiet = threePassesLayOutNothing();
        }
        QVERIFY(quiet);
    }

    // A title of ten thousand characters added to the queue over MCP: the
    // queue keeps as much of it as a view's longest line, and the queue's
    // rows shape only what a row shows of it.
    void aTitleAddedOverMcpShowsCutInTheQueue()
    {
        McpFixture f;
        const QString title = longName(QStringLiteral("emoji"));
        const QString artist = longName(QStringLiteral("mixed"));
        const McpFixture::ToolAnswer added =
            f.tool(QStringLiteral("manage_queue"), Json{{"action", "add_end"},
                                                        {"id", "x"},
                                                        {"title", json::toStd(title)},
                                                        {"artist", json::toStd(artist)},
                                                        {"album", json::toStd(artist)}});
        QVERIFY(!added.isError);
        QCOMPARE(f.app->queue().size(), 1);
        const data::Track& queued = f.app->queue().first();
        for (const QString& kept : {queued.name, queued.artists, queued.album}) {
            QVERIFY2(kept.size() <= 1024, qPrintable(QString::number(kept.size())));
            QVERIFY(kept.size() > 900);
            QVERIFY(title.startsWith(kept.chopped(1)) || artist.startsWith(kept.chopped(1)));
        }

        theme::resetLayoutCounts();
        now_playing::NpList list(*f.app, QStringLiteral("Up next"), QString(), f.app->queue(), true, {});
        list.resize(480, 400);
        list.show();
        QCoreApplication::processEvents();
        (void)list.grab();
        QVERIFY(list.list());
        QVERIFY2(theme::layoutCounts().longest < 1023,
                 qPrintable(QStringLiteral("%1 units shaped").arg(theme::layoutCounts().longest)));
    }

    // The spine of a local album whose title tag runs to ten thousand
    // characters: only what the spine's length can show is shaped.
    void aLibrarySpineShapesWhatItsLengthShows()
    {
        library::SpineLook look;
        look.title = longName(QStringLiteral("bidi"));
        look.artists = longName(QStringLiteral("combining"));
        look.spine = 43;
        look.height = 240;
        look.ratio = 1;
        look.tone = QColor(0x33, 0x66, 0x99);
        look.ink = look.artistsInk = Qt::white;
        look.titleFont = theme::ts(15, theme::Ts().w(800).f(theme::F::semi)).font;
        look.artistsFont = theme::ts(11, theme::Ts().w(600)).font;
        look.bare = library::makeBareSpine(look.spine, look.height, 8, 1, 1, look.tone);
        theme::resetLayoutCounts();
        const library::SpinePicture made = library::makeSpinePicture(look);
        QVERIFY(!made.text.isNull());
        QVERIFY2(theme::layoutCounts().longest < 1023,
                 qPrintable(QStringLiteral("%1 units shaped").arg(theme::layoutCounts().longest)));
    }
};

QTEST_MAIN(TestHostileTexts)
#include "tst_hostile_texts.moc"
