/*
 * Builds the pieces of the plug-in dialogs as widgets that mix child widgets with text painted by
 * hand. Each text helper fixes one style and serves both measuring and painting, so size hints and
 * drawn text agree. Child widgets are placed when the size changes and texts when painting, so
 * both steps have to work with the same gaps and widths. InfoChip and DangerTextBtn fix their
 * whole size from the label in the constructor, while the other parts stretch with the width a
 * layout gives them.
 */
#include "pages/common/dialog_parts.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "l10n/app_localizations.h"
#include "pages/common/plugin_icon.h"
#include "pages/common/plugin_texts.h"
#include "pages/common/theme_plugin_dialog_tokens.h"
#include "plugin/plugin_manifest.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"
#include "ui/text.h"

namespace plugin_ui {

namespace plugin_dialog_look = theme::plugin_dialog;
using theme::Ts;

namespace {

theme::Tx nameText(const QString& name)
{
    return theme::tx(name, 18, Ts().w(700).f(theme::F::semi).c(plugin_dialog_look::title));
}

theme::Tx subtitleText(const QString& text) { return theme::tx(text, 13, Ts().w(500).c(plugin_dialog_look::subtitle)); }

theme::Tx chipText(const QString& text) { return theme::tx(text, 12, Ts().w(600).c(plugin_dialog_look::chipLabel)); }

theme::Tx permTitle(const QString& text) { return theme::tx(text, 14, Ts().w(600).c(plugin_dialog_look::permTitle)); }

theme::Tx permDetail(const QString& text)
{
    // No line limit is set, so a long detail wraps. That is why the height of a PermRow depends on
    // its width.
    return theme::tx(text, 12, Ts().w(500).c(plugin_dialog_look::permDetail).h(1.45), theme::TxOptions(std::nullopt));
}

theme::Tx dangerText(const QString& text) { return theme::tx(text, 14, Ts().w(600).c(plugin_dialog_look::danger)); }

theme::Tx sectionText(const QString& text)
{
    return theme::tx(text, 13, Ts().w(700).c(plugin_dialog_look::sectionLabel));
}

// The width of one unbroken line: 100000 stands for no limit. Rounding up, 73.2 to 74 for example,
// keeps a box of this width from cutting the text.
double naturalWidth(const theme::Tx& text) { return std::ceil(text.sizeFor(100000).width()); }

constexpr double kHeaderLineGap = 4;

}  // namespace

// ---- PluginDialogHeader ------------------------------------------------------

PluginDialogHeader::PluginDialogHeader(const plugin::PluginManifest& manifest, const QString& folder,
                                       std::function<void()> close, QList<QWidget*> badges, QWidget* parent)
    : QWidget(parent),
      name_(pluginTr(folder, manifest.info.name)),
      subtitle_(manifest.author.isEmpty() ? manifest.info.id : manifest.author),
      icon_(new PluginIcon({.id = manifest.info.id,
                            .name = manifest.info.name,
                            .iconPath = pluginIconPath(manifest, folder),
                            .size = kIcon},
                           this)),
      close_(new IconBtn(QStringLiteral("close"), BtnSize::s, this))
{
    close_->setTooltip(AppLocalizations::of(this).actionClose());
    close_->setOnTap(std::move(close));
    const QString version = versionLabel(manifest.info.version);
    if (!version.isEmpty()) badges_ << new UiBadge(version, false, this);
    for (QWidget* badge : badges) {
        // The header takes ownership of the caller's badge, which must not be null. setParent also
        // hides a widget, hence the show() calls once the list is complete.
        badge->setParent(this);
        badges_ << badge;
    }
    for (QWidget* badge : badges_) badge->show();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The vertical policy is Fixed, so the height of 48 holds in a layout, while 480 is only the
// preferred width.
QSize PluginDialogHeader::sizeHint() const { return {480, kIcon}; }

void PluginDialogHeader::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Places the icon at the left and the close button at the right, then fits the name and the badges
// between them. With a width of 480 and a button 32 wide, left is 48 + 14 = 62 and right is 480 -
// 32 - 14 = 434; badges that take 68 with their gaps leave the name at most 434 - 62 - 68 = 304.
// Without enough room the name shrinks down to 1 and the badges keep their size.
void PluginDialogHeader::layoutChildren()
{
    icon_->move(0, (height() - kIcon) / 2);
    const QSize button = close_->sizeHint();
    close_->setGeometry(width() - button.width(), (height() - button.height()) / 2, button.width(), button.height());
    const double left = kIcon + kGap;
    const double right = width() - button.width() - kGap;
    double badgesWidth = 0;
    for (QWidget* badge : badges_) badgesWidth += kBadgeGap + badge->sizeHint().width();
    const theme::Tx name = nameText(name_);
    const double lineHeight = name.lineHeight();
    const double sub = subtitleText(subtitle_).lineHeight();
    // The name, the gap and the subtitle are centred as one block, and this is the top of that
    // block.
    const double top = (height() - lineHeight - kHeaderLineGap - sub) / 2;
    // The name gives way before the badges.
    const double nameWidth = std::max(1.0, std::min(naturalWidth(name), right - left - badgesWidth));
    // Kept for paintEvent, which draws the name here and hangs the subtitle below it.
    nameRect_ = QRectF(left, top, nameWidth, lineHeight);
    // The badges follow the end of the name rather than the right edge, so they stay close to a
    // short name.
    double x = nameRect_.right();
    for (QWidget* badge : badges_) {
        const QSize size = badge->sizeHint();
        x += kBadgeGap;
        badge->setGeometry(int(x), int(nameRect_.center().y() - size.height() / 2.0), size.width(), size.height());
        x += size.width();
    }
    // The name is painted by the header itself, so moving the children alone would not redraw it
    // at its new place.
    update();
}

void PluginDialogHeader::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    nameText(name_).paint(painter, nameRect_);
    // The subtitle shares its line with no badge, so unlike the name it may run up to the gap
    // before the close button.
    const double right = close_->geometry().left() - kGap;
    const theme::Tx sub = subtitleText(subtitle_);
    sub.paint(painter, QRectF(nameRect_.left(), nameRect_.bottom() + kHeaderLineGap,
                              std::max(1.0, right - nameRect_.left()), sub.lineHeight()));
}

// ---- InfoChip ----------------------------------------------------------------

namespace {
constexpr double kChipInset = 10;
constexpr double kChipIcon = 14;
constexpr double kChipGap = 6;
}  // namespace

InfoChip::InfoChip(QString label, std::optional<QString> icon, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label and the icon have no setters, so measuring once is enough.
    setFixedSize(sizeHint());
}

QSize InfoChip::sizeHint() const
{
    // Without an icon its gap goes too: a label 60 wide gives 2 * 10 + 60 = 80, and with an icon 2
    // * 10 + 14 + 6 + 60 = 100.
    const double icon = icon_ ? kChipIcon + kChipGap : 0;
    return {int(std::ceil(2 * kChipInset + icon + naturalWidth(chipText(label_)))), kHeight};
}

void InfoChip::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    theme::squircle(plugin_dialog_look::chipRadius).fill(plugin_dialog_look::chipFill).paint(painter, box);
    double x = kChipInset;
    if (icon_) {
        Ico(*icon_, kChipIcon, plugin_dialog_look::chipLabel).paint(painter, QPointF(x, (height() - kChipIcon) / 2));
        x += kChipIcon + kChipGap;
    }
    // Only the top edge moves, by half the spare height, to centre the line: in a chip 28 high a
    // line of 16 starts at 6.
    chipText(label_).paint(painter, QRectF(x, 0, std::max(1.0, width() - x - kChipInset), height())
                                        .adjusted(0, (height() - chipText(label_).lineHeight()) / 2, 0, 0));
}

// ---- PermRow -----------------------------------------------------------------

namespace {
constexpr double kPermGap = 14;
constexpr double kPermIcon = 18;
constexpr double kPermLineGap = 3;
constexpr double kTrailingGap = 16;
constexpr double kPermBadgeGap = 8;
}  // namespace

PermRow::PermRow(Spec spec, QWidget* trailing, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), trailing_(trailing)
{
    if (spec_.badge) badge_ = new UiBadge(*spec_.badge, false, this);
    if (trailing_) {
        // The row takes ownership of the trailing widget. setParent hides it, so it has to be
        // shown again.
        trailing_->setParent(this);
        trailing_->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes a layout ask heightForWidth, without which a wrapped detail would not get the height
    // it needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double PermRow::textLeft() const { return kDisc + kPermGap; }

// The width that the title and the detail share, after the disc and the trailing widget with its
// gap. A row 480 wide with a trailing widget of 44 leaves 480 - 50 - (44 + 16) = 370. The floor of
// 1 keeps a very narrow row from asking for a negative width.
double PermRow::textWidth(int width) const
{
    const double trailing = trailing_ ? trailing_->sizeHint().width() + kTrailingGap : 0;
    return std::max(1.0, width - textLeft() - trailing);
}

// The text sets the height, but the row is never lower than its disc. A title line of 20 without a
// detail gives 36; with a detail 35 high it gives 20 + 3 + 35 = 58. An empty detail drops its gap
// as well.
int PermRow::heightForWidth(int width) const
{
    const double title = permTitle(spec_.title).lineHeight();
    const double detail =
        spec_.detail.isEmpty() ? 0 : kPermLineGap + permDetail(spec_.detail).sizeFor(textWidth(width)).height();
    return int(std::ceil(std::max<double>(kDisc, title + detail)));
}

QSize PermRow::sizeHint() const { return {480, heightForWidth(480)}; }

void PermRow::resizeEvent(QResizeEvent*)
{
    const double title = permTitle(spec_.title).lineHeight();
    if (badge_) {
        const QSize size = badge_->sizeHint();
        const double x =
            textLeft() + std::min(naturalWidth(permTitle(spec_.title)), textWidth(width())) + kPermBadgeGap;
        // Centred on the title line, not on the row, so a longer detail does not move the badge.
        badge_->setGeometry(int(x), int((title - size.height()) / 2), size.width(), size.height());
    }
    if (trailing_) {
        const QSize size = trailing_->sizeHint();
        // Centred on the whole row, so it moves down as the detail grows.
        trailing_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }
}

void PermRow::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc keeps to the top, beside the title, when the detail makes the row taller.
    const QRectF disc(0, 0, kDisc, kDisc);
    theme::squircle(kDisc / 2).fill(plugin_dialog_look::permDisc).paint(painter, disc);
    Ico(spec_.icon, kPermIcon, spec_.iconColor.value_or(plugin_dialog_look::permIcon)).paintCentered(painter, disc);
    const double width = textWidth(this->width());
    const theme::Tx title = permTitle(spec_.title);
    const double badge = badge_ ? badge_->width() + kPermBadgeGap : 0;
    title.paint(painter, QRectF(textLeft(), 0, std::max(1.0, width - badge), title.lineHeight()));
    if (!spec_.detail.isEmpty()) {
        const double top = title.lineHeight() + kPermLineGap;
        // heightForWidth measured the detail with the same textWidth, so a row of that height has
        // room for all its wrapped lines.
        permDetail(spec_.detail).paint(painter, QRectF(textLeft(), top, width, std::max(1.0, height() - top)));
    }
}

// ---- FieldShell --------------------------------------------------------------

FieldShell::FieldShell(QWidget* focusTarget, QWidget* row, int height, QWidget* parent)
    : QWidget(parent), focusTarget_(focusTarget), row_(row), height_(height), fill_(this, plugin_dialog_look::fieldFill)
{
    row_->setParent(this);
    row_->show();
    // The focus changes on the target and not on the shell, so the shell has to watch the target's
    // events. The target may be null, or be destroyed later, which the QPointer notices; the fill
    // then stays as it is and a click focuses nothing.
    if (focusTarget_) focusTarget_->installEventFilter(this);
    setFixedHeight(height_);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FieldShell::sizeHint() const { return {320, height_}; }

// Fades the fill when the target gains or loses the focus. It returns false for every event, so
// the target still handles its own focus change.
bool FieldShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == focusTarget_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        fill_.animateTo(
            event->type() == QEvent::FocusIn ? plugin_dialog_look::fieldFocusFill : plugin_dialog_look::fieldFill,
            plugin_dialog_look::fieldMs);
    return false;
}

void FieldShell::mousePressEvent(QMouseEvent* event)
{
    // Accepted even without a target, so that the press does not travel on to the parent.
    event->accept();
    if (focusTarget_) focusTarget_->setFocus(Qt::MouseFocusReason);
}

void FieldShell::resizeEvent(QResizeEvent*)
{
    // The row is inset at the sides only: a shell 320 wide gives it 320 - 2 * 14 = 292. Below 29
    // it keeps a width of 1.
    row_->setGeometry(kInset, 0, std::max(1, width() - 2 * kInset), height());
}

void FieldShell::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(plugin_dialog_look::fieldRadius).fill(fill_.value()).paint(painter, QRectF(rect()));
}

// ---- DangerTextBtn -----------------------------------------------------------

namespace {
constexpr double kDangerIcon = 18;
constexpr double kDangerGap = 8;
}  // namespace

DangerTextBtn::DangerTextBtn(QString label, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      fill_(this, {.rest = plugin_dialog_look::dangerRest, .hover = plugin_dialog_look::dangerHover},
            plugin_dialog_look::dangerMs),
      scale_(this, 0.95)
{
    setOnTap(std::move(onTap));
    setAccessibleName(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize DangerTextBtn::sizeHint() const
{
    // A label 80 wide gives 2 * 14 + 18 + 8 + 80 = 134. paintContent adds up the same parts to
    // place the icon and the label.
    return {int(std::ceil(2 * kInset + kDangerIcon + kDangerGap + naturalWidth(dangerText(label_)))), kHeight};
}

// Hovering drives the fill and pressing drives the scale, so the two animations run independently
// of each other.
void DangerTextBtn::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    scale_.update(pressed(), false);
    update();
}

void DangerTextBtn::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    // Has to come before the drawing, so that the fill, the icon and the label shrink together.
    scale_.apply(painter, rect);
    theme::squircle(plugin_dialog_look::dangerRadius).fill(fill_.value()).paint(painter, rect);
    Ico(QStringLiteral("trash"), kDangerIcon, plugin_dialog_look::danger)
        .paint(painter, QPointF(rect.left() + kInset, rect.center().y() - kDangerIcon / 2));
    const theme::Tx text = dangerText(label_);
    const double x = rect.left() + kInset + kDangerIcon + kDangerGap;
    // The box runs to the right edge, inset included, which leaves the label some slack.
    text.paint(painter, QRectF(x, rect.center().y() - text.lineHeight() / 2, std::max(1.0, rect.right() - x),
                               text.lineHeight()));
}

// ---- sectionLabel ------------------------------------------------------------

SectionLabel::SectionLabel(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One line high at any width; the layout decides the width.
    setFixedHeight(sizeHint().height());
}

QSize SectionLabel::sizeHint() const
{
    return {int(naturalWidth(sectionText(text_))), int(std::ceil(sectionText(text_).lineHeight()))};
}

void SectionLabel::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    sectionText(text_).paint(painter, QRectF(rect()));
}

// The parent owns the label; with a null parent it belongs to the caller until it is put into
// another widget.
SectionLabel* sectionLabel(const QString& text, QWidget* parent) { return new SectionLabel(text, parent); }

}  // namespace plugin_ui
