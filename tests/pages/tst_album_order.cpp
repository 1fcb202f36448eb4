#include <QTest>

#include "pages/library/album_order.h"

// The shelf's title and release orders over a small library, and the
// timeline ticks and hover labels each order gives.

namespace {

data::Album orderAlbum(const QString& id, const QString& title, qint64 year = 0, std::optional<QDate> released = {})
{
    data::Album a;
    a.id = id;
    a.name = title;
    a.year = year;
    if (released) a.released = QDateTime(*released, QTime(0, 0));
    return a;
}

QStringList ids(const QList<data::Album>& albums)
{
    QStringList out;
    for (const auto& a : albums) out << a.id;
    return out;
}

// Titles with case, a common prefix, CJK and digits; dates with and
// without a day, bare years, undated albums between dated ones.
QList<data::Album> fixture()
{
    return {
        orderAlbum("u1", "zebra"),                            // undated
        orderAlbum("d1", "Blue", 1999, QDate(1999, 3, 1)),    // dated
        orderAlbum("y1", "blue train", 2001),                 // bare year
        orderAlbum("u2", QString::fromUtf8("晴天")),          // undated, CJK
        orderAlbum("d2", "Abbey", 2001, QDate(2001, 6, 15)),  // later in 2001 than the bare year
        orderAlbum("d3", "abc", 1999, QDate(1999, 3, 1)),     // same date as d1
        orderAlbum("y2", "1989", 1989),                       // bare year
    };
}

}  // namespace

class TestAlbumOrder : public QObject {
    Q_OBJECT

private slots:
    void orders_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // Lowercased code units: digits before letters, a shorter prefix
        // first, CJK after Latin.
        QTest::newRow("title") << library::kSortTitle << QStringList{"y2", "d2", "d3", "d1", "y1", "u1", "u2"};
        // Latest first; equal dates keep library order; undated last in
        // library order.
        QTest::newRow("release") << library::kSortReleased << QStringList{"d2", "y1", "d1", "d3", "y2", "u1", "u2"};
        QTest::newRow("any other index sorts by release") << 7 << QStringList{"d2", "y1", "d1", "d3", "y2", "u1", "u2"};
    }
    void orders()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(library::orderAlbums(fixture(), sort)), expected);
    }

    void releasedPosition()
    {
        const auto dated = orderAlbum("a", "a", 0, QDate(2024, 3, 11));
        QCOMPARE(*library::_releasedAt(dated), 2024 + 2 / 12.0 + 10 / 365.0);
        QCOMPARE(library::_releasedText(dated), QStringLiteral("2024"));
        QCOMPARE(*library::_releasedAt(orderAlbum("b", "b", 1987)), 1987.0);
        QCOMPARE(library::_releasedText(orderAlbum("b", "b", 1987)), QStringLiteral("1987"));
        QVERIFY(!library::_releasedAt(orderAlbum("c", "c")).has_value());
        QCOMPARE(library::_releasedText(orderAlbum("c", "c")), QString());
    }

    void releaseTicks()
    {
        const auto ordered = library::orderAlbums(fixture(), library::kSortReleased);
        // d2 2001, y1 2001, d1 1999, d3 1999, y2 1989, undated x2.
        const auto ticks = library::timelineTicks(ordered, library::kSortReleased, 2);
        const QList<library::TimelineTick> expected{
            {0, 0, false, "2001"},
            {0, 2, true, "1999"},
            {0, 4, false, "1989"},
        };
        QCOMPARE(ticks, expected);
        const auto decades =
            library::timelineTicks({orderAlbum("a", "a", 2010), orderAlbum("b", "b", 2005), orderAlbum("c", "c", 2004)},
                                   library::kSortReleased, 0);
        QCOMPARE(decades.size(), 3);
        QCOMPARE(decades[0].level, 2);
        QCOMPARE(decades[1].level, 1);
        QCOMPARE(decades[2].level, 0);

        QCOMPARE(library::timelineLabel(ordered[0], library::kSortReleased), QStringLiteral("2001.06"));
        QCOMPARE(library::timelineLabel(ordered[1], library::kSortReleased), QStringLiteral("2001"));
        QCOMPARE(library::timelineLabel(ordered[5], library::kSortReleased), QStringLiteral("zebra"));
    }

    void titleTicks()
    {
        const auto ordered = library::orderAlbums(fixture(), library::kSortTitle);
        // 1989, Abbey, abc, Blue, blue train, zebra, 晴天
        const auto ticks = library::timelineTicks(ordered, library::kSortTitle, 2);
        const QList<library::TimelineTick> expected{
            {0, 0, false, "#"},
            {0, 1, true, "A"},
            {0, 3, false, "B"},
            {0, 5, false, "Z"},
        };
        QCOMPARE(ticks, expected);
        QCOMPARE(library::timelineLabel(ordered[6], library::kSortTitle), QString::fromUtf8("晴天"));
        QVERIFY(library::timelineTicks({}, library::kSortTitle, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAlbumOrder)
#include "tst_album_order.moc"
