/*
 * Checks how a widget finds the state through an AppScope above it. With of() the widget also
 * becomes a dependent whose rebuild() runs on a notification, while read() only hands back the
 * state. Both throw StateError when no scope is above the widget.
 */
#include <QTest>

#include "core/errors.h"
#include "shell/app_scope.h"
#include "state/app_state.h"
#include "support/temp_env.h"

class CountingView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    int rebuilds = 0;

public slots:
    void rebuild() { ++rebuilds; }
};

class TestAppScope : public QObject {
    Q_OBJECT

private slots:
    void dependentsRebuildOnEveryNotification()
    {
        TempHome home;
        AppState app;
        AppScope scope(&app);
        // A plain widget in between makes the lookup climb past the direct parent.
        QWidget middle(&scope);
        CountingView reader(&middle);
        CountingView oneOff(&middle);

        QCOMPARE(&AppScope::of(&reader), &app);
        QCOMPARE(&AppScope::of(&reader), &app);  // registering twice counts once
        QCOMPARE(&AppScope::read(&oneOff), &app);

        app.notifyListeners();
        app.notifyListeners();
        // Two notifications after two of() calls give 2 rebuilds; a doubled registration would
        // give 4.
        QCOMPARE(reader.rebuilds, 2);
        QCOMPARE(oneOff.rebuilds, 0);
        app.dispose();
    }

    void viewsOutsideAScopeAreRefused()
    {
        QWidget lonely;
        QVERIFY_THROWS_EXCEPTION(StateError, AppScope::read(&lonely));
        QVERIFY_THROWS_EXCEPTION(StateError, AppScope::of(&lonely));
    }

    void destroyedDependentsAreForgotten()
    {
        TempHome home;
        AppState app;
        AppScope scope(&app);
        auto* view = new CountingView(&scope);
        AppScope::of(view);
        delete view;
        app.notifyListeners();  // must not touch the deleted view
        app.dispose();
    }
};

QTEST_MAIN(TestAppScope)
#include "tst_app_scope.moc"
