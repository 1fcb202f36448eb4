/*
 * Builds the rows of the About card once and afterwards only brings their state up to date. Taps
 * go out to the updater, the analytics service, the system browser and the log folder; updater and
 * analytics changes come back through their changed signals, which run refresh. A change in the
 * settings area runs it too, so button labels, button sizes and switch positions are set in that
 * one place. The tab itself only stacks the icon heading over the card and fades the two in
 * together.
 */
#include "pages/settings/about_tab.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/log.h"
#include "core/system.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/theme_settings_tokens.h"
#include "telemetry/analytics.h"
#include "telemetry/service_settings.h"
#include "telemetry/updater.h"
#include "ui/buttons.h"
#include "ui/fade_in.h"
#include "ui/state_binding.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace settings {

namespace {

// Shared by the heading and the card, so both centre on the same axis.
constexpr int kCardWidth = 512;
constexpr int kCardPadding = 24;
constexpr int kLineGap = 18;
constexpr int kIcon = 96;
constexpr int kNameGap = 12;
constexpr int kNameHeight = 32;

// The program's icon and name, centred. A short window scrolls the tab
// rather than squeezing them.
class Heading : public QWidget {
public:
    // The height is 96 + 12 + 32 = 140 px, the same sum that paintEvent uses to put the name below
    // the icon.
    Heading() { setFixedSize(kCardWidth, kIcon + kNameGap + kNameHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The icon is rendered from the vector at each paint, so it stays sharp on any pixel
        // ratio. At the fixed width of 512 it starts at x = (512 - 96) / 2 = 208.
        QSvgRenderer(QStringLiteral(":/assets/icons/melvanto.svg"))
            .render(&p, QRectF((width() - kIcon) / 2.0, 0, kIcon, kIcon));
        const theme::TextStyle style = theme::ts(24, theme::Ts().w(800).f(theme::F::wide));
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(QRectF(0, kIcon + kNameGap, width(), kNameHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Melvanto"));
    }
};

// Handed to the version row as a function, not as a finished string, so the text comes from the
// updater's state at the time the row asks for it.
QString statusHint(const AppLocalizations& l) { return telemetry::Updater::instance().statusText(l); }

// The label is left empty here because it depends on the language; refresh sets it and then fixes
// the size.
Btn* button(QWidget* parent)
{
    auto* btn = new Btn(QString(), BtnSize::m, BtnKind::secondary, parent);
    btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return btn;
}

}  // namespace

QWidget* About::_line(Text label, QWidget* control, Text hint)
{
    return row(std::move(label), control, 0, std::move(hint));
}

About::About(AppState& app, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kCardWidth);
    check_ = button(this);
    // The lambda captures nothing of the card, so a running check does not depend on the card
    // staying alive. Its progress shows through Updater::changed.
    check_->setOnTap([] { async::start(telemetry::Updater::instance().check(), QStringLiteral("updater: ")); });
    autoCheck_ = new Toggle(telemetry::Updater::instance().autoCheck(), [](bool on) {
        async::start(telemetry::Updater::instance().setAutoCheck(on), QStringLiteral("updater: "));
    });
    analytics_ = new Toggle(telemetry::Analytics::instance().enabled(), [](bool on) {
        async::start(telemetry::Analytics::instance().setEnabled(on), QStringLiteral("analytics: "));
    });
    source_ = button(this);
    source_->setOnTap([] { sys::openExternal(telemetry::projectPage(telemetry::updateSettings()).toString()); });
    logs_ = button(this);
    logs_->setOnTap([] { AppLog::openFolder(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(0);
    // The order here is the order on screen. The controls must already exist, as each row takes
    // its pointer.
    const QList<QWidget*> lines{
        _line(&AppLocalizations::aboutVersion, check_, statusHint),
        _line(&AppLocalizations::aboutAutoCheck, autoCheck_),
        _line(&AppLocalizations::aboutAnalytics, analytics_),
        _line([](const AppLocalizations&) { return QStringLiteral("GitHub"); }, source_,
              &AppLocalizations::aboutSourceAndFeedback),
        _line(&AppLocalizations::aboutLogs, logs_, &AppLocalizations::aboutLogsHint),
    };
    // Rules go between rows only: five rows get four rules, each with 18 px above and below, and
    // none at the card's edges.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            layout->addSpacing(kLineGap);
            layout->addWidget(rule());
            layout->addSpacing(kLineGap);
        }
        layout->addWidget(lines[i]);
    }

    // The card is the context object of both connections, so Qt drops them when the card is
    // destroyed and refresh cannot run on a dead card.
    connect(&telemetry::Updater::instance(), &telemetry::Updater::changed, this, [this] { refresh(); });
    connect(&telemetry::Analytics::instance(), &telemetry::Analytics::changed, this, [this] { refresh(); });
    // The settings area brings a new language.
    new StateBinding(this, app, StateArea::settings, [this] { refresh(); });
    // Nothing above has given the buttons a label yet, so the first fill must happen here and not
    // wait for a signal.
    refresh();
}

void About::refresh()
{
    const AppLocalizations& l = l10n::L();
    check_->setLabel(l.aboutCheckUpdate());
    source_->setLabel(l.aboutOpen());
    logs_->setLabel(l.aboutOpenFolder());
    // This must follow the labels: the size hint depends on the text, and a fixed size left from
    // another language would cut or pad the new one.
    for (Btn* btn : {check_, source_, logs_}) btn->setFixedSize(btn->sizeHint());
    // The log opens before any view; a folder that failed to open stays unavailable.
    logs_->setEnabled(AppLog::dir().has_value());
    // The switches are read back from the services, so a value changed elsewhere shows here as
    // well.
    autoCheck_->setValue(telemetry::Updater::instance().autoCheck());
    analytics_->setValue(telemetry::Analytics::instance().enabled());
    update();
}

void About::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the painter's default pen would draw an outline around the card.
    p.setPen(Qt::NoPen);
    p.setBrush(theme::settings::card);
    p.drawRoundedRect(rect(), theme::settings::cardRadius, theme::settings::cardRadius);
}

AboutTab::AboutTab(AppState& app, QWidget* parent) : QWidget(parent)
{
    // Made without a parent; adding it to the column's layout below gives it one, and the widget
    // tree then owns it. The member is a plain pointer for the accessor.
    card_ = new About(app);
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new Heading, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(40);
    columnLayout->addWidget(card_, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Top alignment and the stretch below keep the column at its natural height at the top, with
    // spare height going underneath.
    layout->addWidget(new FadeIn(column, 0, 0), 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
}

}  // namespace settings
