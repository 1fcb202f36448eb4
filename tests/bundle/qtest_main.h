// Included before each test file of a bundle program: QTEST_MAIN and
// QTEST_GUILESS_MAIN then register the test instead of defining main().
#pragma once

#include <QTest>

#include "bundle/registry.h"

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                \
    static int runBundled##TestObject(int argc, char* argv[])              \
    {                                                                      \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__                                                        \
        TestObject tc;                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                         \
        return QTest::qExec(&tc, argc, argv);                              \
    }                                                                      \
    [[maybe_unused]] static const bool bundled##TestObject = test_bundle::add(__FILE__, runBundled##TestObject);
