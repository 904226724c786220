// bulletin-view: shows a bulletin the way the host shows it to callers.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/ansi_art.h"
#include "viewer/ansi_screen.h"
#include "viewer/render.h"
#include "viewer/screen.h"
#include "viewer/terminal.h"
#include "viewer/view_options.h"

namespace {

constexpr int kUsageError = 64;

constexpr const char* kVersion =
    "bulletin-view (moltnray) " MOLTNRAY_VERSION
    "\n"
    "Copyright (c) 2026 the moltnray developers.\n"
    "MIT License: free to use, change and share; there is no warranty.\n";

bool ReadAll(std::FILE* in, std::string& bytes) {
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, count);
  return !std::ferror(in);
}

// The SAUCE date of an export: the day the bulletin was written, or today
// for standard input.
std::string SauceDate(const std::string& file) {
  std::time_t when = std::time(nullptr);
  std::error_code error;
  std::filesystem::file_time_type written = std::filesystem::last_write_time(file, error);
  if (file != "-" && !error) {
    when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
  }
  char date[16] = "";
  if (const std::tm* local = std::localtime(&when))
    std::strftime(date, sizeof date, "%Y%m%d", local);
  return date;
}

// NO_COLOR set to anything but the empty text turns automatic colour off.
bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

bool Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "bulletin-view: cannot write: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

// The lines in the form the options ask for; false when they cannot be
// written (as told).
bool Show(const std::vector<viewer::ScreenLine>& lines, const viewer::ViewOptions& options) {
  const bool from_stdin = options.file == "-";
  if (options.form == viewer::OutputForm::kAnsiArt) {
    // Code page 437 bytes: a console's code page is left as it is.
    return Write(viewer::RenderAnsiArt(lines, SauceDate(options.file)));
  }

  viewer::TerminalOutput terminal;
  std::string text;
  if (options.form == viewer::OutputForm::kHtml) {
    text = viewer::RenderHtml(lines, from_stdin ? "bulletin" : options.file);
  } else {
    bool colour =
        options.colour == viewer::ColourChoice::kAlways ||
        (options.colour == viewer::ColourChoice::kAuto && terminal.shows_colour && !NoColorAsked());
    text = colour ? viewer::RenderAnsi(lines) : viewer::RenderPlain(lines);
  }
  return Write(text);
}

}  // namespace

int main(int argc, char** argv) {
  viewer::ViewOptions options = viewer::ParseViewOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "bulletin-view: %s\nTry 'bulletin-view --help' for more information.\n",
                 options.error.c_str());
    return kUsageError;
  }
  if (options.help) return Write(viewer::kViewUsage) ? 0 : 1;
  if (options.version) return Write(kVersion) ? 0 : 1;

  viewer::UseBinaryStandardStreams();
  const bool from_stdin = options.file == "-";
  std::FILE* in = from_stdin ? stdin : std::fopen(options.file.c_str(), "rb");
  std::string bytes;
  if (in == nullptr || !ReadAll(in, bytes)) {
    std::fprintf(stderr, "bulletin-view: cannot read %s: %s\n",
                 from_stdin ? "standard input" : options.file.c_str(), std::strerror(errno));
    if (in != nullptr && !from_stdin) std::fclose(in);
    return 1;
  }
  if (!from_stdin) std::fclose(in);
  // An .ANS file, one of ours or another program's, is shown as its @X
  // bulletin would be.
  viewer::Screen screen = viewer::ParseScreen(bytes);
  if (!Show(screen.lines, options)) return 1;
  if (screen.cut_after > 0) {
    // Told after the lines that are shown, so that a terminal shows it last.
    std::fprintf(stderr,
                 "bulletin-view: %s: text past line %d, where the screen ends, is not shown\n",
                 from_stdin ? "standard input" : options.file.c_str(), screen.cut_after);
    return 1;
  }
  return 0;
}
