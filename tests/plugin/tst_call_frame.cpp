// Calls read from the text of their frames, and the frames left to the full
// JSON reading.
#include <QTest>

#include "plugin/call_frame.h"

// Holds readCallFrame to two promises: a frame in the exact compact form gives its id, operation
// and untouched parameter text, and a frame outside that form gives no value instead of a wrong
// one.
class TestCallFrame : public QObject {
    Q_OBJECT

private slots:
    void callsAreReadFromTheirText_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("params");
        QTest::newRow("no parameters") << QByteArray(R"(["call",1,"home",null])") << qint64(1) << "home"
                                       << QByteArray("null");
        // The parameters hold an escaped quote, a closing bracket inside a string and nested
        // brackets, so a search for the first ] or } would cut them short.
        QTest::newRow("an object, kept as it came")
            << QByteArray("[\"call\",42,\"search\",{\"keyword\":\"a \\\"b\\\" ]\",\"n\":[1,{\"x\":null}]}]")
            << qint64(42) << "search" << QByteArray("{\"keyword\":\"a \\\"b\\\" ]\",\"n\":[1,{\"x\":null}]}");
        QTest::newRow("text beyond ASCII in the parameters")
            << QByteArray("[\"call\",7,\"echo\",{\"t\":\"Café 𝄞 \\u00e9\"}]") << qint64(7) << "echo"
            << QByteArray("{\"t\":\"Café 𝄞 \\u00e9\"}");
        // Eighteen nines stay below the qint64 maximum of 9223372036854775807, which has nineteen
        // digits, so no id of this length can overflow.
        QTest::newRow("the largest id") << QByteArray(R"(["call",999999999999999999,"x",{}])")
                                        << qint64(999999999999999999) << "x" << QByteArray("{}");
        QTest::newRow("id 0") << QByteArray(R"(["call",0,"x",null])") << qint64(0) << "x" << QByteArray("null");
    }

    void callsAreReadFromTheirText()
    {
        QFETCH(QByteArray, frame);
        QFETCH(qint64, id);
        QFETCH(QString, op);
        QFETCH(QByteArray, params);
        const std::optional<plugin::CallFrame> call = plugin::readCallFrame(frame);
        QVERIFY(call);
        QCOMPARE(call->id, id);
        QCOMPARE(call->op, op);
        // opText covers the operation with its quotes, as in "home", while op is the bare name.
        // Latin-1 is enough here because the operations in the rows are ASCII.
        QCOMPARE(call->opText.toByteArray(), QByteArray("\"" + op.toLatin1() + "\""));
        QCOMPARE(call->paramsText.toByteArray(), params);
    }

    void otherFramesAreLeftToTheFullReading_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("another message") << QByteArray(R"(["setting","k","v"])");
        // The head reads well in this row and the next ones, so refusing them takes a check of the
        // parameters up to the end of the frame.
        QTest::newRow("not JSON after the head") << QByteArray(R"(["call",1,"x",{"a":}])");
        QTest::newRow("parameters cut short") << QByteArray(R"(["call",1,"x",{"a":1])");
        QTest::newRow("an element after the parameters") << QByteArray(R"(["call",1,"x",{"a":1},2])");
        QTest::newRow("null and more") << QByteArray(R"(["call",1,"x",null,2])");
        QTest::newRow("no parameters element") << QByteArray(R"(["call",1,"x"])");
        QTest::newRow("a list as parameters") << QByteArray(R"(["call",1,"x",[1]])");
        QTest::newRow("malformed UTF-8 in the parameters") << QByteArray("[\"call\",1,\"x\",{\"a\":\"\xff\"}]");
        QTest::newRow("a lone surrogate escape") << QByteArray("[\"call\",1,\"x\",{\"a\":\"\\ud800\"}]");
        // The brackets balance, so the depth of 600 lists inside the object is the one thing to
        // refuse here.
        QTest::newRow("nested deeper than the parser allows")
            << QByteArray(R"(["call",1,"x",{"a":)") + QByteArray(600, '[') + QByteArray(600, ']') + "}]";
        QTest::newRow("an escape in the operation") << QByteArray("[\"call\",1,\"a\\\"b\",null]");
        QTest::newRow("an operation beyond ASCII") << QByteArray(R"(["call",1,"é",null])");
        QTest::newRow("a negative id") << QByteArray(R"(["call",-1,"x",null])");
        QTest::newRow("a leading zero") << QByteArray(R"(["call",01,"x",null])");
        QTest::newRow("a fraction") << QByteArray(R"(["call",1.5,"x",null])");
        // This number would still fit a qint64; its nineteen digits are what rules it out.
        QTest::newRow("too many digits") << QByteArray(R"(["call",1234567890123456789,"x",null])");
        QTest::newRow("the id as a text") << QByteArray(R"(["call","1","x",null])");
        // Valid JSON, yet not the compact form read here, so it goes to the full reading like the
        // broken frames.
        QTest::newRow("spaces between elements") << QByteArray(R"(["call", 1, "x", null])");
    }

    void otherFramesAreLeftToTheFullReading()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!plugin::readCallFrame(frame));
    }
};

QTEST_GUILESS_MAIN(TestCallFrame)
#include "tst_call_frame.moc"
