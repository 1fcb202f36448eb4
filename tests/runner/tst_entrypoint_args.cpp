/*
 * Checks how command line arguments and UTF-16 text become the UTF-8 byte strings handed to the
 * entry function. Both conversions follow one rule: text that is not well formed turns into an
 * empty string as a whole, and is neither repaired nor dropped. The data tables hold the malformed
 * cases, and the tests after them cover null input and the length limit.
 */
#include <QTest>

#include "entrypoint_args.h"

using ArgList = QList<QByteArray>;

class TestEntrypointArgs : public QObject {
    Q_OBJECT

private slots:
    void argumentsAfterTheProgramPath_data()
    {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<ArgList>("expected");
        QTest::newRow("no arguments") << ArgList{"/opt/melvanto/melvanto"} << ArgList{};
        QTest::newRow("empty argument keeps its place") << ArgList{"melvanto", "a", "", "b"} << ArgList{"a", "", "b"};
        QTest::newRow("non-ASCII text") << ArgList{"melvanto", "简体中文", "Русский"} << ArgList{"简体中文", "Русский"};
        QTest::newRow("options Qt would take are kept")
            << ArgList{"melvanto", "-platform", "offscreen", "--x"} << ArgList{"-platform", "offscreen", "--x"};
        // The bad argument leaves an empty entry, so "b" stays third instead of moving up to
        // second.
        QTest::newRow("invalid UTF-8 becomes empty in place")
            << ArgList{"melvanto", "a", "\xff\xfe", "b"} << ArgList{"a", "", "b"};
        // 0xC3 opens a two-byte sequence whose second byte is missing; the valid "caf" before it
        // is given up too.
        QTest::newRow("truncated sequence") << ArgList{"melvanto", "caf\xc3"} << ArgList{""};
        // A surrogate written as three UTF-8 bytes is not valid UTF-8.
        QTest::newRow("encoded lone surrogate") << ArgList{"melvanto", "x\xed\xa0\x80y", "z"} << ArgList{"", "z"};
        // These two bytes spell "/" in a longer form than needed, which UTF-8 forbids.
        QTest::newRow("overlong encoding") << ArgList{"melvanto", "\xc0\xaf"} << ArgList{""};
    }

    void argumentsAfterTheProgramPath()
    {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(ArgList, expected);
        // The pointers borrow the bytes held by argv, so argv must stay unchanged until the call
        // returns.
        std::vector<const char*> pointers;
        for (const QByteArray& argument : argv) pointers.push_back(argument.constData());
        // Mirrors the null that ends main's argv; the count passed below leaves it out.
        pointers.push_back(nullptr);
        QCOMPARE(runner::entrypointArgs(int(argv.size()), pointers.data()), expected);
    }

    void noArgvGivesNoArguments() { QCOMPARE(runner::entrypointArgs(0, nullptr), ArgList{}); }

    void utf16ToUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ASCII") << QStringLiteral("play") << QByteArray("play");
        // One character outside the 16-bit range: two UTF-16 units, D83C and DFB5, become four
        // UTF-8 bytes.
        QTest::newRow("surrogate pair") << QString::fromUtf8("a\xf0\x9f\x8e\xb5") << QByteArray("a\xf0\x9f\x8e\xb5");
        QTest::newRow("lone high surrogate")
            << (QStringLiteral("a") + QChar(0xD83C) + QStringLiteral("b")) << QByteArray();
        QTest::newRow("lone low surrogate at the end") << (QStringLiteral("ab") + QChar(0xDFB5)) << QByteArray();
        QTest::newRow("high surrogate at the end") << (QStringLiteral("ab") + QChar(0xD83C)) << QByteArray();
    }

    void utf16ToUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(runner::toUtf8(QStringView(text)), expected);
        // The pointer overload gets no length and relies on the terminating zero that utf16()
        // provides.
        QCOMPARE(runner::toUtf8(reinterpret_cast<const char16_t*>(text.utf16())), expected);
    }

    void nullTextGivesEmpty() { QCOMPARE(runner::toUtf8(static_cast<const char16_t*>(nullptr)), QByteArray()); }

    void longTextIsCutAtTheLimit()
    {
        // Each "x" is one unit and one byte, so the size of the result in bytes equals the number
        // of units kept.
        const QString longText(runner::kMaxConvertedUnits + 100, QLatin1Char('x'));
        QCOMPARE(runner::toUtf8(reinterpret_cast<const char16_t*>(longText.utf16())).size(),
                 runner::kMaxConvertedUnits);

        // A cut that splits a surrogate pair leaves an unpaired half: nothing.
        QString split(runner::kMaxConvertedUnits - 1, QLatin1Char('x'));
        // The pair fills the last unit within the limit and the first one beyond it, so the cut
        // keeps only its high half.
        split += QString::fromUtf8("\xf0\x9f\x8e\xb5");
        QCOMPARE(runner::toUtf8(QStringView(split)), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestEntrypointArgs)
#include "tst_entrypoint_args.moc"
