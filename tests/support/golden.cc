/*
 * Reads stored outputs from the golden directory and compares them with what a test produced. A
 * comparison first asks the environment whether to rewrite the file; otherwise it opens the file,
 * reads it whole and, on a difference, walks both texts to the first unequal byte. Files are
 * opened in binary, so CR LF line ends and control bytes count in the comparison.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

bool Updating() {
  // Just the value "1" switches updating on; "0", "true" or an empty value leaves comparison in
  // force.
  const char* value = std::getenv("MOLTNRAY_UPDATE_GOLDENS");
  return value != nullptr && std::string_view(value) == "1";
}

// The line of `text` that starts at `start`, with its line end.
std::string_view LineAt(std::string_view text, std::size_t start) {
  std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string_view::npos ? end : end + 1 - start);
}

}  // namespace

std::string GoldenPath(const std::string& name) {
  return std::string(MOLTNRAY_GOLDEN_DIR) + "/" + name;
}

// A file that cannot be opened gives an empty string without an error.
std::string Golden(const std::string& name) {
  std::ifstream in(GoldenPath(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& name) {
  if (Updating()) {
    std::ofstream out(GoldenPath(name), std::ios::binary | std::ios::trunc);
    out << actual;
    // Closed before the check, so that a failed flush is reported too.
    out.close();
    if (!out) return ::testing::AssertionFailure() << "cannot write " << GoldenPath(name);
    return ::testing::AssertionSuccess();
  }
  // Opened here to tell a missing file from an empty one, which Golden returns alike.
  std::ifstream in(GoldenPath(name), std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << GoldenPath(name);
  std::string expected = Golden(name);
  if (actual == expected) return ::testing::AssertionSuccess();

  std::size_t at = 0, line = 1, start = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    if (actual[at] == '\n') {
      ++line;
      start = at + 1;
    }
    ++at;
  }
  return ::testing::AssertionFailure()
         << "differs from " << GoldenPath(name) << " (" << actual.size() << " bytes against "
         << expected.size() << ") from line " << line
         << ":\n  expected: " << ::testing::PrintToString(std::string(LineAt(expected, start)))
         << "\n  actual:   " << ::testing::PrintToString(std::string(LineAt(actual, start)))
         << "\nMOLTNRAY_UPDATE_GOLDENS=1 writes the actual output as the golden file.";
}
