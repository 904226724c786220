#ifndef MOLTNRAY_TESTS_SUPPORT_GOLDEN_H_
#define MOLTNRAY_TESTS_SUPPORT_GOLDEN_H_

#include <gtest/gtest.h>

#include <string>

// Whole outputs that were read and checked once, in tests/golden/.

// The path of the golden file `name`, a path below tests/golden/.
std::string GoldenPath(const std::string& name);

// The bytes of the golden file `name`.
std::string Golden(const std::string& name);

// Whether `actual` is the golden file `name`, byte for byte; a failure shows
// the first line that differs. With MOLTNRAY_UPDATE_GOLDENS=1 in the
// environment it writes `actual` as the golden file instead and succeeds.
::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& name);

#endif  // MOLTNRAY_TESTS_SUPPORT_GOLDEN_H_
