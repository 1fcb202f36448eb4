// __host(op, json) through the C interface: what the host receives and how
// its replies reach the script.
#include <QTest>

#include "engine_fixture.h"

// Each test builds its own Engine, so recorded calls and replies do not leak from one row to the
// next. The checks look at both ends of a call: engine.calls holds what arrived at the host, while
// engine.value, engine.out and engine.error() show what came back to the script.
class TestHostCalls : public QObject {
    Q_OBJECT

private slots:
    void hostReceivesOperationAndExactBytes()
    {
        Engine engine;
        // A NUL inside the data and non-ASCII text travel by length, as UTF-8.
        QCOMPARE(engine.eval("__host('storage.get', '{\"k\":\"\u00e9\\u0000\u4e2d\"}')"), 0);
        QCOMPARE(engine.calls.size(), 1);
        QCOMPARE(engine.calls[0].op, QByteArray("storage.get"));
        // The explicit length is needed because the literal holds a NUL, where the plain
        // constructor would stop. It counts 6 bytes up to the opening quote of the value, 2 + 1 +
        // 3 for its characters and 2 for the closing quote and brace: 14.
        QCOMPARE(engine.calls[0].data, QByteArray("{\"k\":\"\xc3\xa9\0\xe4\xb8\xad\"}", 14));
    }

    void argumentsAreConvertedToStrings()
    {
        Engine engine;
        // Neither argument is a string: the number must arrive as "7", and the object as the
        // result of its own toString.
        QCOMPARE(engine.eval("__host(7, {toString() { return 'obj' }})"), 0);
        QCOMPARE(engine.calls.size(), 1);
        QCOMPARE(engine.calls[0].op, QByteArray("7"));
        QCOMPARE(engine.calls[0].data, QByteArray("obj"));
    }

    void refusedWithoutCallingTheHost_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one argument") << QByteArray("__host('op')") << "threw TypeError: __host(op, json)";
        QTest::newRow("no argument") << QByteArray("__host()") << "threw TypeError: __host(op, json)";
        // The host reads the name up to a NUL, so it would see another name.
        QTest::newRow("operation name with a NUL")
            << QByteArray("__host('storage.get\\0.clear', '')")
            << "threw TypeError: __host: the operation name contains a NUL character";
        // Conversion runs script code, which may throw. That exception must come out unchanged,
        // and before the host is called.
        QTest::newRow("operation conversion throws")
            << QByteArray("__host({toString() { throw new RangeError('no name') }}, '')")
            << "threw RangeError: no name";
        QTest::newRow("data conversion throws")
            << QByteArray("__host('op', {toString() { throw new RangeError('no data') }})")
            << "threw RangeError: no data";
    }
    void refusedWithoutCallingTheHost()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QString, expected);
        Engine engine;
        QCOMPARE(engine.value(expression), expected);
        // The error text alone would not show that the refusal came before the call, so the record
        // of calls must be empty as well.
        QVERIFY(engine.calls.isEmpty());
    }

    void replyReachesScript_data()
    {
        // Each reply is one qjs_reply call; a null byte array stands for data NULL.
        QTest::addColumn<QByteArrayList>("replies");
        QTest::addColumn<QList<bool>>("errorFlags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArrayList{"pong"} << QList<bool>{false} << "string pong 4";
        // QByteArray("") is empty but not null, so it goes out as a valid pointer with size 0 and
        // must give an empty string, not undefined. Two spaces stand in the expected text because
        // nothing is printed between them.
        QTest::newRow("empty text") << QByteArrayList{QByteArray("")} << QList<bool>{false} << "string  0";
        // The length counts UTF-16 units: the first character takes one and the second, outside
        // the basic plane, takes two, hence 3.
        QTest::newRow("utf-8 text") << QByteArrayList{"\xe4\xb8\xad\xf0\x9f\x98\x80"} << QList<bool>{false}
                                    << QString::fromUtf8("string \xe4\xb8\xad\xf0\x9f\x98\x80 3");
        QTest::newRow("no reply") << QByteArrayList{QByteArray()} << QList<bool>{false} << "undefined undefined -";
        QTest::newRow("qjs_reply not called") << QByteArrayList{} << QList<bool>{} << "undefined undefined -";
        // The error flag decides even without data: the call throws an Error with an empty message
        // instead of returning undefined.
        QTest::newRow("no reply with error flag")
            << QByteArrayList{QByteArray()} << QList<bool>{true} << "threw Error: ";
        QTest::newRow("error text") << QByteArrayList{"nope"} << QList<bool>{true} << "threw Error: nope";
        // The first reply is an error and the second is not, so the flag must be replaced together
        // with the text.
        QTest::newRow("later reply replaces earlier")
            << QByteArrayList{"first", "second"} << QList<bool>{true, false} << "string second 6";
    }
    void replyReachesScript()
    {
        QFETCH(QByteArrayList, replies);
        QFETCH(QList<bool>, errorFlags);
        QFETCH(QString, expected);
        Engine engine;
        // The lambda reads replies and errorFlags by reference and by the same index, so a row
        // must give both lists the same length.
        engine.answer = [&](qjs_handle* handle, const Engine::Call&) {
            for (qsizetype i = 0; i < replies.size(); ++i) {
                const QByteArray& reply = replies[i];
                qjs_reply(handle, reply.isNull() ? nullptr : reinterpret_cast<const uint8_t*>(reply.constData()),
                          size_t(reply.size()), errorFlags[i] ? 1 : 0);
            }
        };
        QCOMPARE(engine.value("(() => { const r = __host('ping', ''); "
                              "return typeof r + ' ' + r + ' ' + (r === undefined ? '-' : r.length) })()"),
                 expected);
        QCOMPARE(engine.calls.size(), 1);
    }

    void errorReplyIsCutTo255Bytes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("message");
        const QByteArray x254(254, 'x');
        // 300 single-byte characters lose exactly the 45 bytes past the limit.
        QTest::newRow("ascii") << QByteArray(300, 'x') << QByteArray(255, 'x');
        // The cut falls inside a character: the message ends before it.
        QTest::newRow("two-byte character across the cut") << x254 + "\xc3\xa9yy" << x254;
        // The character fills bytes 254 to 257, so two of its four bytes would fit; all four must
        // go, leaving 253.
        QTest::newRow("four-byte character across the cut")
            << QByteArray(253, 'x') + "\xf0\x9f\x8e\xb5" << QByteArray(253, 'x');
        // 253 + 2 is exactly 255: the last character is complete and must stay, and only the z is
        // dropped.
        QTest::newRow("character ending at the cut")
            << QByteArray(253, 'x') + "\xc3\xa9z" << QByteArray(253, 'x') + "\xc3\xa9";
    }
    void errorReplyIsCutTo255Bytes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, message);
        Engine engine;
        engine.answer = replyWith(reply, true);
        // The second call stands outside the try block, so status 0 also requires that reporting
        // the message does not itself throw.
        QCOMPARE(engine.eval("try { __host('op', '') } catch (e) { __host('out', e.message) }"), 0);
        QCOMPARE(engine.out, message);
    }

    void errorReplyIsACatchableErrorWithStack()
    {
        Engine engine;
        engine.answer = replyWith("refused", true);
        QCOMPARE(engine.eval("function call() { return __host('op', '') }\n"
                             "try { call() } catch (e) {\n"
                             "  __host('out', [e instanceof Error, e.name, e.message,\n"
                             "                 e.stack.includes('at call (lib/a.js')].join())\n"
                             "}",
                             "lib/a.js"),
                 0);
        // join() puts commas between the four results. The last one needs both the function's name
        // and the script name passed to eval to appear in the stack.
        QCOMPARE(engine.out, QByteArray("true,Error,refused,true"));
    }

    void uncaughtErrorReplyEndsTheEvaluation()
    {
        Engine engine;
        engine.answer = replyWith("storage is full (8 MB)", true);
        QCOMPARE(engine.eval("__host('storage.set', '{}'); __host('after', '')", "main.js"), 1);
        QVERIFY(engine.error().startsWith("Error: storage is full (8 MB)\n"));
        // The second __host call must not be reached once the first has thrown, so one recorded
        // call is expected.
        QCOMPARE(engine.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHostCalls)
#include "tst_host_calls.moc"
