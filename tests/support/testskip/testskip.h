#pragma once

#include <QString>
#include <QTest>
#include <QtTest/private/qtestlog_p.h>

#include <cstdio>
#include <cstdlib>

// The exit code of a test program that could not run here; every CTest test
// registers it as its skip code (SKIP_RETURN_CODE), so CTest lists the test
// as skipped, never as passed.
constexpr int kTestSkipExitCode = 77;

// Ends a test program that cannot run at all here (a peer program missing, no
// network namespace) with the skip code, after saying why. A QSKIP in
// initTestCase() would end the program with success instead. Call it first in
// initTestCase(), before the test has started anything: the process ends at
// once, without cleaning up.
[[noreturn]] inline void skipWholeTest(const QString &reason)
{
    std::fprintf(stderr, "SKIP: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(kTestSkipExitCode);
}

// The result of a test program whose every case skipped (a QSKIP in each test
// function, or in each row) is the skip code, so CTest lists it as skipped;
// a program that passed or failed any case keeps QtTest's result. QtTest
// counts initTestCase() and cleanupTestCase() as passes of their own.
inline int skipCodeWhenAllSkipped(int result)
{
    if (result == 0 && QTestLog::failCount() == 0 && QTestLog::skipCount() > 0 && QTestLog::passCount() <= 2)
        return kTestSkipExitCode;
    return result;
}

// QTEST_MAIN, ending with the skip code when every case skipped.
#define ZARVEL_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        QTEST_MAIN_SETUP()                                                                                   \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return skipCodeWhenAllSkipped(QTest::qExec(&tc, argc, argv));                                        \
    }
