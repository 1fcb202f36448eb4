/*
 * Shows and edits the settings of the local MCP server. Switches and the token reset go through
 * change, the port through _applyPort; both store a new configuration in the application state and
 * refresh at once, before the server has finished applying it. refresh is the single way back: it
 * copies the configuration and the server's state into the controls, the status line and the two
 * client snippets. It keeps two forms of each snippet, a full one for the clipboard and a masked
 * one for the screen.
 */
#include "pages/settings/mcp_tab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/settings_blocks.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/input_box.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace settings {

namespace {

constexpr int kStatusPadding = 14;
constexpr double kDot = 8;
constexpr int kDotGap = 8;
constexpr int kTokenPadding = 16;
constexpr int kPortWidth = 96;
constexpr int kPortHeight = 36;
constexpr int kPortInset = 12;
constexpr int kSnippetPadding = 14;
constexpr double kSnippetSize = 12;
constexpr double kSnippetLineHeight = 1.45;
constexpr int kHttpLines = 12;
constexpr int kStdioLines = 14;
constexpr int kConfigPadding = 18;
constexpr int kDescLines = 2;
// Ten digits already lie far outside any port; longer input is not read at all.
constexpr int kMostDigits = 10;

const QString kBullets = QString(8, QChar(0x2022));

theme::TextStyle statusStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::settings::hint)); }
// Tabular figures give all digits one width, so the count does not shift sideways as it changes.
theme::TextStyle sessionsStyle() { return theme::ts(12, theme::Ts().w(500).tnum().c(theme::settings::hint)); }
theme::TextStyle tokenStyle() { return theme::ts(13, theme::Ts().w(500).tnum().c(theme::settings::hint)); }
theme::TextStyle descStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::settings::hint)); }
theme::TextStyle snippetStyle()
{
    return theme::ts(kSnippetSize, theme::Ts().w(500).h(kSnippetLineHeight).c(theme::settings::snippetText));
}

// One line of text of a getter, elided to the width, vertically centred.
class LineText : public QWidget {
public:
    // The getter runs at paint time, so whoever changes the text behind it must call update() on
    // this widget.
    LineText(std::function<QString()> text, theme::TextStyle style, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), style_(std::move(style))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // A width hint of 1 lets the layout squeeze the line freely; the text is elided instead of
    // forcing the row wider.
    QSize sizeHint() const override { return {1, int(std::ceil(QFontMetricsF(style_.font).height()))}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 2) return;
        QPainter p(this);
        theme::Tx(text_(), style_, theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter)).paint(p, rect());
    }

private:
    std::function<QString()> text_;
    theme::TextStyle style_;
};

// A text of the message table that wraps to at most two lines.
class Paragraph : public QWidget {
public:
    Paragraph(Text text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text))
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // A layout may ask with a width of 0 before it has settled, so the text is measured at 1 px or
    // more.
    int heightForWidth(int width) const override { return int(std::ceil(tx().sizeFor(std::max(1, width)).height())); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    // The minimum height is taken at 512 px, not at the minimum width of 1, so a text that fits on
    // one line at 512 does not demand room for two.
    QSize minimumSizeHint() const override { return {1, heightForWidth(512)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 2) return;
        QPainter p(this);
        tx().paint(p, rect());
    }

private:
    // Built anew for each call, so measuring and painting use the same text and line limit and
    // both follow the language.
    theme::Tx tx() const { return theme::Tx(text_(l10n::L()), descStyle(), theme::TxOptions(kDescLines)); }

    Text text_;
};

// The port input in its 96 x 36 field.
class PortField : public QWidget {
public:
    PortField(InputBox* input, QWidget* parent = nullptr) : QWidget(parent), input_(input)
    {
        setFixedSize(kPortWidth, kPortHeight);
        input_->setParent(this);
        // The input becomes a child of the field and gets 96 - 2 * 12 = 72 px. Setting the
        // geometry once is enough because the field's size is fixed.
        input_->setGeometry(kPortInset, 0, kPortWidth - 2 * kPortInset, kPortHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::settings::fieldFill);
        p.drawRoundedRect(rect(), theme::settings::fieldRadius, theme::settings::fieldRadius);
    }

private:
    InputBox* input_;
};

Btn* button(BtnSize size, BtnKind kind)
{
    auto* btn = new Btn(QString(), size, kind);
    btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return btn;
}

// A vertical stack without margins or spacing.
QVBoxLayout* stack(QWidget* widget, int top = 0, int bottom = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, top, 0, bottom);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// ---- Status -----------------------------------------------------------------

McpStatus McpStatus::of(const McpService& server, const McpConfig& config, const AppLocalizations& l)
{
    McpStatus status;
    // The error is tested first, so it wins over both other states: a server that still listens
    // but reports an error is shown as failed.
    if (!server.lastError().isEmpty()) {
        status.kind = Kind::failed;
        status.text = server.lastError();
    } else if (!server.listening()) {
        status.kind = Kind::stopped;
        status.text = l.mcpStopped();
    } else {
        status.kind = Kind::running;
        status.text = l.mcpRunning(config.endpointUrl());
    }
    // Set apart from the kind, so it is present whenever the server listens. A count of 0 is still
    // a value and gets its text; no value means the server is not listening and the right side
    // stays empty.
    if (server.listening()) status.sessions = server.sessionCount();
    return status;
}

McpStatusLine::McpStatusLine(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize McpStatusLine::sizeHint() const
{
    return {1, 2 * kStatusPadding + int(std::ceil(QFontMetricsF(statusStyle().font).height()))};
}

void McpStatusLine::setStatus(McpStatus status)
{
    status_ = std::move(status);
    // A repaint is enough: the height depends on the font alone, so a new status never changes the
    // layout.
    update();
}

QColor McpStatusLine::dotColour() const
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later.
    switch (status_.kind) {
        case McpStatus::Kind::failed: return theme::settings::statusError;
        case McpStatus::Kind::running: return theme::settings::statusOn;
        case McpStatus::Kind::stopped: break;
    }
    return theme::settings::statusOff;
}

QString McpStatusLine::sessionsText() const
{
    return status_.sessions ? l10n::L().mcpSessions(*status_.sessions) : QString();
}

void McpStatusLine::paintEvent(QPaintEvent*)
{
    if (width() < 2) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColour());
    p.drawEllipse(QRectF(0, (height() - kDot) / 2, kDot, kDot));

    // The session count is laid out first and the status text gets what remains. At width 400 with
    // a count 60 px wide, the count starts at 340, right drops to 328, and the text runs from 16
    // to 328.
    double right = width();
    const QString sessions = sessionsText();
    if (!sessions.isEmpty()) {
        const theme::TextStyle style = sessionsStyle();
        const double w = theme::tabularWidth(style.font, sessions);
        const QFontMetricsF metrics(style.font);
        p.setPen(style.color);
        // The y value is a baseline: the top of the centred line plus the font's ascent.
        theme::drawTabular(p, QPointF(right - w, (height() - metrics.height()) / 2 + metrics.ascent()), style.font,
                           sessions);
        right -= w + 12;
    }
    const double left = kDot + kDotGap;
    // On a very narrow line the count can use up the room; the width is then held at 1 so the
    // rectangle never turns negative.
    theme::Tx(status_.text, statusStyle(), theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter))
        .paint(p, QRectF(left, 0, std::max(1.0, right - left), height()));
}

// ---- Snippet box ------------------------------------------------------------

McpSnippetBox::McpSnippetBox(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void McpSnippetBox::setText(const QString& text)
{
    // refresh sets the text on every notification, most of which leave it as it was; returning
    // here avoids a needless new layout.
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QStringList McpSnippetBox::shownLines() const
{
    QStringList lines = text_.split(u'\n');
    // Lines past the limit are dropped without a mark. The clipboard is not affected, as the tab
    // keeps the full text itself.
    if (lines.size() > maxLines_) lines = lines.first(maxLines_);
    const QFontMetricsF metrics(snippetStyle().font);
    const double room = std::max(1, width() - 2 * kSnippetPadding);
    // Lines keep their indentation, so they are cut rather than wrapped.
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, room);
    return lines;
}

QSize McpSnippetBox::sizeHint() const
{
    // This must agree with shownLines and with the step in paintEvent, or the last line would be
    // cut off. Twelve lines take 12 * 12 * 1.45 = 208.8, rounded up to 209, plus 28 of padding:
    // 237 px. Fourteen give 272.
    const qsizetype lines = std::min<qsizetype>(maxLines_, std::max<qsizetype>(1, text_.split(u'\n').size()));
    return {1, 2 * kSnippetPadding + int(std::ceil(double(lines) * kSnippetSize * kSnippetLineHeight))};
}

QSize McpSnippetBox::minimumSizeHint() const { return sizeHint(); }

void McpSnippetBox::paintEvent(QPaintEvent*)
{
    if (width() < 2) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::settings::snippetFill);
    p.drawRoundedRect(rect(), theme::settings::snippetRadius, theme::settings::snippetRadius);
    const theme::TextStyle style = snippetStyle();
    const QFontMetricsF metrics(style.font);
    const double step = kSnippetSize * kSnippetLineHeight;
    p.setFont(style.font);
    p.setPen(style.color);
    // Each line has a step of 12 * 1.45 = 17.4 px, and the font's own height is centred in it. The
    // offset is negative if the font is taller than the step.
    double top = kSnippetPadding + (step - metrics.height()) / 2;
    for (const QString& line : shownLines()) {
        p.drawText(QPointF(kSnippetPadding, top + metrics.ascent()), line);
        top += step;
    }
}

// ---- The tab ----------------------------------------------------------------

QString McpTab::maskToken(const QString& token)
{
    // Below 12 characters the first eight and the last four would overlap, so only the bullets are
    // given; an empty token gives them too. Otherwise the result is 8 + 8 + 4 = 20 characters,
    // whatever the token's length.
    if (token.size() < 12) return kBullets;
    return token.left(8) + kBullets + token.right(4);
}

std::optional<qint64> McpTab::parsePort(const QString& text)
{
    // Reads an optional sign, an optional 0x and then digits, with spaces allowed only around the
    // whole. " +0x1F90 " gives 8080 and "-5" gives -5; the result is any number, and _applyPort
    // checks the range. Nothing is returned for an empty text, a lone sign or "0x", or a stray
    // character as in "80a".
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    if (rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        rest = rest.mid(2);
    }
    // The limit also keeps the sum below from overflowing, since ten hex digits stay far under
    // what a qint64 holds. Leading zeros count towards it.
    if (rest.isEmpty() || rest.size() > kMostDigits) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : rest) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense; the test below 128 leaves just 0 to 9. Letters count only in base 16, so 'f'
        // becomes 15 there and -1 in base 10.
        const int digit = c.isDigit() && c.unicode() < 128                           ? c.unicode() - '0'
                          : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f' ? c.toLower().unicode() - 'a' + 10
                                                                                     : -1;
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

McpTab::McpTab(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    // The starting positions do not matter, as refreshNow at the end of the constructor sets the
    // stored values. Each handler names just the one field it changes, and copyWith keeps the
    // rest.
    enabled_ = new Toggle(false, [this](bool on) { change({.enabled = on}); });
    lazy_ = new Toggle(true, [this](bool on) { change({.lazyLoading = on}); });
    readOnly_ = new Toggle(false, [this](bool on) { change({.readOnly = on}); });
    requireToken_ = new Toggle(false, [this](bool on) { change({.requireAuth = on}); });

    InputBox::Options portOptions;
    portOptions.placeholder = QString::number(McpConfig::defaultPort);
    portOptions.fontSize = 13;
    // Enter in the field and the Apply button run the same coroutine. Unlike the switches, typing
    // alone changes nothing.
    portOptions.onSubmitted = [this](const QString&) { async::start(_applyPort(), QStringLiteral("mcp tab: ")); };
    port_ = new InputBox(portOptions);
    apply_ = button(BtnSize::s, BtnKind::secondary);
    apply_->setOnTap([this] { async::start(_applyPort(), QStringLiteral("mcp tab: ")); });
    auto* portControl = new QWidget;
    auto* portLayout = new QHBoxLayout(portControl);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->setSpacing(8);
    portLayout->addWidget(new PortField(port_));
    portLayout->addWidget(apply_, 0, Qt::AlignVCenter);

    status_ = new McpStatusLine;

    // The members are read when the hint is asked for, not here. refresh has to store new counts
    // and then repaint the row, which is why the row is kept in lazyRow_.
    const Text lazyHint = [this](const AppLocalizations& l) {
        return lazyOn_ ? l.mcpLazyHintOn(counts_.core, counts_.lazy) : l.mcpLazyHintOff(counts_.total);
    };
    lazyRow_ = row(&AppLocalizations::mcpLazyMode, lazy_, 74, lazyHint);

    auto* server = new QWidget;
    QVBoxLayout* serverLayout = stack(server);
    serverLayout->addWidget(row(&AppLocalizations::mcpEnableLocal, enabled_, 72, &AppLocalizations::mcpEnableHint));
    serverLayout->addWidget(rule());
    serverLayout->addWidget(status_);
    serverLayout->addWidget(rule());
    serverLayout->addWidget(row(&AppLocalizations::mcpListenPort, portControl, 68, &AppLocalizations::mcpPortHint));
    serverLayout->addWidget(rule());
    serverLayout->addWidget(lazyRow_);
    serverLayout->addWidget(rule());
    serverLayout->addWidget(row(&AppLocalizations::mcpReadOnly, readOnly_, 72, &AppLocalizations::mcpReadOnlyHint));

    copyToken_ = button(BtnSize::s, BtnKind::secondary);
    // Takes the token from the configuration at the moment of the tap; masked_ is for display only
    // and would be useless on the clipboard.
    copyToken_->setOnTap([this] { _copy(app_.mcpConfig().token, kTokenLabel); });
    resetToken_ = button(BtnSize::s, BtnKind::secondary);
    resetToken_->setOnTap([this] { change({.token = McpConfig::generateToken()}); });
    tokenText_ = new LineText([this] { return masked_; }, tokenStyle());
    auto* tokenLine = new QWidget;
    auto* tokenLayout = new QHBoxLayout(tokenLine);
    tokenLayout->setContentsMargins(0, kTokenPadding, 0, kTokenPadding);
    tokenLayout->setSpacing(0);
    tokenLayout->addWidget(tokenText_, 1);
    tokenLayout->addSpacing(16);
    tokenLayout->addWidget(copyToken_, 0, Qt::AlignVCenter);
    tokenLayout->addSpacing(8);
    tokenLayout->addWidget(resetToken_, 0, Qt::AlignVCenter);
    // The rule belongs to the block, so hiding the block leaves no stray divider under the switch.
    tokenBlock_ = new QWidget;
    QVBoxLayout* tokenBlockLayout = stack(tokenBlock_);
    tokenBlockLayout->addWidget(rule());
    tokenBlockLayout->addWidget(tokenLine);

    auto* auth = new QWidget;
    QVBoxLayout* authLayout = stack(auth);
    authLayout->addWidget(
        row(&AppLocalizations::mcpRequireToken, requireToken_, 72, &AppLocalizations::mcpRequireTokenHint));
    authLayout->addWidget(tokenBlock_);

    // Wraps one snippet with its description and copy button. It only arranges widgets it is
    // given, so the box and button must be made before the columns below call it.
    const auto config = [this](Text desc, McpSnippetBox* box, Btn* copy) {
        auto* widget = new QWidget;
        QVBoxLayout* layout = stack(widget, kConfigPadding, kConfigPadding);
        layout->addWidget(new Paragraph(std::move(desc)));
        layout->addSpacing(12);
        layout->addWidget(box);
        layout->addSpacing(14);
        layout->addWidget(copy, 0, Qt::AlignLeft);
        return widget;
    };
    http_ = new McpSnippetBox(kHttpLines);
    stdio_ = new McpSnippetBox(kStdioLines);
    copyHttp_ = button(BtnSize::m, BtnKind::primary);
    // The full text and the label are both looked up at the tap, so a later change of settings or
    // language is respected.
    copyHttp_->setOnTap([this] { _copy(httpText_, l10n::L().mcpHttpConfigLabel()); });
    copyStdio_ = button(BtnSize::m, BtnKind::secondary);
    copyStdio_->setOnTap([this] { _copy(stdioText_, l10n::L().mcpStdioConfigLabel()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        twoColumns({new Section([](const AppLocalizations&) { return QStringLiteral("MCP Server"); }, server),
                    new Section(&AppLocalizations::mcpAuthSection, auth)},
                   {new Section(&AppLocalizations::mcpHttpConfigTitle,
                                config(&AppLocalizations::mcpHttpConfigDesc, http_, copyHttp_)),
                    new Section(&AppLocalizations::mcpStdioConfigTitle,
                                config(&AppLocalizations::mcpStdioConfigDesc, stdio_, copyStdio_))}));

    // The server notifies the mcp area after every change it makes; the tool
    // counts follow the sources; the settings area brings a new language.
    binding_ =
        new StateBinding(this, app_, StateArea::mcp | StateArea::sources | StateArea::settings, [this] { refresh(); });
    // Must stay last: refresh uses every control made above without a null check.
    binding_->refreshNow();
}

// Gives the same text as the hint function in the constructor; the two must be changed together.
QString McpTab::lazyHint() const
{
    const AppLocalizations& l = l10n::L();
    return lazyOn_ ? l.mcpLazyHintOn(counts_.core, counts_.lazy) : l.mcpLazyHintOff(counts_.total);
}

void McpTab::change(const McpConfig::Changes& changes)
{
    // The change is laid over the configuration as it stands now, not over what the controls show,
    // so fields set elsewhere are kept.
    async::start(app_.updateMcpConfig(app_.mcpConfig().copyWith(changes)), QStringLiteral("mcp tab: "));
    // The settings are stored before the server has applied them: the
    // switches and the snippets follow at once, the status when it notifies.
    refresh();
}

void McpTab::refresh()
{
    const McpConfig& config = app_.mcpConfig();
    // Reading the server makes it (not listening) the first time.
    const McpService& server = app_.mcp();
    const AppLocalizations& l = l10n::L();

    // Never over what is being typed.
    if (!port_->editor()->hasFocus() && shownPort_ != config.port) {
        shownPort_ = config.port;
        port_->setText(QString::number(config.port));
    }

    enabled_->setValue(config.enabled);
    lazy_->setValue(config.lazyLoading);
    readOnly_->setValue(config.readOnly);
    requireToken_->setValue(config.requireAuth);
    status_->setStatus(McpStatus::of(server, config, l));

    counts_ = server.toolCounts();
    lazyOn_ = config.lazyLoading;
    // The hint is drawn by a widget inside the row and nothing else tells it that the counts
    // changed, so every descendant is asked to repaint.
    for (QWidget* part : lazyRow_->findChildren<QWidget*>()) part->update();

    tokenBlock_->setVisible(config.requireAuth && !config.token.isEmpty());
    // Must come before the snippets below, which put this masked form in place of the token.
    masked_ = maskToken(config.token);
    tokenText_->update();

    // The snippets are copied whole but shown with the token masked.
    httpText_ = config.httpClientConfigJson();
    stdioText_ = config.stdioBridgeConfigJson();
    // An empty token stays empty. Masking it would yield eight bullets, and the snippets would
    // appear to contain a token that does not exist.
    const McpConfig shown = config.token.isEmpty() ? config : config.copyWith({.token = masked_});
    http_->setText(shown.httpClientConfigJson());
    stdio_->setText(shown.stdioBridgeConfigJson());

    apply_->setLabel(l.actionApply());
    copyToken_->setLabel(l.actionCopy());
    resetToken_->setLabel(l.actionReset());
    copyHttp_->setLabel(l.mcpCopyHttpConfig());
    copyStdio_->setLabel(l.mcpCopyStdioConfig());
    // Comes after the labels because the size hint depends on them; a new language can make each
    // button wider or narrower.
    for (Btn* btn : {apply_, copyToken_, resetToken_, copyHttp_, copyStdio_}) btn->setFixedSize(btn->sizeHint());
    update();
}

QCoro::Task<void> McpTab::_applyPort()
{
    // Set up before the first suspension, while the tab surely exists, and awaited once the server
    // update is over.
    const lifetime::Guard alive(this);
    const std::optional<qint64> typed = parsePort(port_->text());
    // A copy, not a reference: the update below changes the stored configuration while this
    // coroutine is still running.
    const McpConfig config = app_.mcpConfig();
    // Text that is no number and a number out of range end the same way: a message, and the field
    // goes back to the current port. The field is written directly because refresh would skip it
    // while it has focus.
    if (!typed || *typed < McpConfig::minPort || *typed > McpConfig::maxPort) {
        misc::showToast(l10n::L().mcpPortRangeError());
        shownPort_ = config.port;
        port_->setText(QString::number(config.port));
        co_return;
    }
    // The same port again causes neither an update of the server nor a message.
    if (*typed == config.port) co_return;
    // A QCoro task starts running when it is called, so the new port is stored before refresh
    // reads it. Awaiting the task straight away would hold the refresh back until the server had
    // applied the change.
    QCoro::Task<void> update = app_.updateMcpConfig(config.copyWith({.port = *typed}));
    refresh();
    co_await std::move(update);
    co_await alive;
    // Reached only after the update has finished; an exception from it leaves the coroutine before
    // this message. The port comes from the coroutine's own frame, not from the tab.
    misc::showToast(l10n::L().mcpPortUpdated(*typed));
}

void McpTab::_copy(const QString& text, const QString& label)
{
    QGuiApplication::clipboard()->setText(text);
    // The message names what was copied by its label and does not repeat the text, which may hold
    // the full token.
    misc::showToast(l10n::L().mcpCopiedLabel(label));
}

}  // namespace settings
