// Test skips that ctest reports as skipped.
#pragma once

// Skips that show: a test program in which a function was skipped and none
// failed exits with SkippedExitCode, which ctest reports as "Skipped"
// (SKIP_RETURN_CODE), where a plain QSKIP would pass unseen.

#include <QCoreApplication>
#include <QTest>

inline constexpr int SkippedExitCode = 77;
inline bool SomethingSkipped = false;

#define TARVELO_SKIP(reason)                                                                       \
    do {                                                                                           \
        SomethingSkipped = true;                                                                   \
        QSKIP(reason);                                                                             \
    } while (false)

// The exit code of a test program whose run ended with `failures` failures.
inline int TestExitCode(int failures) {
    return failures == 0 && SomethingSkipped ? SkippedExitCode : failures;
}

// QTEST_GUILESS_MAIN with skips that show.
#define TARVELO_GUILESS_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char** argv) {                                                              \
        QCoreApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return TestExitCode(QTest::qExec(&test, argc, argv));                                      \
    }
