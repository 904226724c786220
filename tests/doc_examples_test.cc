// Every example of the README, the man pages, --help and quick-start.txt,
// read out of the texts themselves, run as cron runs it on sample boards at
// the paths the texts use, as the boards' own (ordinary) user: it exits
// with 0, makes the files it names and no file in the working directory
// (HOME, where cron starts). And the man page's synopses list every option.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "board_fixture.h"
#include "driver/cli/command_line.h"

namespace {

namespace fs = std::filesystem;

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(MOLTNRAY_SOURCE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A man page's text as it reads: its escapes for '-', '\', quotes.
std::string Unescaped(std::string text) {
  text = Replaced(text, "\\-", "-");
  text = Replaced(text, "\\(aq", "'");
  text = Replaced(text, "\\(dq", "\"");
  text = Replaced(text, "\\&", "");
  return Replaced(text, "\\e", "\\");
}

struct Example {
  std::string source;   // the text, and the line it starts on
  std::string command;  // as shown, lines ending in '\' joined
  std::string shown;    // for a "$ " command: the output shown below it
};

// A line that starts one of the programs of the build: after a crontab's
// five time fields or a unit's ExecStart=, and the variables set for it.
bool StartsAProgram(const std::string& line) {
  static const std::regex command(
      "^(([0-9*/,-]+ +){5})?(ExecStart=)?([A-Z_]+=('[^']*'|[^ ]+) +)*([^ ]*/)?"
      "(moltnray|bulletin-view|make_sample_board|make_large_board)( |$)");
  return std::regex_search(line, command);
}

// The examples in `lines` (blocks of lines, each indented by `indent` or
// more): a "$ " line is a command and the lines after it its output; in a
// block without one, each line that starts a program is a command. A
// unit's Environment= line sets the variables of its ExecStart=.
void AddExamples(const std::string& source, const std::vector<std::string>& lines,
                 std::size_t indent, std::vector<Example>& examples) {
  const std::string margin(indent, ' ');
  for (std::size_t at = 0; at < lines.size();) {
    if (lines[at].rfind(margin, 0) != 0 || Trimmed(lines[at]).empty()) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < lines.size() && lines[end].rfind(margin, 0) == 0 && !Trimmed(lines[end]).empty()) {
      ++end;
    }
    bool prompted = false;
    for (std::size_t i = at; i < end; ++i)
      prompted = prompted || Trimmed(lines[i]).rfind("$ ", 0) == 0;
    std::string environment;
    for (std::size_t i = at; i < end; ++i) {
      // A gap of three spaces or more begins a column that says what the
      // command does (or a shell comment).
      std::string line = Trimmed(lines[i]);
      line = line.substr(0, line.find("   "));
      if (line.rfind("Environment=", 0) == 0) environment = line.substr(12) + " ";
      const bool is_prompt = line.rfind("$ ", 0) == 0;
      if (prompted && !is_prompt) continue;
      if (is_prompt) line = line.substr(2);
      if (!StartsAProgram(line)) continue;
      Example example{source + ":" + std::to_string(i + 1), line, ""};
      while (!example.command.empty() && example.command.back() == '\\' && i + 1 < end) {
        example.command.pop_back();
        example.command += Trimmed(lines[++i]);
      }
      if (example.command.rfind("ExecStart=", 0) == 0) {
        example.command = environment + example.command.substr(10);
      }
      for (std::size_t o = i + 1; is_prompt && o < end && Trimmed(lines[o]).rfind("$ ", 0) != 0;
           ++o) {
        example.shown += Trimmed(lines[o]) + "\n";
      }
      examples.push_back(example);
    }
    at = end;
  }
}

// The README's code blocks, but for the synopsis (its placeholders are not
// a board's names).
void AddReadmeExamples(std::vector<Example>& examples) {
  std::vector<std::string> lines = Lines(SourceFile("README.md"));
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at].find("/path/to/bbs") == std::string::npos) continue;
    while (at > 0 && !Trimmed(lines[at - 1]).empty()) --at;
    while (at < lines.size() && !Trimmed(lines[at]).empty()) lines[at++].clear();
  }
  AddExamples("README.md", lines, 4, examples);
}

// A man page's examples: its lines between .nf and .fi.
void AddManPageExamples(const std::string& name, std::vector<Example>& examples) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : Lines(SourceFile(name))) {
    if (line == ".nf") inside = true;
    if (line == ".fi") inside = false;
    lines.push_back(inside && line != ".nf" ? "    " + Unescaped(line) : "");
  }
  AddExamples(name, lines, 4, examples);
}

std::vector<Example> AllExamples() {
  std::vector<Example> examples;
  AddReadmeExamples(examples);
  AddManPageExamples("docs/moltnray.1", examples);
  AddManPageExamples("docs/bulletin-view.1", examples);
  AddExamples("packaging/quick-start.txt", Lines(SourceFile("packaging/quick-start.txt")), 2,
              examples);
  Invocation help;
  help.arguments = {"--help"};
  // Below the synopsis.
  std::vector<std::string> lines = Lines(RunProcess(help).output);
  for (std::string& line : lines) {
    if (line.rfind("Usage: ", 0) != 0 && line.rfind(" ", 0) != 0) break;
    line.clear();
  }
  AddExamples("--help", lines, 2, examples);
  return examples;
}

// The words of a shell command, quotes and backslashes taken away.
std::vector<std::string> ShellWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '\'') {
      const auto close = command.find('\'', i + 1);
      EXPECT_NE(close, std::string::npos) << command;
      if (close == std::string::npos) break;
      word += command.substr(i + 1, close - i - 1);
      i = close;
      in_word = true;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// The files a command writes on the boards, by the words that name them:
// the targets of '>', a run's bulletins, --history and --log (not a
// --check's, nor the files a run reads), a board tool's board; a DOS name
// on the drive its --drive maps.
std::vector<std::string> WrittenFiles(const std::string& command, const std::string& world) {
  std::vector<std::string> words = ShellWords(command);
  std::map<char, std::string> drives;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == "--drive") drives[words[i + 1][0]] = words[i + 1].substr(2);
  }
  auto on_board = [&](std::string word) {
    if (word.size() > 3 && word[1] == ':' && word[2] == '\\' && drives.count(word[0])) {
      word = drives[word[0]] + Replaced(word.substr(2), "\\", "/");
    }
    return word.rfind(world + "/", 0) == 0 ? word : std::string();
  };
  static const std::regex assignment("^[A-Z_]+=.*");
  std::vector<std::string> files;
  std::string program;  // of the pipeline's part at hand
  bool check = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word[0] == '#') break;
    if (word == "|") {
      program.clear();
      continue;
    }
    if (word == ">" && i + 1 < words.size()) {
      files.push_back(on_board(words[++i]));
      continue;
    }
    if (program.empty()) {
      if (std::regex_match(word, assignment)) continue;
      program = fs::path(word).filename().string();
      check = false;
      for (std::size_t j = i + 1; j < words.size() && words[j] != "|"; ++j) {
        check = check || words[j] == "--check" || words[j] == "--print-template";
      }
      continue;
    }
    if (word == "--drive" || word == "--template" || word == "--exclude" ||
        word == "--exclude-file" || word == "--lock-wait" || word == "--week-start") {
      ++i;
      continue;
    }
    const bool writer = (program == "moltnray" && !check) || program == "make_sample_board" ||
                        program == "make_large_board";
    if (writer) files.push_back(on_board(word));
  }
  files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
  return files;
}

// Every file below `directory`: its inode, size and time of change, by
// which a file written again (replaced, or added to) differs.
std::map<std::string, std::string> FilesBelow(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    files[entry.path().string()] =
        std::to_string(status.st_ino) + " " + std::to_string(status.st_size) + " " +
        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  }
  return files;
}

// The built programs copied into `directory`, so that an ordinary user may
// run them wherever the build lies (a clone in a directory of root's).
std::string CopiedBuild(const std::string& directory) {
  fs::create_directories(directory);
  for (const char* program : {MOLTNRAY_PROGRAM, BULLETIN_VIEW_PROGRAM, MAKE_SAMPLE_BOARD_PROGRAM,
                              MAKE_LARGE_BOARD_PROGRAM}) {
    const std::string copy = directory + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    ::chmod(copy.c_str(), 0755);
  }
  return directory;
}

struct World {
  TempDir dir;
  std::string build = CopiedBuild(dir / "build");
  std::string home = dir / "home";
};

void MakeBoard(const std::vector<std::string>& arguments) {
  Invocation tool;
  tool.program = MAKE_SAMPLE_BOARD_PROGRAM;
  tool.arguments = arguments;
  Outcome made = RunProcess(tool);
  ASSERT_EQ(made.exit_code, 0) << made.console;
}

// The boards the texts name, in `world`: /srv/bbs of plain paths (whose
// configurations name C:\BBS\DATA where the example maps C: with
// --drive), with a bulletin BULL.TXT to view, and /srv/dosdisk, a drive C:
// whose C:\BBS holds configurations naming C:\BBS\DATA; each with the
// bulletins' directories GEN and BULL. The README's try-out makes its own
// board (/tmp/bbs).
void MakeBoards(const World& world, bool dos_configurations_in_srv_bbs) {
  MakeBoard({"--nodes", "4", world.dir / "srv/bbs"});
  MakeBoard({"--nodes", "4", "--dos-dir", "C:\\BBS\\DATA", world.dir / "srv/dosdisk"});
  for (const char* bulletins :
       {"srv/bbs/GEN", "srv/bbs/BULL", "srv/dosdisk/BBS/GEN", "srv/dosdisk/BBS/BULL"}) {
    fs::create_directories(world.dir / bulletins);
  }
  Invocation bulletin;
  bulletin.arguments = {"1", "10", "U", world.dir / "srv/bbs/BULL.TXT"};
  bulletin.environment["SYSTEM"] = world.dir / "srv/bbs";
  ASSERT_EQ(RunProcess(bulletin).exit_code, 0);
  if (dos_configurations_in_srv_bbs) {
    for (const char* config : {"config.1", "config.2", "config.3", "config.4"}) {
      fs::copy_file(world.dir / "srv/dosdisk/BBS/" + config, world.dir / "srv/bbs/" + config,
                    fs::copy_options::overwrite_existing);
    }
  }
  fs::create_directories(world.home);
}

// The command as it runs in `world`: the texts' paths below it, the
// installed program and the clone's build/ the built one.
std::string InWorld(std::string text, const World& world) {
  for (const char* installed : {"/usr/local/bin/moltnray", "/usr/bin/moltnray"}) {
    text = Replaced(text, installed, world.build + "/moltnray");
  }
  text = Replaced(text, "/home/sysop/moltnray/build/", world.build + "/");
  text = std::regex_replace(text, std::regex("(^| |')build/"), "$1" + world.build + "/");
  text = Replaced(text, "/srv/", world.dir.path + "/srv/");
  return Replaced(text, "/tmp/bbs", world.dir.path + "/tmp/bbs");
}

// The examples of a text run one after another, as a sysop follows it, on
// the boards of that text; one that gives --drive with SYSTEM=/srv/bbs on
// boards of its own. "$ make_sample_board ..." shows the tool's output.
TEST(DocExamples, EachRunsAsCronRunsItAndWritesTheFilesItNames) {
  std::vector<Example> examples = AllExamples();
  std::set<std::string> sources;
  for (const Example& example : examples) sources.insert(example.source.substr(0, 6));
  // Each text has examples, so that a change of its form is not taken for
  // a text without any.
  EXPECT_EQ(sources, (std::set<std::string>{"--help", "README", "docs/b", "docs/m", "packag"}));
  EXPECT_GE(examples.size(), 25u);
  std::map<std::string, std::unique_ptr<World>> worlds;
  for (const Example& example : examples) {
    SCOPED_TRACE(example.source + ": " + example.command);
    // A crontab's line runs without its time fields; a '%' there would end
    // the command.
    const std::regex crontab("^([0-9*/,-]+ +){5}");
    if (std::regex_search(example.command, crontab)) {
      EXPECT_EQ(example.command.find('%'), std::string::npos);
    }
    std::string command = std::regex_replace(example.command, crontab, "");
    const bool drive_and_srv_bbs = command.find("SYSTEM=/srv/bbs ") != std::string::npos &&
                                   command.find("--drive") != std::string::npos;
    const std::string text =
        drive_and_srv_bbs ? example.source : example.source.substr(0, example.source.find(':'));
    std::unique_ptr<World>& made_world = worlds[text];
    if (!made_world) {
      made_world = std::make_unique<World>();
      MakeBoards(*made_world, drive_and_srv_bbs);
    }
    const World& world = *made_world;
    command = InWorld(command, world);
    // Cron's PATH lacks the build: a command that names the program
    // without a path is one for the installed package, on the PATH.
    const bool plain =
        std::regex_search(command, std::regex("(^| |\\| )(moltnray|bulletin-view)( |$)"));
    const std::string path = plain ? world.build + ":/usr/bin:/bin" : "/usr/bin:/bin";
    // The pager of an example for a terminal, where it is installed.
    if (command.find("| less") != std::string::npos && !FileExists("/usr/bin/less") &&
        !FileExists("/bin/less")) {
      continue;
    }
    const std::map<std::string, std::string> before = FilesBelow(world.dir.path);

    Invocation cron;
    // A sysop's crontab is an ordinary user's, who owns the boards.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(world.dir.path.c_str(), 65534, 65534), 0);
      for (const auto& file : before) ASSERT_EQ(::lchown(file.first.c_str(), 65534, 65534), 0);
      cron.as_nobody = true;
    }
    cron.program = "/usr/bin/env";
    cron.arguments = {"-i", "HOME=" + world.home, "PATH=" + path, "/bin/sh", "-c", command};
    cron.working_directory = world.home;
    Outcome outcome = RunProcess(cron);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
    EXPECT_EQ(ListDirectory(world.home), std::vector<std::string>{});
    // Gone again, so that the next example is judged by what it makes.
    for (const std::string& name : ListDirectory(world.home))
      fs::remove_all(world.home + "/" + name);
    const std::map<std::string, std::string> after = FilesBelow(world.dir.path);
    const std::vector<std::string> written = WrittenFiles(command, world.dir.path);
    // Each file it names is there, and it wrote at least one of them (a
    // history it had no new baseline for stays as it was).
    int changed = 0;
    for (const std::string& file : written) {
      EXPECT_TRUE(after.count(file) != 0) << file << " is not made";
      if (after.count(file) == 0 ||
          (before.count(file) != 0 && before.at(file) == after.at(file))) {
        continue;
      }
      ++changed;
      struct stat status {};
      if (cron.as_nobody && ::stat(file.c_str(), &status) == 0) {
        EXPECT_EQ(status.st_uid, 65534u) << file;
      }
    }
    if (!written.empty()) {
      EXPECT_GE(changed, 1);
    } else {
      // --check and the programs that write to a pipe change nothing.
      EXPECT_EQ(after, before);
      const bool writes_nothing = command.find(" --check ") != std::string::npos ||
                                  command.find("/dev/stdout") != std::string::npos ||
                                  command.find("bulletin-view") == 0 ||
                                  command.find("/bulletin-view") != std::string::npos;
      EXPECT_TRUE(writes_nothing);
    }
    if (example.command.find("make_sample_board") != std::string::npos) {
      EXPECT_EQ(outcome.output, InWorld(example.shown, world));
    }
  }
}

// The man page's synopsis of a run and of --check each list every option.
TEST(DocExamples, ManPageSynopsesListEveryOption) {
  const std::string page = SourceFile("docs/moltnray.1");
  const auto from = page.find(".SH SYNOPSIS\n");
  const auto to = page.find(".SH DESCRIPTION\n");
  ASSERT_NE(from, std::string::npos);
  std::vector<std::string> entries(1);
  for (const std::string& line : Lines(page.substr(from + 13, to - from - 13))) {
    if (line == ".br") {
      entries.emplace_back();
      continue;
    }
    std::string words = line.substr(line.find(' ') + 1);
    words.erase(std::remove(words.begin(), words.end(), '"'), words.end());
    entries.back() += " " + Unescaped(words);
  }
  ASSERT_EQ(entries.size(), 4u);
  auto has = [](const std::string& text, std::string_view option) {
    return std::regex_search(text,
                             std::regex("(^|[ \\[|])" + std::string(option) + "($|[ \\]|=])"));
  };
  std::vector<std::string_view> options(std::begin(driver::kOptionsWithValue),
                                        std::end(driver::kOptionsWithValue));
  for (std::string_view flag : {"-q", "--quiet", "--drop-future-baselines"}) {
    options.push_back(flag);
  }
  const std::string& run = entries[0];
  const std::string& check = entries[1];
  EXPECT_FALSE(has(run, "--check")) << run;
  EXPECT_TRUE(has(check, "--check")) << check;
  for (std::string_view option : options) {
    EXPECT_TRUE(has(run, option)) << option << " in" << run;
    EXPECT_TRUE(has(check, option)) << option << " in" << check;
  }
}

}  // namespace
