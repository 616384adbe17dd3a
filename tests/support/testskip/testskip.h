#pragma once

#include <QString>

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
