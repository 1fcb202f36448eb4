/*
 * Paints either the author's picture, rounded by half its side, or a filled disc with one letter.
 * Each paint chooses by whether the picture's URL is empty, not by whether the image has arrived.
 */
#include "pages/comments/avatar.h"

#include "pages/comments/theme_comments_tokens.h"
#include "ui/text.h"

namespace comments {

namespace {
constexpr double kLetterScale = 0.42;
}  // namespace

QString avatarInitial(const QString& name)
{
    if (name.isEmpty()) return QStringLiteral("?");
    // Characters outside the basic plane take two UTF-16 units, so a name that starts with an
    // emoji keeps both; one alone would be half a pair.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate() ? 2 : 1;
    return name.left(length).toUpper();
}

void Avatar::set(const QString& name, const QString& imageUrl, double size)
{
    name_ = name;
    size_ = size;
    art_.setUrl(imageUrl);
}

void Avatar::paint(QPainter& painter, QPointF topLeft)
{
    const QRectF box(topLeft, QSizeF(size_, size_));
    if (!art_.url().isEmpty()) {
        art_.paint(painter, box, size_ / 2);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::comments::avatarFill);
    painter.drawEllipse(box);
    painter.restore();
    theme::tx(avatarInitial(name_), size_ * kLetterScale, theme::Ts().w(700).c(theme::comments::avatarLetter),
              theme::TxOptions(1, Qt::AlignCenter))
        .paint(painter, box);
}

}  // namespace comments
