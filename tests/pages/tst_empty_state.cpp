/*
 * Checks which widget a library tab gets in place of its items, and that the buttons on it act on
 * the app. Both tests write straight into the loading and error sets of the snapshot the fixture
 * app hands out, then call the builder, so that state has to be in place before the call. The
 * table-driven test compares the kind of widget and its texts; the other one shows the widgets in
 * a real page, clicks them and looks at what changed in the app.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "pages/common/notice.h"
#include "pages/library/empty_state.h"
#include "state/source_library.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"

// The empty state of a library tab: an error of its kind with Retry, a
// loading notice, or the tab's empty message with the way to search; and
// nothing while the tab has items, whatever else its kind reports.

namespace {

enum class Shown { nothing, error, loading, empty };

}  // namespace

// Lets the enum travel through the QVariant-based test table; the macro specialises a Qt template,
// so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Shown)

class TestEmptyState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests compare labels as literal English text, so the locale is fixed before any of
        // them runs.
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void whatATabShows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<Shown>("shown");
        QTest::newRow("albums loaded, none") << "albums" << 0 << false << false << Shown::empty;
        QTest::newRow("tracks still loading") << "tracks" << 0 << false << true << Shown::loading;
        QTest::newRow("playlists failed") << "playlists" << 0 << true << false << Shown::error;
        QTest::newRow("an error wins over loading") << "artists" << 0 << true << true << Shown::error;
        QTest::newRow("items despite an error") << "albums" << 3 << true << false << Shown::nothing;
        QTest::newRow("items while loading") << "tracks" << 12 << false << true << Shown::nothing;
    }

    void whatATabShows()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(bool, failed);
        QFETCH(bool, loading);
        QFETCH(Shown, shown);
        FixtureApp f;
        const std::shared_ptr<SourceLibrary> library = f->library();
        QVERIFY(library);
        // The snapshot as a load in progress leaves it; another kind's error stays there.
        library->loading.clear();
        library->errors.clear();
        // The stray error never lands on the kind under test: the albums row puts it under tracks,
        // the other rows under albums. The tracks row therefore expects loading although albums
        // has failed.
        library->errors.insert(kind == "albums" ? QStringLiteral("tracks") : QStringLiteral("albums"),
                               std::make_exception_ptr(SourceError(SourceErrorKind::failed, "other tab")));
        // A different error kind from the stray one, so the notice's text also tells which of the
        // two was picked.
        if (failed)
            library->errors.insert(kind, std::make_exception_ptr(SourceError(SourceErrorKind::signIn, QString())));
        if (loading) library->loading.insert(kind);

        // No parent is passed, so the pointer owns the view; null is the expected result when the
        // tab has items.
        std::unique_ptr<QWidget> view(library::_emptyState(*f, kind, count, QStringLiteral("No albums yet")));
        switch (shown) {
            case Shown::nothing: QVERIFY(!view); return;
            case Shown::error: {
                auto* notice = qobject_cast<Notice*>(view.get());
                QVERIFY(notice);
                QCOMPARE(notice->message(), QStringLiteral("Sign in required"));
                QVERIFY(notice->actionButton());
                QCOMPARE(notice->actionButton()->label(), QStringLiteral("Retry"));
                return;
            }
            case Shown::loading: {
                auto* notice = qobject_cast<Notice*>(view.get());
                QVERIFY(notice);
                QCOMPARE(notice->message(), QStringLiteral("Loading…"));
                QVERIFY(!notice->actionButton());
                return;
            }
            case Shown::empty: {
                auto* at = qobject_cast<library::EmptyAt*>(view.get());
                QVERIFY(at);
                auto* message = qobject_cast<EmptyMessage*>(at->view());
                QVERIFY(message);
                QCOMPARE(message->title(), QStringLiteral("No albums yet"));
                QCOMPARE(message->actionWidgets().size(), 1);
                QCOMPARE(qobject_cast<Btn*>(message->actionWidgets()[0])->label(), QStringLiteral("Go to Search"));
                return;
            }
        }
    }

    void buttonsRetryAndGoToSearch()
    {
        FixtureApp f;
        // Holding the old snapshot through the click keeps its address from being reused, so the
        // pointer comparison below is reliable.
        std::shared_ptr<SourceLibrary> library = f->library();
        library->loading.clear();
        library->errors.insert(SourceLibrary::kAlbums,
                               std::make_exception_ptr(SourceError(SourceErrorKind::failed, "Gone fishing")));
        QWidget page;
        page.resize(800, 600);
        // Declared after the page and so destroyed before it; the other way round, a child view
        // would be deleted twice.
        std::unique_ptr<QWidget> error(library::_emptyState(*f, SourceLibrary::kAlbums, 0, QString(), &page));
        error->resize(800, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        Btn* retry = qobject_cast<Notice*>(error.get())->actionButton();
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
        // The snapshot is dropped: the next look-up makes a new one.
        QVERIFY(f->library() != library);

        // Edits to the dropped snapshot would no longer reach the app, so the new one is fetched
        // and prepared.
        library = f->library();
        library->loading.clear();
        library->errors.clear();
        std::unique_ptr<QWidget> empty(
            library::_emptyState(*f, SourceLibrary::kPlaylists, 0, QStringLiteral("No playlists yet"), &page));
        empty->resize(800, 600);
        // A child added to a page already on screen stays hidden until shown itself.
        empty->show();
        auto* at = qobject_cast<library::EmptyAt*>(empty.get());
        // Centred, with its top at 35 % of the free height.
        const QRect placed = at->view()->geometry();
        QVERIFY(std::abs(placed.center().x() - 400) <= 1);
        // A message 200 px high would have its top at (600 - 200) * 0.35 = 140; one px is left for
        // rounding.
        QVERIFY(std::abs(placed.top() - int((600 - placed.height()) * 0.35)) <= 1);
        auto* search = qobject_cast<Btn*>(qobject_cast<EmptyMessage*>(at->view())->actionWidgets()[0]);
        QTRY_VERIFY(search->isVisible());
        QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
        // Compared without waiting, so the click has to change the path before it returns.
        QCOMPARE(f->path(), QStringLiteral("/search"));
    }
};

QTEST_MAIN(TestEmptyState)
#include "tst_empty_state.moc"
