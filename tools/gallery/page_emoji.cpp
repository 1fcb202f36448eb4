// The emoji page: a track name and a comment with emoji, and emoji among
// Chinese, Japanese, Korean and Cyrillic text, drawn with the theme's text
// styles, whose fallback list ends with the colour emoji font.
#include <QFontDatabase>
#include <QPainter>

#include "gallery.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::F;
using theme::Ts;
using theme::tx;

// Draws three stacked samples of emoji in text: a track row, a comment card and two lines of mixed
// scripts. Everything is painted directly in paintEvent, with no child widgets and no state kept
// between paints. Each section painter takes the top left corner of its block, draws a small
// heading there and starts its content 30 pixels lower. A footer says whether the colour emoji
// font is present.
class EmojiPage : public QWidget {
public:
    EmojiPage() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        tx(QStringLiteral("Emoji"), 30, Ts().w(800).f(F::wide)).paint(p, QRectF(40, 28, 600, 40));
        paintTrack(p, 40, 92);
        paintComment(p, 40, 220);
        paintScripts(p, 40, 500);
        // The lookup goes by family name and only chooses the footer's wording; the samples above
        // are drawn the same way whether or not the font is found.
        const bool installed = QFontDatabase::families().contains(QLatin1String(theme::kEmojiFamily));
        tx(installed ? QStringLiteral("Colour emoji from \u201C%1\u201D").arg(QLatin1String(theme::kEmojiFamily))
                     : QStringLiteral("The colour emoji font is not installed (fonts-noto-color-emoji)"),
           13, Ts().w(600).c(QColor::fromRgba(theme::P.text3)))
            .paint(p, QRectF(40, height() - 48, 900, 20));
    }

private:
    void heading(QPainter& p, const QString& text, double x, double y)
    {
        tx(text, 13, Ts().w(700).c(QColor::fromRgba(theme::P.text3)).f(F::semi)).paint(p, QRectF(x, y, 600, 20));
    }

    void paintTrack(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("A TRACK NAME"), x, y);
        const QRectF cover(x, y + 30, 64, 64);
        // The cover is 64 wide, so the text beside it, starting at x + 84, keeps a gap of 20.
        theme::squircle(14).fill(QColor::fromRgba(theme::kSwatches[1])).paint(p, cover);
        tx(QStringLiteral("Sunny Days \U0001F31E\U0001F3B8 (Summer Mix)"), 22, Ts().w(700))
            .paint(p, QRectF(x + 84, y + 36, 800, 30));
        tx(QStringLiteral("Mira Holm \U0001F3A4, The Quiet Tides \U0001F30A"), 15,
           Ts().w(500).c(QColor::fromRgba(theme::P.text2)))
            .paint(p, QRectF(x + 84, y + 68, 800, 22));
    }

    void paintComment(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("A COMMENT"), x, y);
        const QRectF card(x, y + 30, 680, 200);
        theme::squircle(24).fill(QColor::fromRgba(theme::P.surface)).paint(p, card);
        const QRectF avatar(card.left() + 24, card.top() + 24, 44, 44);
        theme::squircle(22).fill(QColor::fromRgba(theme::kSwatches[3])).paint(p, avatar);
        tx(QStringLiteral("L"), 18, Ts().w(800).c(QColor::fromRgba(theme::P.bg)), theme::TxOptions(1, Qt::AlignCenter))
            .paint(p, avatar);
        const double left = avatar.right() + 16;
        // The column runs from 16 past the avatar to 24 short of the card's right edge. With x =
        // 40 the avatar ends at 108 and the card at 720, so left is 124 and width is 572.
        const double width = card.right() - 24 - left;
        tx(QStringLiteral("lina \U0001F431\u2728"), 16, Ts().w(700)).paint(p, QRectF(left, avatar.top(), width, 22));
        tx(QStringLiteral("2 hours ago"), 12, Ts().w(600).c(QColor::fromRgba(theme::P.text3)))
            .paint(p, QRectF(left, avatar.top() + 24, width, 18));
        // Several emoji here are sequences of code points: a skin tone modifier, variation
        // selectors, a zero width joiner and a pair of regional indicators. Keep the parts of each
        // sequence next to each other and in order, or they no longer form one emoji.
        const QString comment = QStringLiteral(
            "This chorus \U0001F525\U0001F525 gets me every time. Played it on repeat all the way home "
            "\U0001F697\U0001F4A8 and my little sister \U0001F467\U0001F3FD now sings it too \U0001F602\U0001F3B6 "
            "Thank you for this one \u2764\uFE0F \U0001F469\u200D\U0001F3A4 \U0001F1EF\U0001F1F5 and more words "
            "that run past the card's last line so it ends in an ellipsis");
        // The box starts 12 below the avatar and ends 12 above the card's bottom edge. With y =
        // 220 the avatar ends at 318 and the card at 450, so the text has 108 pixels from 330 down
        // to 438.
        tx(comment, 15, Ts().w(500).c(QColor::fromRgba(theme::P.text2)).h(1.45), theme::TxOptions(4))
            .paint(p, QRectF(left, avatar.bottom() + 12, width, card.bottom() - avatar.bottom() - 24));
    }

    void paintScripts(QPainter& p, double x, double y)
    {
        heading(p, QStringLiteral("AMONG OTHER SCRIPTS"), x, y);
        // Adjacent literals are joined by the compiler, so this list holds two entries, not four;
        // the comma is what separates them.
        const QStringList lines{QStringLiteral("\u591C\u306B\u99C6\u3051\u308B \U0001F303 \u00B7 "
                                               "\u6674\u5929 \u2600\uFE0F \u00B7 \uBC24\uD558\uB298 \U0001F319"),
                                QStringLiteral("\u0417\u0432\u0451\u0437\u0434\u043D\u043E\u0435 "
                                               "\u043D\u0435\u0431\u043E \u2728 \u00B7 Caf\u00E9 del Mar \u2615")};
        for (int i = 0; i < lines.size(); ++i)
            tx(lines[i], 20, Ts().w(600)).paint(p, QRectF(x, y + 30 + i * 36, 900, 30));
    }
};

[[maybe_unused]] const bool emojiRegistered = gallery::addPage(
    QStringLiteral("emoji"), QStringLiteral("a track name and a comment with emoji, emoji among other scripts"),
    [] { return new EmojiPage; });

}  // namespace
