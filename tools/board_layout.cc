/*
 * Turns a tool's command words into options, lays a board out on disk and words the message that
 * reports it. ParseToolCommandLine yields the node count and DOS name that MakeBoard takes, and
 * the BoardFiles from MakeBoard feed BoardWrittenText. MakeBoard writes the configurations but
 * only names the user file: its caller has to write that. A bad command line comes back as text in
 * the result, while a failure on disk is thrown.
 */
#include "board_layout.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "board_writer.h"

namespace board {

namespace {

constexpr int kMostNodes = 999;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A DOS name of a directory: "C:\" and at least one name after it.
bool IsDosDirectory(const std::string& name) {
  // The length test comes first: it makes the three indexes valid and leaves `rest` at least one
  // character for front() and back().
  if (name.size() < 4 || name[1] != ':' || name[2] != '\\') return false;
  char letter = name[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
  std::string rest = name.substr(3);
  if (rest.find('/') != std::string::npos || rest.find("\\\\") != std::string::npos) return false;
  return rest.front() != '\\' && rest.back() != '\\';
}

bool ParseNodes(const std::string& text, int* nodes) {
  // Three digits at most keep the sum from overflowing, and must grow along with kMostNodes. "007"
  // gives 7, but "0004" is refused for its length.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMostNodes) return false;
  *nodes = value;
  return true;
}

// A word as a POSIX shell reads it back.
std::string ShellWord(const std::string& word) {
  // An empty word has to be quoted, or the shell would drop it.
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string("_./:=,+-@%").find(c) != std::string::npos;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
  // it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ToolCommandLine ParseToolCommandLine(const std::vector<std::string>& words) {
  ToolCommandLine line;
  std::size_t at = 0;
  for (; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (word == "--") {
      ++at;
      break;
    }
    if (word == "--help" || word == "-h") {
      line.help = true;
      return line;
    }
    bool nodes = word == "--nodes" || StartsWith(word, "--nodes=");
    bool dos_dir = word == "--dos-dir" || StartsWith(word, "--dos-dir=");
    if (nodes || dos_dir) {
      // Without '=' find() returns npos and the option is the whole word, so equal sizes mean that
      // the value is the next word. "--nodes=" is longer than its option: its value is empty and
      // refused, and the next word is not taken.
      std::string option = word.substr(0, word.find('='));
      std::string value;
      if (word.size() > option.size()) {
        value = word.substr(option.size() + 1);
      } else if (at + 1 < words.size()) {
        // The next word is the value even if it starts with a dash: "--nodes --help" is an error
        // about '--help', not a request for help.
        value = words[++at];
      } else {
        line.error = "option '" + option + "' requires an argument";
        return line;
      }
      if (nodes && !ParseNodes(value, &line.nodes)) {
        line.error = "--nodes takes a number of nodes from 1 to " + std::to_string(kMostNodes) +
                     ", not '" + value + "'";
        return line;
      }
      if (dos_dir) {
        if (!IsDosDirectory(value)) {
          line.error = "--dos-dir takes a DOS name of a directory, such as 'C:\\BBS\\DATA', not '" +
                       value + "'";
          return line;
        }
        line.dos_dir = value;
      }
      continue;
    }
    if (StartsWith(word, "-") && word != "-") {
      line.error = "unrecognized option '" + word + "'";
      return line;
    }
    // The first operand ends the options, so in "DIR --nodes 4" all three words are operands.
    break;
  }
  line.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  return line;
}

BoardFiles MakeBoard(const std::string& directory, int nodes, const std::string& dos_dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) throw std::runtime_error(directory + ": " + error.message());
  BoardFiles files;
  files.directory = fs::absolute(directory, error).lexically_normal().string();
  if (error) throw std::runtime_error(directory + ": " + error.message());
  // Names are joined on with "/" below, so a trailing slash must go; the root itself keeps its
  // only one.
  if (files.directory.size() > 1 && files.directory.back() == '/') files.directory.pop_back();

  std::string stored = files.directory;  // what the configurations name
  std::string config_directory = files.directory;
  files.system = files.directory;
  if (!dos_dir.empty()) {
    // C:\BBS\DATA: users.dat in DIR/BBS/DATA, the configurations in DIR/BBS.
    std::string rest = dos_dir.substr(3);
    // "BBS\DATA" has the parent "BBS"; "DATA" has none, and the configurations then go to the top
    // of the directory.
    std::string parent =
        rest.find('\\') == std::string::npos ? std::string() : rest.substr(0, rest.rfind('\\'));
    std::string data = files.directory + "/" + rest;
    std::replace(data.begin(), data.end(), '\\', '/');
    config_directory = files.directory + (parent.empty() ? "" : "/" + parent);
    std::replace(config_directory.begin(), config_directory.end(), '\\', '/');
    // The configurations' directory is this one's parent, so this call makes both.
    fs::create_directories(data, error);
    if (error) throw std::runtime_error(data + ": " + error.message());
    stored = dos_dir;
    files.user_file = data + "/USERS.DAT";
    files.system = dos_dir.substr(0, 3) + parent;
    files.drive = std::string(1, dos_dir[0]) + "=" + files.directory;
  } else {
    files.user_file = files.directory + "/users.dat";
  }
  files.stored = stored;
  for (int node = 1; node <= nodes; ++node) {
    std::string config = config_directory + "/config." + std::to_string(node);
    WriteFileBytes(config, EncodeConfig(stored));
    files.configurations.push_back(config);
  }
  return files;
}

std::string ProgramBeside(const char* tool) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Linux names the running program itself; elsewhere its name as started,
  // which is a path when it is not found on PATH.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  // A bare name says nothing of where the tool lies, so `error` stays set and the plain name is
  // returned below. When absolute() succeeds it clears `error`.
  if (error && tool != nullptr && fs::path(tool).has_parent_path()) {
    self = fs::absolute(tool, error);
  }
  if (error || self.empty()) return "moltnray";
  for (const char* name : {"moltnray", "moltnray.exe"}) {
    fs::path beside = self.parent_path() / name;
    if (fs::is_regular_file(beside, error)) return beside.lexically_normal().string();
  }
  return "moltnray";
}

std::string BoardWrittenText(const BoardFiles& files, const std::string& program) {
  std::string nodes = files.configurations.size() == 1
                          ? "config.1"
                          : "config.1 to config." + std::to_string(files.configurations.size());
  std::string text =
      "Board written to " + files.directory + ": " + nodes + " and " + files.user_file + "\n";
  // An empty `drive` marks a board without a DOS name; otherwise the bulletin is named as a DOS
  // path too.
  std::string bulletin =
      files.drive.empty() ? files.directory + "/BULL.TXT" : files.system + "\\BULL.TXT";
  if (!files.drive.empty()) {
    text += "The configurations name " + files.stored + ": give moltnray --drive " +
            ShellWord(files.drive) + "\n";
  }
  // Only the value after SYSTEM= is quoted, so the shell still sees an assignment for this one
  // command.
  text += "Try: SYSTEM=" + ShellWord(files.system) + " " + ShellWord(program) +
          (files.drive.empty() ? "" : " --drive " + ShellWord(files.drive)) + " 1 10 U " +
          ShellWord(bulletin) + "\n";
  return text;
}

}  // namespace board
