#pragma once

// Waits for a condition (QTRY_VERIFY, QTRY_VERIFY2, QTRY_COMPARE) last up to 15 s instead of
// QtTest's 5 s: with many tests at once on two cores, or under the sanitizers, a step that takes
// 50 ms alone can take longer than 5 s. A wait that succeeds ends as soon as before; only a failure
// takes longer to report. Included by TestSupport.h and PageHarness.h, after QtTest's own header.

#include <QTest>

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 15000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 15000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 15000)
