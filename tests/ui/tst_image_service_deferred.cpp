#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "ui/image_service.h"
#include "ui/theme_tokens.h"

// A slot that defers its loads: a request the cache cannot serve starts the
// loader from the event loop, not inside the call; a request replaced or a
// slot gone by then loads nothing; a cached image is there at once.

namespace {

// A loader that answers at once and counts the addresses it was asked for.
struct CountingLoader {
    QStringList asked;

    void install()
    {
        ImageService::instance().setLoader([this](QString url, int width) -> QCoro::Task<QImage> {
            asked << url;
            QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
            image.fill(theme::rgba(0xFF336699));
            co_return image;
        });
    }
};

}  // namespace

class TestImageServiceDeferred : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ImageService::instance().setLoader({}); }

    void aDeferredRequestLoadsFromTheEventLoop_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("deferred") << true;
        QTest::newRow("at once") << false;
    }
    void aDeferredRequestLoadsFromTheEventLoop()
    {
        QFETCH(bool, deferred);
        CountingLoader loader;
        loader.install();
        QWidget owner;
        ImageSlot slot(&owner);
        slot.setDeferred(deferred);
        slot.request(QStringLiteral("mem://a"), 40);
        // An answering loader has run inside the call only when not deferred.
        QCOMPARE(loader.asked.size(), deferred ? 0 : 1);
        QCOMPARE(slot.state(), deferred ? ImageSlot::State::loading : ImageSlot::State::loaded);
        QTRY_COMPARE(slot.state(), ImageSlot::State::loaded);
        QCOMPARE(loader.asked, QStringList{QStringLiteral("mem://a")});
        QCOMPARE(slot.pixmap().width(), 40);
    }

    void aReplacedOrDroppedRequestLoadsNothing()
    {
        CountingLoader loader;
        loader.install();
        QWidget owner;
        ImageSlot slot(&owner);
        slot.setDeferred(true);
        slot.request(QStringLiteral("mem://old"), 40);
        slot.request(QStringLiteral("mem://new"), 40);
        {
            ImageSlot gone(&owner);
            gone.setDeferred(true);
            gone.request(QStringLiteral("mem://gone"), 40);
        }
        QTRY_COMPARE(slot.state(), ImageSlot::State::loaded);
        QCoreApplication::processEvents();
        QCOMPARE(loader.asked, QStringList{QStringLiteral("mem://new")});
        QCOMPARE(slot.url(), QStringLiteral("mem://new"));
    }

    void aCachedImageIsThereAtOnce()
    {
        CountingLoader loader;
        loader.install();
        QWidget owner;
        ImageSlot first(&owner);
        first.request(QStringLiteral("mem://a"), 40);
        QTRY_COMPARE(first.state(), ImageSlot::State::loaded);
        ImageSlot second(&owner);
        second.setDeferred(true);
        second.request(QStringLiteral("mem://a"), 40);
        QCOMPARE(second.state(), ImageSlot::State::loaded);
        QCOMPARE(second.pixmap().cacheKey(), first.pixmap().cacheKey());
        QCOMPARE(loader.asked.size(), 1);
    }
};

QTEST_MAIN(TestImageServiceDeferred)
#include "tst_image_service_deferred.moc"
