// The page-parts page: input boxes (empty and filled), the search field,
// line tabs with and without underline, row index cells in every state,
// playing bars, round buttons in the three sizes, a cover wash and a round
// button that opens its menu below itself.
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "gallery.h"
#include "ui/cover_wash.h"
#include "ui/input_box.h"
#include "ui/line_tabs.h"
#include "ui/menu.h"
#include "ui/menu_below.h"
#include "ui/playing_bars.h"
#include "ui/round_btn.h"
#include "ui/row_index.h"
#include "ui/search_field_bar.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Lays out small interface parts in their various states on one page at fixed positions. The
// constructor creates the widgets and places them, while paintEvent() draws the title, the
// headings and the backing of the input boxes at coordinates of its own, so moving a widget means
// moving its heading there as well. The menu of the sort button is built afresh for each opening,
// whether by a tap or, in the second variant of the page, by a timer after construction; both go
// through the same call with the same button.
MenuSpec sortMenu()
{
    MenuSpec spec;
    const auto entry = [](const char* label, bool ticked) {
        MenuItem item;
        item.label = QString::fromUtf8(label);
        item.ticked = ticked;
        item.onTap = [] {};
        return item;
    };
    spec.groups = {{entry("Recently added", true), entry("Title", false), entry("Artist", false)}};
    return spec;
}

class PartsPage : public QWidget {
public:
    // With openMenu set, the page opens the sort menu by itself; apart from that both variants are
    // identical.
    explicit PartsPage(bool openMenu) : openMenu_(openMenu)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(QColor(0x3A, 0x6E, 0xA5));
        cover_ = dir_.filePath(QStringLiteral("cover.png"));
        // The file is written before CoverWash is given its path.
        image.save(cover_);
        auto* wash = new CoverWash(cover_, 260, this);
        wash->setGeometry(660, 110, 580, 260);
        // Keeps the wash at the bottom of the stack, so any sibling that comes to overlap it is
        // drawn on top.
        wash->lower();

        auto* search = new SearchFieldBar(
            QStringLiteral("Songs, albums, artists"), true, [](const QString&) {}, {}, this);
        search->setGeometry(40, 110, 560, SearchFieldBar::kHeight);
        auto* filled = new SearchFieldBar(
            QStringLiteral("Search"), false, [](const QString&) {}, {}, this);
        filled->setGeometry(40, 180, 560, SearchFieldBar::kHeight);
        // The text is set through the field's inner input, which gives the filled look next to the
        // empty field above.
        filled->input()->setText(QStringLiteral("Nocturnes"));

        InputBox::Options name;
        name.placeholder = QStringLiteral("Playlist name");
        name.fontSize = 16;
        // Both input boxes share these options, and the heading painted over them quotes the limit
        // of 40, so change the two together. The sample text has 21 characters and fits.
        name.maxLength = 40;
        auto* empty = new InputBox(name, this);
        empty->setGeometry(40, 290, 260, 28);
        auto* typed = new InputBox(name, this);
        typed->setGeometry(330, 290, 260, 28);
        typed->setText(QStringLiteral("Road trip · Café Noël"));
        // Selects the first four characters, "Road", so the selection can be seen too.
        typed->editor()->setSelection(0, 4);

        // Each tab has a title and an optional count; the last one has none, to show a title
        // standing alone.
        const QList<LineTabSpec> tabs{{QStringLiteral("Songs"), QStringLiteral("1,204")},
                                      {QStringLiteral("Albums"), QStringLiteral("96")},
                                      {QStringLiteral("Artists"), std::nullopt}};
        auto* plain = new LineTabs(tabs, 0, {}, LineTabs::kGap, false, this);
        plain->move(40, 380);
        // This row takes exactly the size it asks for, while the underlined one below is stretched
        // to 560 px and takes only its height from the hint.
        plain->resize(plain->sizeHint());
        underlined_ = new LineTabs(tabs, 1, {}, LineTabs::kGap, true, this);
        underlined_->setGeometry(40, 430, 560, underlined_->sizeHint().height());
        auto* lined = underlined_;
        // Lets a tap move the selection in the underlined row. Pointer and index are captured by
        // value because the loop variable is gone by the time a tap arrives.
        for (int i = 0; i < tabs.size(); ++i) lined->tabs()[i]->setOnTap([lined, i] { lined->setSelected(i); });

        // Row index cells: number, hovered, hovered current paused and playing, current paused and playing.
        const struct {
            bool hovered, current, playing;
        } states[] = {{false, false, false}, {true, false, false}, {true, true, false},
                      {true, true, true},    {false, true, false}, {false, true, true}};
        // Cells are 40 px wide with a 16 px gap, so the six states start at x = 40, 96, 152, 208,
        // 264 and 320.
        int x = 40;
        for (const auto& s : states) {
            auto* cell = new RowIndex(
                12, s.hovered, s.current, s.playing, 40, Qt::AlignCenter, [] {}, std::nullopt, this);
            cell->setGeometry(x, 530, 40, 40);
            x += 56;
        }
        // The three bars stand in the order their heading names them: playing, resting at 0.7,
        // paused.
        auto* bars = new PlayingBars(true, std::nullopt, 0, this);
        bars->move(40, 620);
        auto* resting = new PlayingBars(false, QColor(Qt::white), 0.7, this);
        resting->move(80, 620);
        auto* flat = new PlayingBars(false, std::nullopt, 0, this);
        flat->move(120, 620);

        // Starts again at the right-hand column, where the round buttons stand under the cover
        // wash.
        x = 660;
        const struct {
            const char* icon;
            bool active;
            double size;
        } buttons[] = {{"heart-filled", true, 48},
                       {"shuffle", true, 40},
                       {"shuffle", false, 40},
                       {"heart", false, 34},
                       {"more", false, 48}};
        for (const auto& b : buttons) {
            auto* button = new RoundBtn(
                QLatin1String(b.icon), QStringLiteral("Button"), b.active, false, b.size, [](QWidget*) {}, this);
            const QSize size = button->sizeHint();
            // Centres each button on y = 464 whatever its size: a hint 48 px high puts the top at
            // 440, one 34 px high at 447. The next button starts 16 px after this one's right
            // edge.
            button->setGeometry(x, 464 - size.height() / 2, size.width(), size.height());
            x += button->width() + 16;
        }
        // The handler receives the tapped button and passes it on as the widget the menu opens
        // below, so it needs no capture.
        more_ = new RoundBtn(
            QStringLiteral("more"), QStringLiteral("Sort"), false, false, 40,
            [](QWidget* self) { common::menuBelow(self, sortMenu()); }, this);
        more_->setGeometry(660, 560, more_->sizeHint().width(), more_->sizeHint().height());
        // Deferred to the event loop, so the menu is placed only once the constructor is done and
        // the button has its final geometry.
        if (openMenu_) QTimer::singleShot(0, this, [this] { common::menuBelow(more_, sortMenu()); });
    }
    // Closes a menu that may still hang below the button before the button goes with the page.
    // This runs for both variants, also when no menu was ever opened.
    ~PartsPage() override { menu::closeMenu(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Page parts"), 30, Ts().w(800).f(theme::F::wide)).paint(p, QRectF(40, 28, 600, 40));
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        // Takes Latin-1 text, so headings should stay plain ASCII; the menu labels in sortMenu()
        // are read as UTF-8 instead.
        const auto heading = [&](const char* text, double x, double y) {
            theme::tx(QLatin1String(text), 13, label).paint(p, QRectF(x, y, 400, 20));
        };
        heading("SEARCH FIELD", 40, 84);
        heading("INPUT BOX (40 CHARACTERS)", 40, 262);
        heading("LINE TABS", 40, 352);
        heading("ROW INDEX: NUMBER, HOVERED, ON CURRENT ROW", 40, 500);
        heading("PLAYING BARS: PLAYING, RESTING 0.7, PAUSED", 40, 594);
        heading("COVER WASH", 660, 84);
        heading("ROUND BUTTONS: L, M, M, S, L", 660, 410);
        heading("MENU BELOW", 660, 530);
        // The input boxes' own areas, to show where they are.
        theme::squircle(10).fill(theme::wa(0.05)).paint(p, QRectF(32, 284, 276, 40));
        theme::squircle(10).fill(theme::wa(0.05)).paint(p, QRectF(322, 284, 276, 40));
    }

private:
    bool openMenu_;
    QTemporaryDir dir_;
    QString cover_;
    LineTabs* underlined_ = nullptr;
    RoundBtn* more_ = nullptr;
};

// Registered while statics are initialized; the page itself is built only when the function is
// called.
[[maybe_unused]] const bool parts = gallery::addPage(
    QStringLiteral("parts"),
    QStringLiteral(
        "input boxes, the search field, line tabs, row index cells, playing bars, round buttons, a cover wash"),
    [] { return new PartsPage(false); });
[[maybe_unused]] const bool partsMenu = gallery::addPage(
    QStringLiteral("parts-menu"), QStringLiteral("the parts page with a round button's menu open below it"),
    [] { return new PartsPage(true); });

}  // namespace
