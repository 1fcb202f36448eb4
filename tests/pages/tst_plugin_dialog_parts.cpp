// The shared parts of the plug-in dialogs: the one-at-a-time dialog host with
// its closing roads, entrance and size animation; the permission, capability,
// version and navigation texts; the plug-in icon and the red text button.
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "pages/common/dialog_parts.h"
#include "pages/common/plugin_dialog.h"
#include "pages/common/plugin_icon.h"
#include "pages/common/plugin_texts.h"
#include "pages/common/theme_plugin_dialog_tokens.h"
#include "pages/plugins/music_sources.h"
#include "pages/theme_source_tokens.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_locale.h"
#include "plugin/plugin_manifest.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"

namespace {

// A shown window of 1000 by 800, the size from which the tests work out the centred card and its
// greatest height. entry() is null while no plug-in dialog is open.
struct PartsWindow {
    QWidget widget;
    PartsWindow()
    {
        widget.resize(1000, 800);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
    QWidget* entry() { return OverlayHost::of(&widget)->entry(OverlayHost::Kind::pluginDialog); }
};

// Content whose height the test changes.
class Body : public QWidget {
public:
    explicit Body(int height) : height_(height) {}
    void setHeight(int height)
    {
        // The new height alone would go unnoticed: updateGeometry() tells the surroundings that
        // the size hint has changed, and the dialog's resizing starts from there.
        height_ = height;
        updateGeometry();
    }
    // The width of 420 matters only where a dialog is opened without a width of its own.
    QSize sizeHint() const override { return {420, height_}; }

private:
    int height_;
};

// Fills in just the id, name, hosts and navigation. Everything else keeps its default, and tests
// set the author, version, icon or settings themselves.
plugin::PluginManifest manifest(const QStringList& network, const QList<NavItem>& navigation = {})
{
    plugin::PluginManifest m;
    m.info.id = QStringLiteral("demo");
    m.info.name = QStringLiteral("Demo");
    m.network = network;
    m.info.navigation = navigation;
    return m;
}

// Alpha is ignored, and a difference equal to the tolerance still passes.
bool near(QRgb a, QColor b, int tolerance = 10)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

}  // namespace

// Animations run on a clock that moves only inside step(), so the tests can look at a
// half-finished animation without depending on the machine's speed.
class TestPluginDialogParts : public QObject {
    Q_OBJECT

    motion::ManualClock clock_;

    // Time moves in whole frames of 16 ms, rounded up: step(100) makes 7 frames or 112 ms,
    // step(120) makes 8 or 128 ms. Events are handled once at the end, after the last frame.
    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
    }
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        // The clock belongs to this object, so it is taken out after each test. The empty wait
        // then lets posted events and deferred deletions run before the next test starts.
        motion::setClock(nullptr);
        QTest::qWait(0);
    }

    // A newer dialog replaces the shown one at once; the older close action
    // then changes nothing, and closing twice closes once.
    void oneDialogAtATime()
    {
        PartsWindow window;
        int built = 0;
        const plugin_ui::CloseDialog first = plugin_ui::showPluginDialog(&window.widget, [&](auto) {
            ++built;
            return new Body(200);
        });
        QPointer<QWidget> firstLayer = window.entry();
        QVERIFY(firstLayer);
        QCOMPARE(plugin_ui::shownPluginDialog(), firstLayer.data());

        const plugin_ui::CloseDialog second = plugin_ui::showPluginDialog(
            &window.widget, [&](auto) { return new Body(300); }, 560);
        // The pointer turns null only when the old layer is really destroyed, which may come later
        // than its replacement.
        QTRY_VERIFY(!firstLayer);
        QPointer<QWidget> secondLayer = window.entry();
        QVERIFY(secondLayer);
        // Showing the second dialog must not run the first one's builder again.
        QCOMPARE(built, 1);
        // This action belongs to a dialog that is gone, so the second one has to stay.
        first();
        QCOMPARE(window.entry(), secondLayer.data());
        QCOMPARE(plugin_ui::shownPluginDialog(), secondLayer.data());
        second();
        second();
        QVERIFY(!window.entry());
        QVERIFY(!plugin_ui::shownPluginDialog());
    }

    void everyRoadClosesOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a held Escape") << "repeat";
        QTest::newRow("a tap on the barrier") << "barrier";
        QTest::newRow("the close action") << "close";
    }

    // Each road closes the dialog; the close action afterwards, a second
    // Escape or a tap where the barrier was leave a newer dialog alone.
    void everyRoadClosesOnce()
    {
        QFETCH(QString, road);
        PartsWindow window;
        const plugin_ui::CloseDialog close = plugin_ui::showPluginDialog(
            &window.widget, [](auto) { return new Body(200); }, 400);
        QPointer<QWidget> layer = window.entry();
        if (road == QLatin1String("escape")) QTest::keyClick(layer, Qt::Key_Escape);
        if (road == QLatin1String("repeat")) {
            // The last argument marks the press as an automatic repeat, as a held key sends it;
            // keyClick sends a fresh press instead.
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(layer, &held);
        }
        // The card of 400 by 200 is centred and covers x from 300 to 700 and y from 300 to 500, so
        // (20, 20) is on the barrier.
        if (road == QLatin1String("barrier")) QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 20));
        if (road == QLatin1String("close")) close();
        QTRY_VERIFY(!layer);
        QVERIFY(!window.entry());
        QVERIFY(!plugin_ui::shownPluginDialog());

        plugin_ui::showPluginDialog(
            &window.widget, [](auto) { return new Body(100); }, 400);
        QPointer<QWidget> newer = window.entry();
        close();
        // The click is sent to the window itself and not to the newer layer, so it stands for a
        // tap that arrives after its barrier has gone.
        QTest::mouseClick(&window.widget, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(newer);
        QCOMPARE(plugin_ui::shownPluginDialog(), newer.data());
        // Closing through the host must also clear what shownPluginDialog() reports.
        OverlayHost::of(&window.widget)->closeEntry(OverlayHost::Kind::pluginDialog);
        QVERIFY(!plugin_ui::shownPluginDialog());
    }

    // The card comes in over 200 ms at rising opacity and scale, is as wide as
    // asked, at most the window's height less 64, and follows its content's
    // height with an animation.
    void entranceWidthAndHeight()
    {
        PartsWindow window;
        Body* body = nullptr;
        plugin_ui::showPluginDialog(
            &window.widget, [&](auto) { return body = new Body(300); }, 560);
        auto* layer = static_cast<plugin_ui::PluginDialogLayer*>(window.entry());
        QVERIFY(layer);
        // Exactly 0, because the clock has not moved since the dialog was shown.
        QCOMPARE(layer->entrance(), 0.0);
        // The card has its final rectangle from the beginning, here at (220, 250), so the entrance
        // does not change its geometry.
        QCOMPARE(layer->card()->geometry(), QRect((1000 - 560) / 2, (800 - 300) / 2, 560, 300));
        // The focus has to be on the layer or inside it, or key presses such as Escape would go
        // elsewhere.
        QVERIFY(layer->hasFocus() || layer->isAncestorOf(QApplication::focusWidget()));
        // This is 112 ms of the 200, so the entrance is past half but not finished. The next step
        // brings the total to 240 ms, past the end.
        step(100);
        QVERIFY(layer->entrance() > 0.5 && layer->entrance() < 1);
        step(120);
        QCOMPARE(layer->entrance(), 1.0);

        body->setHeight(2000);
        // The content asks for 2000, but the window allows 800 - 64 = 736. The target changes at
        // once, while the drawn height stays at 300 until the clock moves.
        QTRY_COMPARE(layer->targetHeight(), 800.0 - 64);
        QCOMPARE(layer->cardHeight(), 300.0);
        step(100);
        QVERIFY(layer->cardHeight() > 300 && layer->cardHeight() < 736);
        step(120);
        QCOMPARE(layer->card()->height(), 736);
        // The content is held to the card's 736 and does not keep the 2000 it asked for.
        QCOMPARE(body->height(), 736);
        // The card's own fill shows, over the dimmed window.
        const QImage shot = window.widget.grab().toImage();
        // The card's left edge is at 220, so x = 230 is just inside it and x = 100 is out on the
        // dimmed window.
        QVERIFY(near(shot.pixel(230, 400), theme::plugin_dialog::fill, 2));
        QVERIFY(qGray(shot.pixel(100, 400)) < qGray(window.widget.palette().window().color().rgb()) / 2);

        // Without a width the card is as wide as its content.
        plugin_ui::showPluginDialog(&window.widget, [](auto) { return new Body(100); });
        auto* narrow = static_cast<plugin_ui::PluginDialogLayer*>(window.entry());
        // 420 is the width from the content's size hint.
        QCOMPARE(narrow->card()->width(), 420);
        OverlayHost::of(&window.widget)->closeEntry(OverlayHost::Kind::pluginDialog);
    }

    void hostsText_data()
    {
        QTest::addColumn<QStringList>("network");
        QTest::addColumn<QString>("longForm");
        QTest::addColumn<QString>("shortForm");
        QTest::newRow("none") << QStringList() << "No network access"
                              << "No network access";
        // A star outweighs whatever else is listed, in both forms.
        QTest::newRow("any, even with a server reference")
            << QStringList{"{setting:server}", "*"} << "Can access any website"
            << "Can access any website";
        QTest::newRow("only a server reference")
            << QStringList{"{setting:server}"} << "Only accesses the server configured in settings"
            << "Accesses your configured server";
        // The long form names the hosts and puts the server reference last. The short form names
        // two and gives the total, which counts the reference as well: two hosts and one reference
        // make 3. The blanks around the reference do not stop it from being recognised here.
        QTest::newRow("two hosts and a server reference")
            << QStringList{"a.example", "*.b.example", " {setting:url} "}
            << "a.example, *.b.example, and the server configured in settings"
            << "Accesses a.example, *.b.example and 3 total";
        QTest::newRow("one host") << QStringList{"api.example"} << "api.example"
                                  << "Accesses api.example";
        // With braces inside the key, the pattern is not taken as a reference and is shown as
        // written, like a host.
        QTest::newRow("braces inside are no reference") << QStringList{"{setting:a{b}}"} << "{setting:a{b}}"
                                                        << "Accesses {setting:a{b}}";
    }

    void hostsText()
    {
        QFETCH(QStringList, network);
        QFETCH(QString, longForm);
        QFETCH(QString, shortForm);
        const plugin::PluginManifest m = manifest(network);
        QCOMPARE(plugin_ui::hostsText(m, l10n::L()), longForm);
        QCOMPARE(plugin_ui::hostsText(m, l10n::L(), true), shortForm);
    }

    // Blanks around a server reference count in the texts, not for the
    // setting that is still missing.
    void missingServerTakesThePatternAsWritten()
    {
        // Both settings are listed, and the one with blanks around its reference comes first, so a
        // lookup that trimmed the pattern would name url.
        plugin::PluginManifest m = manifest({" {setting:url} ", "{setting:host}"});
        Setting url;
        url.key = QStringLiteral("url");
        Setting host;
        host.key = QStringLiteral("host");
        m.info.settings = {url, host};
        const auto empty = [](const QString&) { return QString(); };
        // Both settings are empty here, yet host is named, because the reference to url is not
        // matched with its blanks.
        QCOMPARE(plugin_ui::missingServer(m, empty)->key, QString("host"));
        // Filling host alone is enough: url is still empty but does not count as missing.
        QVERIFY(!plugin_ui::missingServer(m, [](const QString& key) { return key == "host" ? "x" : ""; }));
    }

    void listsInChineseUseItsJoiner()
    {
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("zh")));
        // Both texts are collected first and compared only after English is back. A failing
        // QCOMPARE leaves the function at once and would otherwise leave Chinese set for the tests
        // that follow.
        const QString hosts = plugin_ui::hostsText(manifest({"a.example", "b.example"}), l10n::L());
        const QString programs = plugin_ui::programsText({"bin/x", "y"}, l10n::L());
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        QCOMPARE(hosts, QString("a.example、b.example"));
        QCOMPARE(programs, QString("x、y"));
    }

    void programsAndVersions()
    {
        const AppLocalizations& l = l10n::L();
        // Each program is cut to what follows its last slash, and equal names are merged, so the
        // two ffmpeg paths give one entry. Nothing follows the slash of "a/b/", which is why the
        // text ends with a comma and a blank.
        QCOMPARE(plugin_ui::programsText({"bin/ffmpeg", "tools/bin/ffmpeg", "yt-dlp", "a/b/"}, l),
                 QString("ffmpeg, yt-dlp, "));
        // One star among the programs is enough to replace the whole list.
        QCOMPARE(plugin_ui::programsText({"bin/ffmpeg", "*"}, l), QString("Any local program"));
        QCOMPARE(plugin_ui::versionLabel("1.2.0"), QString("v1.2.0"));
        QCOMPARE(plugin_ui::versionLabel("v1.2.0"), QString("v1.2.0"));
        // Only a small "v" counts as an existing prefix, so a capital one gets another in front.
        QCOMPARE(plugin_ui::versionLabel("V1.2.0"), QString("vV1.2.0"));
        QCOMPARE(plugin_ui::versionLabel(""), QString());
    }

    void capabilitiesAndNavigation()
    {
        // The labels come in the function's own order, not that of the input: "lyrics" is given
        // first, but "Play" leads.
        QCOMPARE(plugin_ui::capabilityLabels({"lyrics", "stream"}, l10n::L()), (QStringList{"Play", "Lyrics"}));
        QCOMPARE(plugin_ui::capabilityLabels({"movePlaylistTrack", "signIn", "played"}, l10n::L()),
                 (QStringList{"Sign In", "Edit Playlists", "History"}));

        QTemporaryDir dir;
        files::writeWhole(dir.path() + "/locales/de.json", R"({"Radio Shows":"Radiosendungen"})");
        // Two of the four entries reach the titles; the one marked "home" and the one without a
        // title are left out.
        const plugin::PluginManifest m =
            manifest({}, {{"Radio Shows", ""}, {"Home", "home"}, {"", ""}, {"Charts", ""}});
        QCOMPARE(plugin_ui::navTitles(m, dir.path()), (QStringList{"Radio Shows", "Charts"}));
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("de")));
        // The titles follow the language in force at the call, so they are taken before English is
        // restored and compared afterwards. "Charts" has no entry in the German file and stays as
        // it is.
        const QStringList german = plugin_ui::navTitles(m, dir.path());
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        QCOMPARE(german, (QStringList{"Radiosendungen", "Charts"}));
        // Drops the translations that were read from the temporary folder, which is deleted when
        // the test ends.
        plugin::clearPluginLocaleCache();
    }

    // The picture file when it exists; a file that does not decode, or no
    // file, shows the letter tile in the id's colour; dimmed is half drawn.
    void iconPictureOrLetter()
    {
        QTemporaryDir dir;
        plugin::PluginManifest m = manifest({});
        m.icon = QStringLiteral("icon.png");
        // The manifest names an icon but the file is not there yet, so there is no path. This has
        // to be checked before the picture is saved below.
        QVERIFY(!plugin_ui::pluginIconPath(m, dir.path()));
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(QColor(0, 200, 0));
        QVERIFY(picture.save(dir.path() + "/icon.png"));
        QCOMPARE(plugin_ui::pluginIconPath(m, dir.path()), std::optional<QString>(dir.path() + "/icon.png"));
        files::writeWhole(dir.path() + "/broken.png", "not a picture");

        QWidget host;
        host.resize(300, 100);
        // Black behind the icons makes half strength easy to work out: each channel is simply
        // halved.
        host.setStyleSheet(QStringLiteral("background: black"));
        auto* green =
            new plugin_ui::PluginIcon({.id = "demo", .name = "Demo", .iconPath = dir.path() + "/icon.png"}, &host);
        auto* broken =
            new plugin_ui::PluginIcon({.id = "demo", .name = "Demo", .iconPath = dir.path() + "/broken.png"}, &host);
        // It has the same id as the broken icon, so it should get the same tile colour, against
        // which its dimming is measured later.
        auto* dimmed = new plugin_ui::PluginIcon({.id = "demo", .name = " ", .dimmed = true}, &host);
        broken->move(100, 0);
        dimmed->move(200, 0);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Checked with retries, so it also holds if the picture is drawn only after the first
        // paint.
        QTRY_VERIFY(near(green->grab().toImage().pixel(24, 24), QColor(0, 200, 0)));
        const auto& tiles = theme::source_icon::letterTiles;
        const QImage letter = broken->grab().toImage();
        int tileIndex = -1;
        // The test does not assume which colour the id gets. It looks for the palette entry that
        // matches a point left of the letter, and an index still at -1 means that no tile was
        // drawn.
        for (int i = 0; i < int(tiles.size()); ++i)
            if (near(letter.pixel(6, 24), tiles[size_t(i)], 2)) tileIndex = i;
        QVERIFY2(tileIndex >= 0, "the letter tile's colour");
        // The white letter in the middle.
        int white = 0;
        for (int x = 14; x < 34; ++x)
            for (int y = 14; y < 34; ++y) white += qGray(letter.pixel(x, y)) > 230;
        QVERIFY(white > 20);
        // A name of blanks only falls back to "P".
        QCOMPARE(letterOf(QStringLiteral("   ")), QString("P"));
        // This character takes two UTF-16 units and has to stay whole; cutting off the first QChar
        // would leave half of it.
        QCOMPARE(letterOf(QStringLiteral(" \U0001F3B5 Tunes")), QString("\U0001F3B5"));
        QCOMPARE(letterOf(QStringLiteral("émile")), QString("É"));
        // Dimmed: the same colour at half strength over black.
        const QColor tile = tiles[size_t(tileIndex)];
        // Taken from the host and not from the icon, so that the black behind it is blended in. A
        // channel of 200 should come out near 100.
        const QRgb half = host.grab(dimmed->geometry()).toImage().pixel(6, 24);
        QVERIFY(qAbs(qRed(half) - tile.red() / 2) <= 8 && qAbs(qGreen(half) - tile.green() / 2) <= 8);
    }

    void headerShowsNameVersionAuthorAndCloses()
    {
        plugin::PluginManifest m = manifest({});
        m.info.version = QStringLiteral("2.0");
        int closed = 0;
        plugin_ui::PluginDialogHeader header(m, QString(), [&] { ++closed; });
        header.resize(480, 48);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QCOMPARE(header.name(), QString("Demo"));
        // Without an author, the id stands in the subtitle.
        QCOMPARE(header.subtitle(), QString("demo"));
        // The single badge is the version, as no others were passed in.
        QCOMPARE(header.badges().size(), 1);
        QCOMPARE(header.closeButton()->tooltip(), std::optional<QString>("Close"));
        QTest::mouseClick(header.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);

        // With the version cleared there is no version badge, so the one counted below is the
        // extra widget. The name of 200 letters is far too long for 480 pixels and forces the
        // header to make room.
        m.author = QStringLiteral("Someone");
        m.info.version.clear();
        m.info.name = QString(200, u'x');
        plugin_ui::PluginDialogHeader longName(m, QString(), {}, {new QWidget});
        longName.resize(480, 48);
        longName.show();
        QVERIFY(QTest::qWaitForWindowExposed(&longName));
        QCOMPARE(longName.subtitle(), QString("Someone"));
        QCOMPARE(longName.badges().size(), 1);
        // The name gives way: the extra badge stays left of the close button.
        QVERIFY(longName.badges()[0]->geometry().right() < longName.closeButton()->geometry().left());
    }

    void dangerButtonHoversAndTaps()
    {
        int taps = 0;
        plugin_ui::DangerTextBtn button(QStringLiteral("Uninstall Plugin"), [&] { ++taps; });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.height(), 48);
        // At rest the fill is fully transparent.
        QCOMPARE(button.currentFill().alpha(), 0);
        QTest::mouseMove(&button, button.rect().center());
        QTRY_VERIFY(button.hovered());
        // The hover colour fades in on the manual clock; this moves it 208 ms, after which the
        // fill has to be exact.
        step(200);
        QCOMPARE(button.currentFill(), theme::plugin_dialog::dangerHover);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        QCOMPARE(taps, 1);
    }

    void fieldShellFocusesItsField()
    {
        QWidget window;
        auto* edit = new QLineEdit;
        auto* shell = new plugin_ui::FieldShell(edit, edit, 40, &window);
        auto* other = new QLineEdit(&window);
        shell->setGeometry(0, 0, 300, 40);
        other->setGeometry(0, 60, 300, 30);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget reports focus only while its window is the active one, so the window is
        // activated before the focus is checked.
        QApplication::setActiveWindow(&window);
        // The other field takes the focus first, and the step lets any fade finish, so the colour
        // read next is the shell's resting one.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        step(200);
        const QColor rest = shell->fill();
        // The point lies close to the shell's corner, so the focus has to be passed on by the
        // shell to its field.
        QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(edit->hasFocus());
        step(200);
        QCOMPARE(shell->fill(), theme::plugin_dialog::fieldFocusFill);
        QVERIFY(rest != shell->fill());
    }
};

QTEST_MAIN(TestPluginDialogParts)
#include "tst_plugin_dialog_parts.moc"
