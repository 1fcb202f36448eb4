#include "pages/common/loaded_view.h"

#include <QScopeGuard>

#include "l10n/l10n.h"
#include "pages/common/error_text.h"
#include "pages/common/notice.h"
#include "pages/common/theme_page_tokens.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"

namespace {

QString keyOf(LoadedView::Display display)
{
    switch (display) {
        case LoadedView::Display::waiting: return QStringLiteral("waiting");
        case LoadedView::Display::data: return QStringLiteral("data");
        case LoadedView::Display::error: return QStringLiteral("error");
    }
    return {};
}

motion::SwitchOptions crossFade()
{
    motion::SwitchOptions options;
    options.durationMs = theme::loaded::crossFadeMs;
    options.in = motion::Curve::easeOutCubic();
    options.out = motion::Curve::linear();
    options.transition = motion::switch_transition::fade();
    return options;
}

}  // namespace

LoadedView::LoadedView(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    switcher_ = new KeyedWidgetSwitcher(crossFade(), this);
    // The cached results, the registry, the account and the language all
    // change what a request finds.
    binding_ =
        new StateBinding(this, app, {StateArea::data, StateArea::sources, StateArea::accounts, StateArea::settings},
                         [this] { rebuild(); });
}

LoadedView::~LoadedView() = default;

QWidget* LoadedView::body() const { return switcher_->currentWidget(); }

void LoadedView::refreshNow() { binding_->refreshNow(); }

void LoadedView::rebuild()
{
    if (building_) {
        rebuildAsked_ = true;
        return;
    }
    building_ = true;
    const auto done = qScopeGuard([this] { building_ = false; });
    do {
        rebuildAsked_ = false;
        build();
    } while (rebuildAsked_);
}

void LoadedView::startLoad()
{
    if (loading_) return;
    loading_ = true;
    error_ = nullptr;
    ++loadsStarted_;
    runLoad();
}

void LoadedView::loadEnded(std::exception_ptr failure, bool current)
{
    loading_ = false;
    // A failure of a request this view no longer shows is not its error: the
    // build below loads the current request instead.
    if (current) error_ = failure;
    refreshNow();
}

void LoadedView::showBody(Display display, QWidget* body)
{
    // The first body shows at once: a cached page never fades in.
    const bool animate = built_ && display != display_;
    built_ = true;
    display_ = display;
    switcher_->showWidget(keyOf(display), body, animate);
}

Notice* LoadedView::makeNotice()
{
    notice_ = new Notice(remote::errorText(error_), l10n::L().actionRetry(), [this] {
        error_ = nullptr;
        refreshNow();
    });
    return notice_;
}

void LoadedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    switcher_->setGeometry(rect());
}
