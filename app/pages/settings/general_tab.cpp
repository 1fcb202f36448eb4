#include "pages/settings/general_tab.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/settings_blocks.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/menu_below.h"
#include "ui/state_binding.h"
#include "ui/tap.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace settings {

namespace {

constexpr int kSwatch = 32;
constexpr int kSwatchDot = 24;
constexpr QSize kDropDown{172, 40};

}  // namespace

GeneralTab::GeneralTab(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    const AppLocalizations& l = l10n::L();

    auto* swatchRow = new QWidget;
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(6);
    const QStringList names = theme::swatchNamesOf(l);
    for (int i = 0; i < int(theme::kSwatches.size()); ++i) {
        auto* tap = new Tap(swatchRow);
        tap->setFixedSize(kSwatch, kSwatch);
        tap->setTooltip(names.value(i));
        tap->setOnTap([this, i] { app_.update([i](SessionFields& f) { f.accentIndex = i; }); });
        tap->setBuilder([this, i](QPainter& p, const QRectF& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            const bool on = app_.accentIndex() == i;
            const double dot = kSwatchDot * (hovered && !on ? 1.12 : 1.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(theme::kSwatches[size_t(i)]));
            p.drawEllipse(r.center(), dot / 2, dot / 2);
            if (!on) return;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(theme::settings::ringOn, 2));
            p.drawEllipse(r.center(), kSwatch / 2.0 - 1, kSwatch / 2.0 - 1);
        });
        swatches_ << tap;
        swatchLayout->addWidget(tap);
    }

    language_ = new Tap;
    language_->setFixedSize(kDropDown);
    language_->setOnTap([this] { openLanguageMenu(); });
    language_->setBuilder([this](QPainter& p, const QRectF& r, bool hovered, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(hovered ? theme::settings::dropFillHover : theme::settings::dropFill);
        p.drawRoundedRect(r, 10, 10);
        const theme::TextStyle style = theme::ts(13, theme::Ts().w(600));
        p.setFont(style.font);
        p.setPen(style.color);
        const QString text = AppLanguage::byCode(app_.lang()).displayName(l10n::L());
        p.drawText(r.adjusted(14, 0, -34, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(style.font).elidedText(text, Qt::ElideRight, r.width() - 48));
        const QPixmap chevron = icons::pixmap(QStringLiteral("chevron-down"), 16, style.color, devicePixelRatioF());
        p.drawPixmap(QPointF(r.right() - 14 - 16, r.center().y() - 8), chevron);
    });

    auto* appearance = new QWidget;
    auto* appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->setContentsMargins(0, 10, 0, 0);
    appearanceLayout->setSpacing(0);
    appearanceLayout->addWidget(row(l.settingsAccentColor(), swatchRow, 52));
    appearanceLayout->addSpacing(10);
    appearanceLayout->addWidget(rule());
    appearanceLayout->addWidget(row(l.settingsLanguage(), language_, 64));

    miniLyric_ = new Toggle(app_.miniLyric(), [this](bool on) { app_.update([on](SessionFields& f) { f.miniLyric = on; }); });
    tray_ = new Toggle(app_.minimizeToTray(), [this](bool on) { app_.update([on](SessionFields& f) { f.minimizeToTray = on; }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns({new Section(l.settingsAppearance(), appearance),
                                  new Section(l.settingsLyrics(), row(l.settingsMiniLyric(), miniLyric_, 56))},
                                 {new Section(l.settingsPlayback(), row(l.settingsMinimizeToTray(), tray_, 66))}));

    binding_ = new StateBinding(this, app_, StateArea::settings, [this] { refresh(); });
}

void GeneralTab::refresh()
{
    for (Tap* tap : swatches_) tap->update();
    language_->update();
    miniLyric_->setValue(app_.miniLyric());
    tray_->setValue(app_.minimizeToTray());
}

void GeneralTab::openLanguageMenu()
{
    const AppLocalizations& l = l10n::L();
    const QString shown = AppLanguage::byCode(app_.lang()).code;
    QList<MenuItem> entries;
    for (const AppLanguage& language : AppLanguage::all()) {
        MenuItem item;
        item.label = language.displayName(l);
        item.ticked = language.code == shown;
        item.onTap = [this, code = language.code] { app_.setLang(code); };
        entries << item;
    }
    MenuSpec spec;
    spec.groups = {entries};
    common::menuBelow(language_, spec);
}

}  // namespace settings
