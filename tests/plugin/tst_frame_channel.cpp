// The program's end of a worker's channel: a frame it cannot read is told
// with its first bytes, in its turn among the messages, and tells which call
// it answered.
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "plugin/frame_channel.h"
#include "plugin/worker_protocol.h"
#include "support/json_text.h"

namespace {

// A frame is the length of the text as four bytes, highest first, then the text. The length does
// not include those four bytes: ["closed"] is announced as 10.
QByteArray framed(const QByteArray& text)
{
    char head[4];
    qToBigEndian<quint32>(quint32(text.size()), head);
    return QByteArray(head, 4) + text;
}

}  // namespace

class TestFrameChannel : public QObject {
    Q_OBJECT

private slots:
    void unreadableFramesAreToldInTheirTurn_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("told");
        QTest::newRow("a result") << QByteArray(R"(["result",7,true,"x"])") << R"(message ["result",7,true,"x"])";
        QTest::newRow("a lone surrogate") << QByteArray(R"(["result",7,true,"x\ud800"])") << "unreadable 7";
        // Not a raw string, so \xff is one real byte, which can occur nowhere in UTF-8.
        QTest::newRow("bytes that are not UTF-8") << QByteArray("[\"result\",8,true,\"x\xff\"]") << "unreadable 8";
        // The length in front matches the shortened text, so the frame arrives complete and it is
        // the JSON inside that breaks off.
        QTest::newRow("cut short") << QByteArray("[\"result\",9,true,\"x") << "unreadable 9";
        // A log line answers no call, so there is no id to tell.
        QTest::newRow("not a result") << QByteArray(R"(["log","warn","\udc00"])") << "unreadable none";
        // Large frames are parsed on another thread; the next frame still waits.
        QTest::newRow("large, parsed aside")
            << QByteArray(R"(["result",10,true,")") + QByteArray(400 * 1024, 'x') + QByteArray(R"(\ud800"])")
            << "unreadable 10";
    }

    void unreadableFramesAreToldInTheirTurn()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, told);
        int fds[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        plugin::FrameChannel channel(fds[0]);
        channel.setParseOffThread(true);
        // Both signals write into this one list, which makes their order relative to each other
        // visible.
        QStringList events;
        connect(&channel, &plugin::FrameChannel::message, this,
                [&](Json& message) { events.append("message " + dumped(message)); });
        connect(&channel, &plugin::FrameChannel::unreadable, this, [&](const QByteArray& head) {
            // Only the start of the frame is handed over, even for the large one; that is enough,
            // as the id follows right after the tag.
            QVERIFY(head.size() <= plugin::FrameChannel::unreadableHead);
            const std::optional<qint64> id = plugin::resultIdOf(head);
            events.append("unreadable " + (id ? QString::number(*id) : QString("none")));
        });
        // A large frame fills the socket before the channel reads it.
        std::thread writer([&, bytes = framed(frame) + framed(R"(["closed"])")] {
            qsizetype sent = 0;
            while (sent < bytes.size()) {
                // send may take only part of the bytes, hence the loop. With MSG_NOSIGNAL a closed
                // other end gives an error here instead of a SIGPIPE that would end the test
                // program.
                const ssize_t n = ::send(fds[1], bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        });
        // A guard, because a failed check returns early and destroying a thread that was not
        // joined ends the process. The order matters: closing the channel frees a blocked writer,
        // join waits for it, and only then may its socket be closed.
        const auto ending = qScopeGuard([&] {
            channel.close();  // a writer still blocked gets a failure
            writer.join();
            ::close(fds[1]);
        });
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 20000);
        // ["closed"] must come second even when the frame before it is still being parsed on
        // another thread.
        QCOMPARE(events, (QStringList{told, R"(message ["closed"])"}));
    }

    void resultIdsAreReadAsTheWorkerWritesThem_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::newRow("a result") << QByteArray(R"(["result",12,false,[)") << qint64(12);
        // The comma proves that the number is complete; the rest of the frame is not needed.
        QTest::newRow("cut after the comma") << QByteArray(R"(["result",3,)") << qint64(3);
        // Without a comma, 34 could be the beginning of 345, so no id is given rather than a wrong
        // one.
        QTest::newRow("cut inside the id") << QByteArray(R"(["result",34)") << qint64(-1);
        QTest::newRow("another tag") << QByteArray(R"(["ask",12,"x",{}])") << qint64(-1);
        // Valid JSON with the same meaning, but the spaces differ: the head is matched by its
        // exact form and not parsed.
        QTest::newRow("written another way") << QByteArray(R"([ "result", 12, true])") << qint64(-1);
        // These 19 digits would still fit into a qint64, so it is the length that is refused and
        // not an overflow.
        QTest::newRow("an id too long") << QByteArray(R"(["result",1234567890123456789,true])") << qint64(-1);
    }

    void resultIdsAreReadAsTheWorkerWritesThem()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, id);
        // -1 stands for "no id", so no row may use it as a real one.
        QCOMPARE(plugin::resultIdOf(head).value_or(-1), id);
    }
};

QTEST_GUILESS_MAIN(TestFrameChannel)
#include "tst_frame_channel.moc"
