/*
 * Chooses what a tab body shows in place of its items and lays out the empty message. The cases
 * are tried in order: no library or some items gives null, then a stored load error, then a
 * running load, and only then the empty message. The notices are returned as they are, while the
 * message goes into a holder that places it again at each resize.
 */
#include "pages/library/empty_state.h"

#include <QResizeEvent>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/common/error_text.h"
#include "pages/common/notice.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "state/source_library.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"

namespace library {

QWidget* _emptyState(AppState& state, const QString& kind, int count, const QString& emptyTitle, QWidget* parent)
{
    const std::shared_ptr<SourceLibrary> library = state.library();
    if (!library || count > 0) return nullptr;
    // An error wins over a running load of the same kind.
    if (const auto error = library->errors.constFind(kind); error != library->errors.constEnd())
        return new Notice(
            remote::errorText(*error), l10n::L().actionRetry(), [&state] { state.reloadLibrary(); }, parent);
    if (library->loading.contains(kind)) return new Notice(l10n::L().stateLoading(), std::nullopt, {}, parent);
    auto* search = new Btn(l10n::L().actionGoSearch(), BtnSize::m, BtnKind::secondary);
    search->setOnTap([&state] { state.go(Route::search().text()); });
    return _emptyAt(new EmptyMessage(emptyTitle, std::nullopt, {search}), parent);
}

QWidget* _emptyAt(QWidget* view, QWidget* parent) { return new EmptyAt(view, parent); }

EmptyAt::EmptyAt(QWidget* view, QWidget* parent) : QWidget(parent), view_(view)
{
    view_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect EmptyAt::placeIn(QSize size) const
{
    const bool fill = view_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const int width = fill ? size.width() : std::min(size.width(), view_->sizeHint().width());
    const int height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
    // Alignment (0, -0.3): the free space is split 35 to 65 above and below.
    const int left = (size.width() - width) / 2;
    // A view 200 high in a holder of 600 gets 140 above it and 260 below.
    const int top = int(std::lround((size.height() - height) * 0.35));
    // A view taller than the holder starts at 0 and runs past the bottom, so its beginning stays
    // in sight.
    return {left, std::max(0, top), width, height};
}

void EmptyAt::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(placeIn(event->size()));
}

}  // namespace library
