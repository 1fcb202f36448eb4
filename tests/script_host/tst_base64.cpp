// The globals btoa and atob that the library adds to the engine.
#include <QTest>

#include "engine_fixture.h"

class TestBase64 : public QObject {
    Q_OBJECT

private slots:
    // Expressions are JavaScript source inside C++ literals, so a doubled backslash leaves the
    // escape for the script to read.
    void behavesLikeTheWebGlobals_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("btoa empty") << QByteArray("btoa('')") << "";
        // Five bytes are one full group of three plus two, which give three digits and one "=".
        QTest::newRow("btoa one padding") << QByteArray("btoa('hello')") << "aGVsbG8=";
        QTest::newRow("btoa two paddings") << QByteArray("btoa('a')") << "YQ==";
        // The bits of FF FE 00 split into 63, 63, 56 and 0, the digits "/", "/", "4" and "A".
        QTest::newRow("btoa bytes above 0x7f and NUL") << QByteArray("btoa('\\xff\\xfe\\x00')") << "//4A";
        QTest::newRow("btoa converts to string") << QByteArray("btoa(123)") << "MTIz";
        QTest::newRow("btoa beyond Latin-1")
            << QByteArray("btoa('\\u20ac')")
            << "threw InvalidCharacterError: btoa: the string has characters outside of Latin1";
        QTest::newRow("btoa without argument") << QByteArray("btoa()") << "threw TypeError: btoa: 1 argument required";
        QTest::newRow("atob padded") << QByteArray("atob('aGVsbG8=')") << "hello";
        QTest::newRow("atob unpadded") << QByteArray("atob('aGVsbG8')") << "hello";
        QTest::newRow("atob skips ASCII whitespace") << QByteArray("atob(' aGVs\\nbG8=\\t')") << "hello";
        // "R" is 010001: its top two bits complete the "a", and the last four, 0001, are dropped
        // although they are not zero.
        QTest::newRow("atob ignores leftover bits") << QByteArray("atob('YR==')") << "a";
        // Reported as character codes, so bytes that don't print can be compared as plain text.
        QTest::newRow("atob bytes above 0x7f")
            << QByteArray("Array.from(atob('//4A'), c => c.charCodeAt(0)).join()") << "255,254,0";
        // Four digits make three bytes, and the fifth carries six bits, too few for another byte.
        QTest::newRow("atob length leaving one digit")
            << QByteArray("atob('aGVsb')") << "threw InvalidCharacterError: atob: the string is not correctly encoded";
        QTest::newRow("atob padding in the middle")
            << QByteArray("atob('aG=sbG8=')")
            << "threw InvalidCharacterError: atob: the string is not correctly encoded";
        // Seven digits call for exactly one "="; leaving it out is accepted, a second one is not.
        QTest::newRow("atob too much padding")
            << QByteArray("atob('aGVsbG8==')")
            << "threw InvalidCharacterError: atob: the string is not correctly encoded";
        QTest::newRow("atob non-ASCII") << QByteArray("atob('\\u00e9AAA')")
                                        << "threw InvalidCharacterError: atob: the string is not correctly encoded";
        // 256 bytes fill 86 groups of three, the last one padded, and 86 x 4 = 344 digits.
        QTest::newRow("all bytes round-trip")
            << QByteArray(
                   "(() => { let s = ''; for (let i = 0; i < 256; i++) s += String.fromCharCode(i);"
                   " return atob(btoa(s)) === s && btoa(s).length })()")
            << "344";
    }
    void behavesLikeTheWebGlobals()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QString, expected);
        Engine engine;
        // value() turns an exception into "threw <name>: <message>", so rows that fail and rows
        // that succeed are compared the same way.
        QCOMPARE(engine.value(expression), expected);
    }

    void errorsAreErrorObjects()
    {
        Engine engine;
        // The rows above read only name and message, which a plain object could carry too; this
        // checks the prototype chain.
        QCOMPARE(engine.value("(() => { try { atob('!') } catch (e) { return e instanceof Error } })()"),
                 QString("true"));
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
