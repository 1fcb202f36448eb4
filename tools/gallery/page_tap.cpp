// The tap page: buttons made of Tap and PressScale (hover, press, toggles,
// right-click ownership), a tip scope, and overlay entries.
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "ui/menu_owner.h"
#include "ui/overlay_host.h"
#include "ui/press_scale.h"
#include "ui/squircle.h"
#include "ui/tap.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/tip.h"

namespace {

using theme::Ts;

// A pill button to be: the face fills by state over 120 ms and shrinks while pressed.
class DemoButton : public Tap {
public:
    // The fill starts at the same shade onStatesChanged() uses at rest, so the first state change
    // fades from what is already on screen. A hover scale of 1.0 means no growth under the
    // pointer.
    DemoButton(QString label, QWidget* parent, double pressScale = 0.95, double hoverScale = 1.0)
        : Tap(parent), label_(std::move(label)), scale_(this, pressScale, hoverScale), fill_(this, theme::wa(0.08))
    {}

protected:
    // Pressed wins over hovered, and toggled on wins over both: a hovered button goes from 0.12 to
    // 0.04 when pressed, while a toggled one stays on the accent colour. A button that was never
    // given a toggle state counts as off.
    void onStatesChanged() override
    {
        scale_.update(pressed(), hovered());
        const QColor fill = pressed() ? theme::wa(0.04) : hovered() ? theme::wa(0.12) : theme::wa(0.08);
        fill_.animateTo(toggled().value_or(false) ? theme::accent : fill, 120);
        update();
    }

    // The scale is applied to the painter first, so the face and the label drawn after it shrink
    // together. The ink follows the toggle state at once, while the face is drawn in whatever
    // colour the 120 ms fade has reached.
    void paintContent(QPainter& p, const QRectF& rect, bool, bool) override
    {
        scale_.apply(p, rect);
        // Half the height as radius gives the pill ends: 20 for a button 40 high.
        theme::squircle(rect.height() / 2).fill(fill_.value()).paint(p, rect);
        const QColor ink = toggled().value_or(false) ? QColor::fromRgba(theme::P.bg) : QColor::fromRgba(theme::P.text);
        theme::tx(label_, 14, Ts().w(700).f(theme::F::semi).c(ink), theme::TxOptions(1, Qt::AlignCenter))
            .paint(p, rect);
    }

private:
    QString label_;
    PressScale scale_;
    motion::AnimatedValue<QColor> fill_;
};

// The constructor lays out the live widgets, while paintEvent() draws the headings, the strip's
// panel and the seek bar beneath them.
class TapPage : public QWidget {
public:
    TapPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* plain = new DemoButton(QStringLiteral("Tap me"), this);
        plain->setGeometry(40, 110, 140, 40);
        // The count is painted by the page, not by the button, so the page itself needs the
        // repaint.
        plain->setOnTap([this] { ++taps_, update(); });
        auto* toggle = new DemoButton(QStringLiteral("Shuffle"), this);
        toggle->setGeometry(200, 110, 140, 40);
        toggle->setToggled(true);
        // Dereferencing toggled() is valid here because setToggled(true) above has already given
        // the button a state.
        toggle->setOnTap([toggle] { toggle->setToggled(!*toggle->toggled()); });
        // It gets no tap handler, unlike the strip's buttons below, which have an empty one.
        auto* disabled = new DemoButton(QStringLiteral("No action"), this);
        disabled->setGeometry(360, 110, 140, 40);

        for (int i = 0; i < 3; ++i) {
            auto* row = new DemoButton(QStringLiteral("Row %1 (right-click)").arg(i + 1), this, 0.97);
            // A step of 46 with rows 38 high leaves gaps of 8: the rows start at 220, 266 and 312.
            row->setGeometry(40, 220 + i * 46, 300, 38);
            row->setOnSecondaryTap([](QPoint) { menu::menuOwner().setValue(nullptr); });
        }

        // The tip scope: a mini player's strip.
        strip_ = new QWidget(this);
        strip_->setGeometry(600, 110, 600, 120);
        TipScope::mark(strip_);
        const char* names[] = {"Previous", "Play", "Next", "Lyrics"};
        for (int i = 0; i < 4; ++i) {
            auto* button = new DemoButton(QString(), strip_, 0.92);
            // Positions are relative to the strip. The buttons start at 30, 90, 150 and 210, so
            // the last one ends at 254, clear of the seek bar at 300.
            button->setGeometry(30 + i * 60, 50, 44, 44);
            button->setTooltip(QLatin1String(names[i]));
            button->setOnTap([] {});
        }
        // A bare widget that only gives the tip its anchor and area; the visible bar is drawn by
        // the page's paintEvent() from this geometry.
        seek_ = new QWidget(strip_);
        seek_->setGeometry(300, 68, 260, 8);
        seekTip_ = new TipAnchor(seek_);

        auto* open = new DemoButton(QStringLiteral("Open a card"), this);
        open->setGeometry(600, 300, 160, 40);
        open->setOnTap([this] { openCard(); });
        // The page has no parent while its constructor runs, so the card and the tip wait for the
        // event loop.
        QTimer::singleShot(0, this, [this] {
            openCard();
            seekTip_->update(QStringLiteral("1:42"), true, false, 150.0);
            // The card comes in and the tip fades in.
            gallery::delayShot(this, 600);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The whole area must be filled first: WA_OpaquePaintEvent tells Qt not to clear the
        // background before painting.
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Tap targets, tips and overlays"), 30, Ts().w(800).f(theme::F::wide))
            .paint(p, QRectF(40, 28, 1000, 40));
        const Ts label = Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(theme::F::semi);
        theme::tx(QStringLiteral("BUTTONS (taps: %1)").arg(taps_), 13, label).paint(p, QRectF(40, 84, 400, 20));
        theme::tx(QStringLiteral("ROWS"), 13, label).paint(p, QRectF(40, 194, 400, 20));
        theme::tx(QStringLiteral("TIP SCOPE"), 13, label).paint(p, QRectF(600, 84, 400, 20));
        theme::squircle(16).fill(QColor::fromRgba(theme::P.panel)).paint(p, QRectF(strip_->geometry()));
        // The seek bar's geometry is relative to the strip, so the two corners are added: (600,
        // 110) plus (300, 68) puts it at (900, 178) on the page.
        theme::squircle(4)
            .fill(theme::wa(0.16))
            .paint(p, QRectF(strip_->geometry().topLeft() + seek_->geometry().topLeft(), seek_->size()));
    }

private:
    // Runs once by itself after start-up and again on each tap of "Open a card", with a new
    // CardView every time.
    void openCard()
    {
        OverlayHost::Options options;
        options.barrier = true;
        options.focus = true;
        // The card is wanted at (600, 380); keepInside() gets that rectangle with a margin of 8,
        // and the corner it returns is the one used.
        options.place = [this](QWidget* entry) {
            entry->move(OverlayHost::of(this)->keepInside(QRect(QPoint(600, 380), entry->size()), 8).topLeft());
        };
        OverlayHost::of(this)->showEntry(OverlayHost::Kind::dialog, new CardView, options);
    }

    class CardView : public QWidget {
    public:
        // The size is set here because the placement callback reads the entry's size to build its
        // rectangle.
        CardView() { resize(320, 160); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            // The visible box is smaller than the widget, 280 by 120 inside 320 by 160, to leave
            // room for the shadow. The bottom inset is the largest because the shadow is shifted
            // down by 12.
            const QRectF box = QRectF(rect()).adjusted(20, 10, -20, -30);
            theme::squircle(14)
                .fill(QColor(0xFF17171A))
                .outline(theme::Side(theme::wa(0.08)))
                .shadow(theme::BoxShadow(theme::ba(0.5), QPointF(0, 12), 32))
                .paint(p, box);
            theme::tx(QStringLiteral("An overlay entry"), 16, Ts().w(700)).paint(p, box.adjusted(16, 16, -16, 0));
            theme::tx(QStringLiteral("Escape or a press outside closes it."), 13,
                      Ts().w(500).c(QColor::fromRgba(theme::P.text2)))
                .paint(p, box.adjusted(16, 44, -16, 0));
        }
        // The empty override keeps the press on the card: QWidget's default handler would ignore
        // the event and pass it on to the parent.
        void mousePressEvent(QMouseEvent*) override {}
    };

    QWidget* strip_ = nullptr;
    QWidget* seek_ = nullptr;
    TipAnchor* seekTip_ = nullptr;
    int taps_ = 0;
};

// Registration happens during static initialisation; the page itself is built only when the stored
// lambda is called.
[[maybe_unused]] const bool tapRegistered = gallery::addPage(
    QStringLiteral("tap"), QStringLiteral("tap targets, press scale, a tip scope with a tip shown, overlay entries"),
    [] { return new TapPage; });

}  // namespace
