/*
 * Builds and paints the dialog's two steps out of small widgets that measure their text with the
 * same helpers that draw it, so the heights reported to the layouts match what appears. Each step
 * copies its model once, reports taps through that model's callbacks and changes afterwards only
 * through follow(), which the constructors also call last to set the first state. LinkStep leaves
 * its arrangement to a column layout. ReviewStep places its header, scrolling body and button row
 * by hand in layoutParts(), so only the body scrolls; heightForWidth() adds up the same pieces,
 * and the two must be changed together.
 */
#include "pages/plugin_install/install_steps.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

#include "l10n/app_localizations.h"
#include "pages/common/dialog_parts.h"
#include "pages/common/plugin_texts.h"
#include "pages/common/theme_plugin_dialog_tokens.h"
#include "pages/plugin_install/theme_install_tokens.h"
#include "pages/plugin_settings/setting_views.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/input_box.h"
#include "ui/no_bars.h"
#include "ui/spinner.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"

namespace plugin_install {

namespace plugin_install_look = theme::plugin_install;
using theme::Ts;

namespace {

// The inset is the outer margin of both steps. In the review step, kInset and kButtonsTop are used
// both as layout margins and in the height sums of heightForWidth() and layoutParts(), so a gap
// replaced by a literal in one place would shift or cut the button row.
constexpr int kInset = 32;
constexpr int kBodyTop = 20;
constexpr int kButtonsTop = 16;
constexpr int kButtonGap = 8;
constexpr int kSectionGap = 28;
constexpr int kSectionLabelGap = 14;
constexpr int kPermGap = 18;

// Compared as an exact, case-sensitive entry of the package's exports to decide whether the
// sign-in row appears.
const QString kSignIn = QStringLiteral("signIn");

// Rounded up to whole pixels, since widget geometry is integral and a truncated height would cut
// the button's lower edge.
int buttonHeight() { return int(std::ceil(buttons::dims(BtnSize::l).height)); }

// The button is returned without a parent; the layout it is added to gives it one. The expanding
// width lets the equal stretch in buttonPair() split the row, while the height stays fixed.
Btn* largeButton(const QString& label, BtnKind kind)
{
    auto* button = new Btn(label, BtnSize::l, kind);
    button->setExpand(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Two equal large buttons side by side.
QWidget* buttonPair(Btn* left, Btn* right, QMargins margins)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(margins);
    layout->setSpacing(kButtonGap);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

// Gives the full height a widget's layout needs at a width, margins included. Layouts holding
// wrapped text must be asked for that width, because their plain size hint ignores it; others fall
// back to the hint. A null widget or one without a layout counts as 0.
int layoutHeight(const QWidget* widget, int width)
{
    const QLayout* layout = widget ? widget->layout() : nullptr;
    if (!layout) return 0;
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

}  // namespace

// ---- Para --------------------------------------------------------------------

Para::Para(theme::Tx text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the height-for-width flag takes effect only once the changed
    // copy is set back.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Para::setText(theme::Tx text)
{
    text_ = std::move(text);
    // The new text may wrap to another number of lines, so the parent layout has to ask for the
    // height again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

QColor Para::color() const { return text_.style().color; }

// Rounding up keeps the last line whole: a text 33.6 px high asks for 34. The width is held at 1
// or more, as a layout may ask with 0 or less.
int Para::heightForWidth(int width) const { return int(std::ceil(text_.sizeFor(std::max(1, width)).height())); }

void Para::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    text_.paint(painter, QRectF(rect()));
}

// ---- TextLink ----------------------------------------------------------------

TextLink::TextLink(QString text, std::optional<QString> icon, double size, QWidget* parent)
    : Tap(parent), text_(std::move(text)), icon_(std::move(icon)), size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures at a width far beyond any real text so that nothing wraps. An icon adds its own size
// plus a 6 px gap, 19 px for size 13, and the final 8 px leave 4 on each side because
// paintContent() centres the content. Size and weight must stay the same as in paintContent(), or
// the text would not fit its widget.
QSize TextLink::sizeHint() const
{
    const theme::Tx label = theme::tx(text_, size_, Ts().w(500));
    const QSizeF text = label.sizeFor(100000);
    const double icon = icon_ ? size_ + 6 : 0;
    return {int(std::ceil(text.width() + icon)) + 8, int(std::ceil(text.height())) + 8};
}

void TextLink::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool)
{
    // A disabled link keeps the resting colour even under the pointer.
    const QColor color = hovered && isEnabled() ? plugin_install_look::linkHover : plugin_install_look::link;
    const theme::Tx label = theme::tx(text_, size_, Ts().w(500).c(color));
    const QSizeF text = label.sizeFor(100000);
    const double icon = icon_ ? size_ + 6 : 0;
    double x = rect.center().x() - (text.width() + icon) / 2;
    if (icon_) {
        // The pixmap is made for the device's pixel ratio and then drawn whole into a rectangle in
        // logical pixels, which keeps the icon sharp on dense screens without changing its size.
        const QPixmap pixmap = icons::pixmap(*icon_, size_, color, painter.device()->devicePixelRatioF());
        painter.drawPixmap(QRectF(x, rect.center().y() - size_ / 2, size_, size_), pixmap, pixmap.rect());
        x += icon;
    }
    // The extra pixel of width gives the text room for rounding, so a line that was measured to
    // fit is not laid out as too wide.
    label.paint(painter, QRectF(x, rect.center().y() - text.height() / 2, text.width() + 1, text.height()));
}

// ---- StepDisc ----------------------------------------------------------------

StepDisc::StepDisc(bool busy, QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    // Whether there is a spinner is settled here for the disc's whole life; LinkStep::follow()
    // swaps the disc to change it. The spinner is a child and is deleted with the disc.
    if (busy) spinner_ = new Spinner(24, Spinner::kDelayMs, this);
}

void StepDisc::resizeEvent(QResizeEvent*)
{
    // Centres the 24 px spinner: in a 64 px disc it starts at (64 - 24) / 2 = 20. The constructor
    // sets the size before the spinner exists, so its place comes from the resize event Qt
    // delivers when the disc is first shown.
    if (spinner_) spinner_->setGeometry((width() - 24) / 2, (height() - 24) / 2, 24, 24);
}

void StepDisc::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plugin_install_look::disc);
    painter.drawEllipse(QRectF(rect()));
    // The spinner is a child widget that paints itself above the circle, so the icon is left out
    // beneath it.
    if (spinner_) return;
    const QPixmap pixmap =
        icons::pixmap(QStringLiteral("link"), 24, plugin_install_look::discIcon, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRectF((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24), pixmap, pixmap.rect());
}

// ---- SourceRow ---------------------------------------------------------------

SourceRow::SourceRow(bool fromLink, QString label, QString line, QWidget* parent)
    : QWidget(parent), fromLink_(fromLink), label_(std::move(label)), line_(std::move(line))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SourceRow::paintEvent(QPaintEvent*)
{
    if (width() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plugin_install_look::sourceFill);
    // A corner radius of half the height turns the ends into half circles.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    constexpr double side = 16;
    constexpr double icon = 16;
    const QPixmap pixmap = icons::pixmap(fromLink_ ? QStringLiteral("link") : QStringLiteral("folder"), icon,
                                         plugin_install_look::sourceIcon, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRectF(side, (height() - icon) / 2, icon, icon), pixmap, pixmap.rect());
    // Marks where the label must end. In a row 496 px wide it starts at 480; a source line
    // measured at 100 px takes 101 and a 12 px gap, leaving 367. The label starts at 16 + 16 + 10
    // = 42 and so gets 325 px.
    double right = width() - side;
    if (!line_.isEmpty()) {
        const theme::Tx line = theme::tx(line_, 12, Ts().w(500).c(plugin_install_look::sourceLine));
        // A long source line is held to half the row so that the label keeps some room: at 496 px
        // it takes at most 248.
        const double w = std::min(line.sizeFor(100000).width() + 1, width() * 0.5);
        const double h = line.lineHeight();
        line.paint(painter, QRectF(right - w, (height() - h) / 2, w, h));
        right -= w + 12;
    }
    const double left = side + icon + 10;
    const theme::Tx label = theme::tx(label_, 13, Ts().w(500).c(plugin_install_look::sourceLabel));
    const double h = label.lineHeight();
    label.paint(painter, QRectF(left, (height() - h) / 2, std::max(1.0, right - left), h));
}

// ---- BlockedLine -------------------------------------------------------------

namespace {

constexpr double kBlockedIcon = 16;
constexpr double kBlockedGap = 8;

// Shared by measuring and painting; styling the text in just one of them would make the reserved
// height wrong.
theme::Tx blockedText(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_install_look::blocked), {2});
}

}  // namespace

BlockedLine::BlockedLine(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BlockedLine::heightForWidth(int width) const
{
    // The icon and its gap take 24 px from the width before the text wraps, so 480 px leaves 456
    // for the text. The result is never lower than the icon, even for an empty text.
    const double textWidth = std::max(1.0, width - kBlockedIcon - kBlockedGap);
    return int(std::ceil(std::max(kBlockedIcon, blockedText(text_).sizeFor(textWidth).height())));
}

void BlockedLine::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Tx text = blockedText(text_);
    const double top = std::max(0.0, (text.lineHeight() - kBlockedIcon) / 2);
    const QPixmap pixmap = icons::pixmap(QStringLiteral("warning"), kBlockedIcon, plugin_install_look::blocked,
                                         painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRectF(0, top, kBlockedIcon, kBlockedIcon), pixmap, pixmap.rect());
    text.paint(painter,
               QRectF(kBlockedIcon + kBlockedGap, 0, std::max(1.0, width() - kBlockedIcon - kBlockedGap), height()));
}

// ---- LinkStep ----------------------------------------------------------------

LinkStep::LinkStep(LinkStepModel model, QWidget* parent) : QWidget(parent), model_(std::move(model))
{
    const AppLocalizations& l = AppLocalizations::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);

    disc_ = new StepDisc(model_.busy);
    column->addWidget(disc_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(
        new Para(theme::tx(l.pluginInstallTitle(), 20, Ts().w(700).f(theme::F::semi).c(plugin_install_look::title),
                           {1, Qt::AlignHCenter})));
    column->addSpacing(8);
    // The prompt's own line break: painted text breaks only at a line separator.
    QString prompt = l.pluginInstallPrompt();
    prompt.replace(QLatin1Char('\n'), QChar::LineSeparator);
    column->addWidget(new Para(
        theme::tx(prompt, 14, Ts().w(500).c(plugin_install_look::prompt).h(1.4), {std::nullopt, Qt::AlignHCenter})));
    column->addSpacing(24);

    auto* fieldRow = new QWidget;
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(8);
    InputBox::Options options;
    options.placeholder = l.pluginInstallPlaceholder();
    options.fontSize = 15;
    options.fontWeight = 500;
    options.autofocus = model_.focus;
    // The callbacks are looked up in the model when the event arrives, and one that was not set is
    // skipped.
    options.onChanged = [this](const QString& text) {
        if (model_.onText) model_.onText(text);
    };
    // Enter gets here whatever the state of the Next button, so whoever receives onFetch must
    // itself cope with an empty text or a fetch that is already running.
    options.onSubmitted = [this](const QString&) {
        if (model_.onFetch) model_.onFetch();
    };
    input_ = new InputBox(options);
    QLineEdit* editor = input_->editor();
    editor->setText(model_.text);
    editor->setAccessibleName(l.pluginInstallTitle());
    // Keeps input methods from completing words or capitalising letters, either of which would
    // alter a typed link.
    editor->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhUrlCharactersOnly);
    fieldLayout->addWidget(input_, 1);
    clear_ = new Tap;
    clear_->setFixedSize(16, 16);
    clear_->setTooltip(l.actionClear());
    clear_->setBuilder([](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        const QPixmap pixmap = icons::pixmap(QStringLiteral("close"), 16,
                                             hovered ? plugin_install_look::clearHover : plugin_install_look::clear,
                                             painter.device()->devicePixelRatioF());
        painter.drawPixmap(rect, pixmap, pixmap.rect());
    });
    // The tap only reports. Neither it nor follow() empties the editor, so the receiver has to do
    // that, for instance through field().
    clear_->setOnTap([this] {
        if (model_.onClear) model_.onClear();
    });
    fieldLayout->addWidget(clear_, 0, Qt::AlignVCenter);
    column->addWidget(new plugin_ui::FieldShell(editor, fieldRow, 48));
    column->addSpacing(10);
    // Starts empty; the follow() call at the end of the constructor fills in the hint or the
    // error.
    hint_ = new Para(theme::tx(QString(), 12, Ts().w(500).c(plugin_install_look::hint), {std::nullopt}));
    column->addWidget(hint_);
    column->addSpacing(24);

    cancel_ = largeButton(l.actionCancel(), BtnKind::secondary);
    cancel_->setOnTap([this] {
        if (model_.onCancel) model_.onCancel();
    });
    next_ = largeButton(l.pluginNextStep(), BtnKind::primary);
    next_->setOnTap([this] {
        if (model_.onFetch) model_.onFetch();
    });
    column->addWidget(buttonPair(cancel_, next_, {}));
    column->addSpacing(16);
    local_ = new TextLink(l.pluginInstallFromLocal(), std::nullopt, 13);
    // The link is never disabled while a fetch runs, only its cursor changes, so the busy check
    // here is what stops a tap. It reads busy_, which follow() keeps current, and not model_.busy,
    // which holds the starting value.
    local_->setOnTap([this] {
        if (!busy_ && model_.onPickFolder) model_.onPickFolder();
    });
    column->addWidget(local_, 0, Qt::AlignHCenter);

    // Must stay last, since follow() uses the disc, clear control, hint, Next button and folder
    // link without null checks. The disc was already made for the same busy flag, so this first
    // call does not replace it.
    follow(model_.text, model_.busy, model_.error);
}

QLineEdit* LinkStep::field() const { return input_->editor(); }

// Brings the controls in line with the given state but does not write the text into the editor; it
// only asks whether anything is left after trimming. Three spaces therefore hide the clear control
// and disable Next, just as an empty field does. The error and the support hint share one line, so
// passing no error brings the hint back.
void LinkStep::follow(const QString& text, bool busy, const std::optional<QString>& error)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    busy_ = busy;
    const bool empty = text.trimmed().isEmpty();
    clear_->setVisible(!empty);
    next_->setLabel(busy ? l.pluginReading() : l.pluginNextStep());
    next_->setEnabled(!empty && !busy);
    local_->setCursorShape(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (error)
        hint_->setText(theme::tx(*error, 12, Ts().w(500).c(plugin_install_look::error), {std::nullopt}));
    else
        hint_->setText(
            theme::tx(l.pluginInstallSupportHint(), 12, Ts().w(500).c(plugin_install_look::hint), {std::nullopt}));
    // The disc is replaced only when the busy state really changes. Calls made for each typed
    // character would otherwise build a new disc every time and restart a running spinner.
    if ((disc_->spinner() != nullptr) != busy) {
        auto* disc = new StepDisc(busy);
        // The layout hands back the old disc's item, which is ours to delete.
        delete layout()->replaceWidget(disc_, disc);
        // replaceWidget() takes the old disc out of the layout but leaves it a child of this step,
        // where it would remain on screen. It has to be deleted after the swap, because the layout
        // looks it up by its pointer.
        delete disc_;
        disc_ = disc;
        disc_->show();
    }
}

int LinkStep::heightForWidth(int width) const { return layoutHeight(this, width); }

// ---- ReviewStep --------------------------------------------------------------

ReviewStep::ReviewStep(ReviewStepModel model, QWidget* parent) : QWidget(parent), model_(std::move(model))
{
    const AppLocalizations& l = AppLocalizations::of(this);
    // Body and buttons come first because follow() sets the Install button and, through
    // rebuildHeader(), lays out all three parts.
    buildBody(l);

    // A dialog opened with a link has no link step to return to, so its left button closes it;
    // otherwise the button goes back. These callbacks are handed over as they are, without the
    // check for unset ones that the link step makes.
    left_ = largeButton(model_.openedWithLink ? l.actionCancel() : l.actionBack(), BtnKind::secondary);
    left_->setOnTap(model_.openedWithLink ? model_.onClose : model_.onBack);
    install_ = largeButton(l.actionInstall(), BtnKind::primary);
    install_->setOnTap(model_.onInstall);
    // The row carries its own margins: the gap above the buttons, the sides and the bottom inset.
    // Its height is thus kButtonsTop + buttonHeight() + kInset, the sum layoutParts() gives it.
    buttons_ = buttonPair(left_, install_, {kInset, kButtonsTop, kInset, kInset});
    buttons_->setParent(this);
    follow(std::nullopt, false);
}

QList<plugin_ui::PermRow*> ReviewStep::permRows() const
{
    // Searches the body's children, so the rows added on a condition, for sign-in and programs,
    // are found without being stored. The network and storage rows are there for every package.
    return bodyContent_ ? bodyContent_->findChildren<plugin_ui::PermRow*>() : QList<plugin_ui::PermRow*>();
}

void ReviewStep::buildBody(const AppLocalizations& l)
{
    const plugin::PluginPackage& package = model_.package;
    const plugin::PluginManifest& manifest = package.manifest;
    scroll_ = new QScrollArea(this);
    // The body takes the viewport's width, so its paragraphs wrap to the dialog instead of
    // scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    theme::NoBars::apply(scroll_);
    scroll_->viewport()->setAutoFillBackground(false);
    bodyContent_ = new QWidget;
    bodyContent_->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(bodyContent_);
    // There is no bottom margin because the button row below brings its own gap.
    body->setContentsMargins(kInset, kBodyTop, kInset, 0);
    body->setSpacing(0);

    // A package with an origin gets the link icon, one without it the folder icon.
    source_ = new SourceRow(!package.origin.isEmpty(), package.label, model_.sourceLine);
    body->addWidget(source_);
    if (!manifest.description.isEmpty()) {
        body->addSpacing(16);
        body->addWidget(new Para(theme::tx(plugin_ui::pluginTr(package.root, manifest.description), 13,
                                           Ts().w(500).c(plugin_install_look::description).h(1.45), {std::nullopt})));
    }
    // The reason is shown here, and follow() asks blocked() again to keep Install disabled; the
    // rest of the review is still built for a blocked package.
    if (const std::optional<QString> blocked = package.blocked()) {
        body->addSpacing(16);
        blocked_ = new BlockedLine(*blocked);
        body->addWidget(blocked_);
    }

    body->addSpacing(kSectionGap);
    body->addWidget(plugin_ui::sectionLabel(l.pluginPermissionsNeeded()));
    body->addSpacing(kSectionLabelGap);
    // Three cases, tested in order: no hosts, a list containing the star, and named hosts. The
    // star is matched as a whole entry and wins over its neighbours, so a list with the star and
    // one host reads as any website. That case alone gets the caution colour.
    plugin_ui::PermRow::Spec network{.icon = QStringLiteral("globe"), .title = QString(), .detail = QString()};
    if (manifest.network.isEmpty()) {
        network.title = l.pluginPermNoNetwork();
        network.detail = l.pluginPermNoNetworkDetail();
    } else if (manifest.network.contains(QStringLiteral("*"))) {
        network.title = l.pluginPermAnyWebsite();
        network.detail = l.pluginPermAnyWebsiteDetail();
        network.iconColor = plugin_install_look::caution;
    } else {
        network.title = l.pluginPermNetwork();
        network.detail = plugin_ui::hostsText(manifest, l);
    }
    network_ = new plugin_ui::PermRow(network);
    body->addWidget(network_);
    if (package.exports.contains(kSignIn)) {
        body->addSpacing(kPermGap);
        body->addWidget(new plugin_ui::PermRow({.icon = QStringLiteral("sign-in"),
                                                .title = l.pluginSignInAccount(),
                                                .detail = l.pluginPermSignInDetail()}));
    }
    if (!manifest.programs.isEmpty()) {
        const QString programs = plugin_ui::programsText(manifest.programs, l);
        // The detail tells what becomes of the permission: kept, withdrawn, or, for any other
        // value, the general explanation. A new enum value would silently get that general text.
        const QString detail = model_.programs == ProgramsOnInstall::kept ? l.pluginPermProcessAllowedDetail(programs)
                               : model_.programs == ProgramsOnInstall::withdrawn
                                   ? l.pluginPermProcessWithdrawnDetail(programs)
                                   : l.pluginPermProcessDetail(programs);
        body->addSpacing(kPermGap);
        body->addWidget(new plugin_ui::PermRow({.icon = QStringLiteral("terminal"),
                                                .title = l.pluginPermProcess(),
                                                .detail = detail,
                                                .badge = l.pluginPermProcessBadge(),
                                                .iconColor = plugin_install_look::caution}));
    }
    body->addSpacing(kPermGap);
    body->addWidget(new plugin_ui::PermRow(
        {.icon = QStringLiteral("database"), .title = l.pluginPermStorage(), .detail = l.pluginPermStorageDetail()}));

    body->addSpacing(kSectionGap);
    body->addWidget(plugin_ui::sectionLabel(l.pluginCapabilitiesProvided()));
    body->addSpacing(kSectionLabelGap);
    const QStringList labels = plugin_ui::capabilityLabels(package.exports, l);
    const QStringList titles = plugin_ui::navTitles(manifest, package.root);
    // Capability labels come first, then navigation titles, which carry the sidebar icon.
    // capabilities_ repeats the chips in that order: two labels and one title give three entries.
    // With neither, both the screen and the list hold the single "none" text.
    if (!labels.isEmpty() || !titles.isEmpty()) {
        QList<QWidget*> chips;
        for (const QString& label : labels) chips << new plugin_ui::InfoChip(label);
        for (const QString& title : titles) chips << new plugin_ui::InfoChip(title, QStringLiteral("sidebar"));
        body->addWidget(new plugin_settings::ChipFlow(chips));
        capabilities_ = labels + titles;
    } else {
        body->addWidget(new Para(theme::tx(l.stateNone(), 13, Ts().w(500).c(plugin_install_look::note))));
        capabilities_ = {l.stateNone()};
    }
    if (!titles.isEmpty()) {
        body->addSpacing(10);
        body->addWidget(
            new Para(theme::tx(l.pluginNavIconHint(), 12, Ts().w(500).c(plugin_install_look::note), {std::nullopt})));
    }
    body->addSpacing(kSectionGap);
    body->addWidget(
        new Para(theme::tx(l.pluginTrustHint(), 12, Ts().w(500).c(plugin_install_look::note), {std::nullopt})));
    // Takes up spare height when the viewport is taller than the content, so the rows stay
    // together at the top.
    body->addStretch(1);
    scroll_->setWidget(bodyContent_);
    // QScrollArea::setWidget() turns background filling on for its widget, so it has to be
    // switched off again after that call; the earlier setting alone would be lost.
    bodyContent_->setAutoFillBackground(false);
}

// A running install decides the label before the installed version does: with a version installed
// the button reads Update, and once installing starts it reads Installing and is disabled. Being
// installed already does not disable it, while a blocked package does in every state.
void ReviewStep::follow(const std::optional<QString>& installed, bool installing)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    rebuildHeader(installed);
    install_->setLabel(installing ? l.pluginInstalling() : installed ? l.actionUpdate() : l.actionInstall());
    install_->setEnabled(!model_.package.blocked() && !installing);
}

void ReviewStep::rebuildHeader(const std::optional<QString>& installed)
{
    // Without a header there is always something to build, which covers the constructor's call.
    // After that, a call with the version string already shown keeps the header.
    if (header_ && shownInstalled_ == installed) return;
    shownInstalled_ = installed;
    // Deleted at once, so a pointer taken earlier from header() is no longer valid after a
    // rebuild.
    delete header_;
    QList<QWidget*> badges;
    badge_.clear();
    if (installed) {
        badge_ = AppLocalizations::of(this).pluginInstalledVersion(plugin_ui::versionLabel(*installed)).trimmed();
        badges << new UiBadge(badge_);
    }
    header_ =
        new plugin_ui::PluginDialogHeader(model_.package.manifest, model_.package.root, model_.onClose, badges, this);
    // A child created under a parent that is already visible stays hidden until shown, and no
    // resize event follows to place it, hence show() and an explicit layoutParts().
    header_->show();
    layoutParts();
}

int ReviewStep::bodyHeight(int width) const { return layoutHeight(bodyContent_, width); }

int ReviewStep::heightForWidth(int width) const
{
    // Top inset, header, body, then the button row with its gap and bottom inset. The body is
    // measured at the full width because its side insets are margins of its own layout.
    return kInset + plugin_ui::PluginDialogHeader::kIcon + bodyHeight(width) + kButtonsTop + buttonHeight() + kInset;
}

void ReviewStep::resizeEvent(QResizeEvent*) { layoutParts(); }

void ReviewStep::layoutParts()
{
    const int w = std::max(1, width());
    if (header_)
        header_->setGeometry(kInset, kInset, std::max(1, w - 2 * kInset), plugin_ui::PluginDialogHeader::kIcon);
    if (!scroll_ || !buttons_) return;
    const int bodyTop = kInset + plugin_ui::PluginDialogHeader::kIcon;
    const int rowHeight = kButtonsTop + buttonHeight() + kInset;
    // The button row sits at the bottom and the body gets what lies between. With 40 px buttons
    // the row is 16 + 40 + 32 = 88 px high, so at a height of 600 it starts at 512. In a widget
    // too low for both, the row stays just under the header, the body shrinks to 0 and the row
    // runs past the lower edge.
    const int rowTop = std::max(bodyTop, height() - rowHeight);
    scroll_->setGeometry(0, bodyTop, w, std::max(0, rowTop - bodyTop));
    buttons_->setGeometry(0, rowTop, w, rowHeight);
}

}  // namespace plugin_install
