/*
 * Lays out and paints a profile summary: a round avatar at the left, a text column beside it and a
 * round menu button at the right. The picture, badges and button are child widgets placed in
 * resizeEvent, while the name, facts, signature and fallback letter are drawn in paintEvent. Both
 * start from the same column helpers and add the same gaps in the same order, so a changed gap or
 * size must also be matched in columnHeight. Signing out runs as a coroutine that can outlive the
 * widget.
 */
#include "pages/profile/profile_header.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/profile/theme_profile_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/action_dialogs.h"
#include "ui/cover.h"
#include "ui/menu_below.h"
#include "ui/round_btn.h"
#include "ui/tag_badge.h"
#include "ui/text.h"
#include "ui/text_fit.h"

namespace profile {

namespace {

constexpr double headerNameSize = 40;
constexpr double headerFactSize = 13;
constexpr double headerSignatureSize = 14;
constexpr double headerLetterSize = 48;
constexpr int headerSignatureLines = 2;
// The blank between a fact's label and its value.
constexpr double headerBlank = 4;

// Measuring and painting both go through these builders, so the height reserved in columnHeight
// fits the text that is drawn.
theme::Tx headerName(const QString& name)
{
    return theme::tx(name, headerNameSize, theme::Ts().w(800).f(theme::F::wide).c(theme::profile::name));
}

theme::Tx headerFact(const QString& text)
{
    return theme::tx(text, headerFactSize, theme::Ts().w(500).c(theme::profile::factValue));
}

theme::Tx headerSignature(const QString& text)
{
    return theme::tx(text, headerSignatureSize, theme::Ts().w(500).c(theme::profile::signature),
                     theme::TxOptions(headerSignatureLines));
}

// Signs out after the confirmation and leaves the page; the header may be
// gone by then (the page rebuilds when the account goes), the state is not.
QCoro::Task<void> headerSignOut(QPointer<QWidget> context, QPointer<AppState> app, std::shared_ptr<Source> source)
{
    // The parameters are taken by value, so the coroutine frame owns them for as long as the
    // question is open.
    if (!context || !app) co_return;
    QCoro::Task<bool> asking = common::confirmSignOut(context, *app, std::move(source));
    const bool signedOut = co_await std::move(asking);
    // The app pointer is tested again because the wait gave other code time to run; context is no
    // longer needed here.
    if (signedOut && app) app->back();
}

}  // namespace

Header::Header(AppState& app, std::shared_ptr<Source> source, const Profile& profile, QWidget* parent)
    : QWidget(parent), app_(app), source_(std::move(source)), profile_(profile)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The signature wraps, so the height follows from the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without a picture avatar_ stays null, and paintEvent takes that as the sign to draw the
    // letter. Half the side as the radius makes a circle.
    if (!profile_.imageUrl.isEmpty()) avatar_ = new Cover(profile_.imageUrl, kAvatar, kAvatar, kAvatar / 2.0, this);
    for (qsizetype i = 0; i < profile_.badges.size(); ++i) badges_ << new UiBadge(profile_.badges.at(i), i == 0, this);
    // columnWidth measures this button, so it must exist before a layout first asks the header for
    // a height.
    more_ = new RoundBtn(
        QStringLiteral("more"), l10n::L().actionMore(), false, false, kMore, [this](QWidget*) { openMenu(); }, this);
}

QString Header::avatarLetter(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("?") : theme::firstCharacter(name);
}

QStringList Header::factTexts() const
{
    // Joined with a space character here; paintEvent draws the two parts separately, headerBlank
    // apart, since their colours differ.
    QStringList texts;
    for (const ProfileFact& fact : profile_.facts) texts << fact.label + u' ' + fact.value;
    return texts;
}

void Header::openMenu()
{
    QList<MenuItem> group;
    // The items capture this pointer instead of the header, so a tap on the settings does not
    // reach into the widget.
    AppState* app = &app_;
    MenuItem settingsItem;
    settingsItem.icon = QStringLiteral("settings");
    settingsItem.label = l10n::L().navSettings();
    settingsItem.onTap = [app] { app->go(Route::settings().text()); };
    group << settingsItem;
    // With a null source the menu holds just the settings item.
    if (source_ && source_->can(QStringLiteral("signOut"))) {
        // The sign-out can outlast the header: context turns null with it, and the copied
        // shared_ptr keeps the source alive for the coroutine.
        QPointer<QWidget> context(this);
        MenuItem signOut;
        signOut.icon = QStringLiteral("arrow-left");
        signOut.label = l10n::L().actionSignOut();
        signOut.danger = true;
        signOut.onTap = [context, app, source = source_] {
            async::start(headerSignOut(context, QPointer<AppState>(app), source), QStringLiteral("profile: "));
        };
        group << signOut;
    }
    MenuSpec spec;
    spec.groups << group;
    common::menuBelow(more_, std::move(spec));
}

double Header::columnLeft() const { return kAvatar + kColumnGap; }

double Header::columnWidth(int width) const
{
    // What the avatar, the two gaps and the button leave, at least 1 so that text is never
    // measured at zero or less. With a button 40 wide, a width of 800 gives 800 - 148 - 24 - 40 =
    // 588.
    return std::max(1.0, double(width) - columnLeft() - kMoreGap - more_->sizeHint().width());
}

double Header::columnHeight(int width) const
{
    const double column = columnWidth(width);
    double height = headerName(profile_.name).lineHeight();
    // Badges and facts share one line, counted once if either is there. Its height is the taller
    // of the two kinds; "A" stands in for the facts, so their text does not matter.
    if (!badges_.isEmpty() || !profile_.facts.isEmpty())
        height += kNameGap + std::max<double>(UiBadge::kHeight, headerFact(QStringLiteral("A")).lineHeight());
    if (!profile_.signature.isEmpty())
        height += kSignatureGap + headerSignature(profile_.signature).sizeFor(column).height();
    return height;
}

// Centres the column in the preferred height: a column of 80 beside the avatar of 120 starts at
// 20, and one taller than the avatar starts at the top, give or take the rounding up.
double Header::columnTop(int width) const { return std::max(0.0, (heightForWidth(width) - columnHeight(width)) / 2); }

int Header::heightForWidth(int width) const { return int(std::ceil(std::max<double>(kAvatar, columnHeight(width)))); }

QSize Header::sizeHint() const { return QSize(800, heightForWidth(800)); }

void Header::resizeEvent(QResizeEvent*)
{
    const int w = std::max(1, width());
    const double avatarTop = (height() - kAvatar) / 2.0;
    if (avatar_) avatar_->setGeometry(0, int(avatarTop), kAvatar, kAvatar);

    // The badges lead the line under the name; the facts follow them.
    double x = columnLeft();
    const double lineTop = columnTop(w) + headerName(profile_.name).lineHeight() + kNameGap;
    const double right = columnLeft() + columnWidth(w);
    for (UiBadge* badge : badges_) {
        const QSize size = badge->sizeHint();
        // A badge that would cross the column's end is hidden, not cut. x moves on regardless, so
        // the badges after it are hidden too, and paintEvent, which adds up the same widths, finds
        // no room for facts.
        badge->setVisible(x + size.width() <= right);
        badge->setGeometry(int(x), int(lineTop), size.width(), size.height());
        x += size.width() + kItemGap;
    }

    const QSize more = more_->sizeHint();
    // Centred with a bottom margin: the button sits half that margin higher.
    const double moreTop = (height() - more.height() - kMoreRaise) / 2.0;
    // At a height of 120 with a button of 40 the top is (120 - 40 - 44) / 2 = 18, which puts its
    // centre at 38, 22 above the middle.
    more_->setGeometry(w - more.width(), int(std::round(moreTop)), more.width(), more.height());
}

void Header::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF avatar(0, (height() - kAvatar) / 2.0, kAvatar, kAvatar);
    if (!avatar_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::profile::avatarFill);
        painter.drawEllipse(avatar);
        const theme::Tx letter =
            theme::tx(avatarLetter(profile_.name), headerLetterSize,
                      theme::Ts().w(700).f(theme::F::wide).c(theme::profile::avatarLetter), {1, Qt::AlignHCenter});
        const double h = letter.lineHeight();
        letter.paint(painter, QRectF(avatar.left(), avatar.center().y() - h / 2, avatar.width(), h));
    }

    const double left = columnLeft();
    // The local width hides the method of that name, hence this->width() here and below.
    const double width = columnWidth(this->width());
    double y = columnTop(this->width());
    const theme::Tx name = headerName(profile_.name);
    name.paint(painter, QRectF(left, y, width, name.lineHeight()));
    y += name.lineHeight();

    if (!badges_.isEmpty() || !profile_.facts.isEmpty()) {
        y += kNameGap;
        const double lineHeight = std::max<double>(UiBadge::kHeight, headerFact(QStringLiteral("A")).lineHeight());
        double x = left;
        for (UiBadge* badge : badges_) x += badge->sizeHint().width() + kItemGap;
        // The loop left kItemGap after the last badge; this widens it to kFactGap, from 8 to 16,
        // before the first fact.
        if (!badges_.isEmpty()) x += kFactGap - kItemGap;
        const double right = left + width;
        for (const ProfileFact& fact : profile_.facts) {
            // Keeps right - x above zero for the measuring below; the facts that find no room are
            // dropped.
            if (x >= right) break;
            const theme::Tx label =
                theme::tx(fact.label, headerFactSize, theme::Ts().w(500).c(theme::profile::factLabel));
            const theme::Tx value = headerFact(fact.value);
            const double labelWidth = std::min(label.sizeFor(right - x).width(), right - x);
            const double textTop = y + (lineHeight - label.lineHeight()) / 2;
            label.paint(painter, QRectF(x, textTop, labelWidth, label.lineHeight()));
            x += labelWidth + headerBlank;
            // The label may have used up the line, in which case it stands without its value.
            if (x >= right) break;
            const double valueWidth = std::min(value.sizeFor(right - x).width(), right - x);
            value.paint(painter, QRectF(x, textTop, valueWidth, value.lineHeight()));
            x += valueWidth + kFactGap;
        }
        y += lineHeight;
    }

    if (!profile_.signature.isEmpty()) {
        y += kSignatureGap;
        const theme::Tx signature = headerSignature(profile_.signature);
        signature.paint(painter, QRectF(left, y, width, signature.sizeFor(width).height()));
    }
}

}  // namespace profile
