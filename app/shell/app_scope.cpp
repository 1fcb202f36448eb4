/*
 * Finds the scope by climbing the widget parents and lists the views that asked through of(),
 * which the state's change signal then refreshes in the order they registered.
 */
#include "shell/app_scope.h"

#include <QMetaMethod>

#include "core/errors.h"
#include "state/app_state.h"

AppScope::AppScope(AppState* app, QWidget* parent) : QWidget(parent), app_(app)
{
    connect(app_, &AppState::changed, this, &AppScope::refreshDependents);
}

AppScope& AppScope::nearest(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<AppScope*>(w)) return *scope;
    }
    throw StateError(QStringLiteral("no AppScope above the view"));
}

AppState& AppScope::of(QWidget* view)
{
    AppScope& scope = nearest(view);
    // A view that reads the state again in each rebuild must stay listed once, or one change would
    // refresh it several times.
    if (!scope.dependents_.contains(view)) scope.dependents_.append(view);
    return *scope.app_;
}

AppState& AppScope::read(QWidget* view) { return *nearest(view).app_; }

void AppScope::refresh(QWidget* view)
{
    const int rebuild = view->metaObject()->indexOfMethod("rebuild()");
    if (rebuild >= 0)
        view->metaObject()->method(rebuild).invoke(view, Qt::DirectConnection);
    else
        view->update();
}

void AppScope::refreshDependents()
{
    dependents_.removeAll(nullptr);
    // Iterates over a copy, since a rebuild may register new views or delete listed ones, whose
    // pointers then read null.
    const auto dependents = dependents_;
    for (const QPointer<QWidget>& view : dependents) {
        if (view) refresh(view);
    }
}
