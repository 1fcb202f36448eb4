// The theme page: swatches with their names, the three font roles, CJK and
// Cyrillic text, squircles with shadows, glass colours and the spring.
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::F;
using theme::Ts;
using theme::tx;

// Paints one fixed sheet of samples from the theme's colours, fonts and shapes, so their look can
// be checked by eye. paintEvent fills the background and title, then hands the painter to one
// method per section, with a top-left corner in page coordinates; the left column starts at x 40,
// the right at x 700. The sections are laid out by hand, so a taller one needs the corners below
// it moved. The spring section also reads ball_, whose target a repeating timer flips between 0
// and 1.
class ThemePage : public QWidget {
public:
    ThemePage() : ball_(this, 0.0)
    {
        // With this attribute Qt doesn't clear the widget before painting, so paintEvent has to
        // cover the whole rect itself. The timer below tests the ball's target, not its moving
        // value, so the direction flips even if the ball is still under way.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The ball springs from side to side.
        connect(&bounce_, &QTimer::timeout, this,
                [this] { ball_.animateTo(ball_.target() < 0.5 ? 1.0 : 0.0, 900, SpringCurve{0.3}); });
        bounce_.start(1400);
        // The timer's first tick comes after 1400 ms, so the first run is started here. That tick
        // then finds the target at 1.0 and sends the ball back to 0.0.
        ball_.animateTo(1.0, 900, SpringCurve{0.3});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        tx(QStringLiteral("Theme"), 30, Ts().w(800).f(F::wide)).paint(p, QRectF(40, 28, 600, 40));

        // The swatch section ends just above the fonts: boxes span 120 to 184, and the third label
        // row ends at 184 + 44 + 18 = 246, against 248 for the next heading.
        paintSwatches(p, 40, 92);
        paintFonts(p, 40, 248);
        paintSquircles(p, 700, 92);
        paintGlass(p, 700, 330);
        paintSpring(p, 700, 500);
    }

private:
    void heading(QPainter& p, const QString& text, double x, double y)
    {
        tx(text, 13, Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(F::semi)).paint(p, QRectF(x, y, 600, 20));
    }

    void paintSwatches(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("ACCENT SWATCHES"), x, y);
        const QStringList english = theme::swatchNamesOf(l10n::l10nForTag(QStringLiteral("en")));
        const QStringList chinese = theme::swatchNamesOf(l10n::l10nForTag(QStringLiteral("zh-CN")));
        const QStringList russian = theme::swatchNamesOf(l10n::l10nForTag(QStringLiteral("ru")));
        // The count is fixed, so kSwatches and the three name lists must each hold at least six
        // entries, in the same order.
        for (int i = 0; i < 6; ++i) {
            const QRectF box(x + i * 100, y + 28, 64, 64);
            theme::squircle(18).fill(QColor::fromRgba(theme::kSwatches[std::size_t(i)])).paint(p, box);
            const theme::TxOptions centred(1, Qt::AlignHCenter);
            // The label is wider than its box by 16 on both sides (16 + 64 + 16 = 96), which
            // centres it on the box and leaves a gap of 4 at the pitch of 100.
            tx(english[i], 13, Ts().w(700), centred).paint(p, QRectF(box.left() - 16, box.bottom() + 8, 96, 18));
            tx(chinese[i], 12, Ts().w(500).c(QColor::fromRgba(theme::P.text2)), centred)
                .paint(p, QRectF(box.left() - 16, box.bottom() + 26, 96, 18));
            tx(russian[i], 12, Ts().w(500).c(QColor::fromRgba(theme::P.text3)), centred)
                .paint(p, QRectF(box.left() - 16, box.bottom() + 44, 96, 18));
        }
    }

    void paintFonts(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("FONT ROLES"), x, y);
        // From here y is a running cursor: a local copy, moved down past each row after it is
        // painted.
        y += 26;
        const struct {
            F role;
            const char* name;
        } roles[] = {{F::body, "Archivo"}, {F::semi, "ArchivoSemi"}, {F::wide, "ArchivoWide"}};
        for (const auto& role : roles) {
            for (int weight : {400, 600, 800}) {
                const QString line =
                    QStringLiteral("%1 %2 · Midnight Drive 0123456789").arg(QLatin1String(role.name)).arg(weight);
                tx(line, 20, Ts().w(weight).f(role.role)).paint(p, QRectF(x, y, 620, 28));
                y += 30;
            }
            y += 6;
        }
        tx(QStringLiteral("Sizes 12 · 14 · 18 · 24 · 34"), 12, Ts().w(500).c(QColor::fromRgba(theme::P.text2)))
            .paint(p, QRectF(x, y, 620, 20));
        double sx = x + 200;
        for (double size : {14.0, 18.0, 24.0, 34.0}) {
            const theme::Tx sample = tx(QStringLiteral("Aa"), size, Ts().w(700).f(F::wide));
            // The top rises as the size grows, so large samples extend upward as well as down:
            // size 14 starts at y, size 34 at y - 20.
            sample.paint(p, QRectF(sx, y + 14 - size, 80, size * 1.5));
            sx += size * 2.2;
        }
        y += 40;
        heading(p, QStringLiteral("CJK AND CYRILLIC"), x, y);
        y += 24;
        tx(QStringLiteral("简体中文 · 繁體中文 · 日本語のテキスト · 한국어 텍스트"), 20, Ts().w(600))
            .paint(p, QRectF(x, y, 620, 30));
        y += 32;
        tx(QStringLiteral("Русский текст · Съешь же ещё этих мягких булок"), 20, Ts().w(600))
            .paint(p, QRectF(x, y, 620, 30));
        y += 40;
        heading(p, QStringLiteral("TABULAR DIGITS AND LINES"), x, y);
        y += 24;
        for (const QString& time : {QStringLiteral("1:11"), QStringLiteral("8:88"), QStringLiteral("4:05")}) {
            // Narrow 1s and wide 8s, right-aligned in one column, show whether the digits share
            // one width: if so, the colons line up.
            const theme::Tx digits = tx(time, 18, Ts().w(700).tnum(), theme::TxOptions(1, Qt::AlignRight));
            digits.paint(p, QRectF(x, y, 60, 24));
            y += 24;
        }
        const QString longText = QStringLiteral(
            "A long description that wraps over more than two lines is cut with an ellipsis at the end of the second "
            "line, however much text follows it in the record.");
        // The three times moved y down by 3 × 24 = 72; taking that back sets this text level with
        // the first of them, to the right of their 60-wide column.
        tx(longText, 14, Ts().w(500).c(QColor::fromRgba(theme::P.text2)), theme::TxOptions(2))
            .paint(p, QRectF(x + 100, y - 72, 420, 60));
    }

    void paintSquircles(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("SQUIRCLES AND SHADOWS"), x, y);
        const theme::BoxShadow menuShadow(theme::ba(0.5), QPointF(0, 12), 32);
        const theme::BoxShadow tipShadow(theme::ba(0.4), QPointF(0, 6), 16);
        theme::squircle(14)
            .fill(QColor(0xFF17171A))
            .outline(theme::Side(theme::wa(0.08)))
            .shadow(menuShadow)
            .paint(p, QRectF(x, y + 32, 170, 150));
        theme::squircle(24)
            .fill(QColor::fromRgba(theme::P.surface2))
            .shadow(menuShadow)
            .paint(p, QRectF(x + 200, y + 32, 150, 150));
        // A corner of 15 is half the height of 30, which rounds the ends fully.
        theme::squircle(15).fill(QColor(0xFF2E2E33)).shadow(tipShadow).paint(p, QRectF(x + 380, y + 40, 120, 30));
        tx(QStringLiteral("Tip pill"), 12, Ts().w(700), theme::TxOptions(1, Qt::AlignCenter))
            .paint(p, QRectF(x + 380, y + 40, 120, 30));
        theme::squircle(24).fill(QColor(0xFFF7F7F8)).paint(p, QRectF(x + 380, y + 92, 150, 48));
        tx(QStringLiteral("Play"), 14, Ts().w(700).c(QColor::fromRgba(theme::P.bg)).f(F::semi),
           theme::TxOptions(1, Qt::AlignCenter))
            .paint(p, QRectF(x + 380, y + 92, 150, 48));
        theme::squircle(8).fill(theme::accent).paint(p, QRectF(x + 380, y + 154, 34, 34));
    }

    void paintGlass(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("GLASS (OPAQUE LEFT, GLASS OVER BG RIGHT)"), x, y);
        int i = 0;
        for (QRgb target : {theme::P.surface, theme::P.surface2, theme::P.surface3, QRgb(0xFF5A4A78)}) {
            // A pair takes 60 + 56 = 116 of the 130 pitch, so the next pair starts 14 further on.
            const QRectF left(x + i * 130, y + 30, 56, 56);
            const QRectF right = left.translated(60, 0);
            theme::squircle(12).fill(QColor::fromRgba(target)).paint(p, left);
            theme::squircle(12).fill(theme::glass(QColor::fromRgba(target))).paint(p, right);
            // The mask drops the alpha byte and the zero padding keeps six digits: 0xFF5A4A78
            // reads #5a4a78.
            tx(QStringLiteral("#%1").arg(target & 0xFFFFFF, 6, 16, QLatin1Char('0')), 11,
               Ts().w(500).c(QColor::fromRgba(theme::P.text3)))
                .paint(p, QRectF(left.left(), left.bottom() + 6, 120, 16));
            ++i;
        }
    }

    void paintSpring(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("SPRING CURVES 0 · 0.3 · 0.9"), x, y);
        // The 110 above the plot is headroom for curves that overshoot. With y at 500, value 0
        // lies at 760 and value 1 at 630, on the upper line; a value of 1.5 would reach 565, above
        // the plot but still below the heading.
        const QRectF plot(x, y + 110, 300, 150);
        p.setPen(QPen(QColor::fromRgba(theme::P.line), 1));
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        p.drawLine(QPointF(plot.left(), plot.top() + 20), QPointF(plot.right(), plot.top() + 20));
        // One colour per bounce value in the loop below; a further curve needs a further entry,
        // since c isn't checked.
        const QColor colours[] = {QColor::fromRgba(theme::P.text2), theme::accent,
                                  QColor::fromRgba(theme::kSwatches[2])};
        int c = 0;
        for (double bounce : {0.0, 0.3, 0.9}) {
            QPainterPath curve;
            // Including 120 makes t end at exactly 1, so the curve reaches the right edge.
            for (int i = 0; i <= 120; ++i) {
                const double t = i / 120.0;
                const QPointF point(plot.left() + t * plot.width(),
                                    plot.bottom() - SpringCurve{bounce}(t) * (plot.height() - 20));
                if (i == 0)
                    curve.moveTo(point);
                else
                    curve.lineTo(point);
            }
            p.setPen(QPen(colours[c++], 2));
            p.drawPath(curve);
        }
        const QRectF track(x + 330, y + 200, 200, 40);
        theme::squircle(20).fill(theme::wa(0.06)).paint(p, track);
        // The ball's centre stays 20 inside the track at both ends: values 0 and 1 give 20 and 180
        // of the 200 width. With a radius of 14, that leaves a margin of 6.
        const double cx = track.left() + 20 + ball_.value() * (track.width() - 40);
        p.setPen(Qt::NoPen);
        // The brush stays set on the painter. This section runs last; one added after it that
        // draws a path would have it filled with the accent unless it resets the brush.
        p.setBrush(theme::accent);
        p.drawEllipse(QPointF(cx, track.center().y()), 14, 14);
    }

    motion::AnimatedValue<double> ball_;
    QTimer bounce_;
};

// The initialiser registers the page as a side effect of loading the program; the bool just gives
// the call a place to stand. The page itself is built when the factory is called, and the caller
// receives the raw pointer.
[[maybe_unused]] const bool themeRegistered = gallery::addPage(
    QStringLiteral("theme"),
    QStringLiteral(
        "swatches, the three font roles, CJK and Cyrillic text, squircles with shadows, glass colours, the spring"),
    [] { return new ThemePage; });

}  // namespace
