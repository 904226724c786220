// bulletin-view: shows a bulletin the way the host shows it to callers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "viewer/render.h"
#include "viewer/screen.h"

namespace {

constexpr const char* kUsage =
    "Usage: bulletin-view [--plain | --html] FILE\n"
    "Shows a bulletin with the host's @X colour codes and code page 437 as a\n"
    "UTF-8 terminal shows them. FILE - reads standard input.\n"
    "\n"
    "  (default)  UTF-8 text with ANSI colours\n"
    "  --plain    UTF-8 text without colours\n"
    "  --html     one standalone HTML page in the same colours\n"
    "  --help     this text\n";

enum class Form { kAnsi, kPlain, kHtml };

bool ReadAll(std::FILE* in, std::string& bytes) {
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, count);
  return !std::ferror(in);
}

}  // namespace

int main(int argc, char** argv) {
  Form form = Form::kAnsi;
  std::string file;
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument == "--plain") {
      form = Form::kPlain;
    } else if (argument == "--html") {
      form = Form::kHtml;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      std::fprintf(stderr, "bulletin-view: unknown option %s\n%s", argument.c_str(), kUsage);
      return 64;
    } else if (have_file) {
      std::fprintf(stderr, "bulletin-view: one FILE only\n%s", kUsage);
      return 64;
    } else {
      file = argument;
      have_file = true;
    }
  }
  if (!have_file) {
    std::fputs(kUsage, stderr);
    return 64;
  }

  std::string bytes;
  if (file == "-") {
    if (!ReadAll(stdin, bytes)) {
      std::fprintf(stderr, "bulletin-view: cannot read standard input: %s\n", std::strerror(errno));
      return 1;
    }
  } else {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr || !ReadAll(in, bytes)) {
      std::fprintf(stderr, "bulletin-view: cannot read %s: %s\n", file.c_str(),
                   std::strerror(errno));
      if (in != nullptr) std::fclose(in);
      return 1;
    }
    std::fclose(in);
  }

  std::vector<viewer::ScreenLine> lines = viewer::ParseBulletin(bytes);
  std::string text = form == Form::kPlain ? viewer::RenderPlain(lines)
                     : form == Form::kHtml
                         ? viewer::RenderHtml(lines, file == "-" ? "bulletin" : file)
                         : viewer::RenderAnsi(lines);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "bulletin-view: cannot write: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
