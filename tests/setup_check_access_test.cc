// --check on host files and bulletins that cannot be used as they stand:
// for each, the line that says why, and the exit code the run itself ends
// with, as root and as an ordinary user (to whom the board's files are
// another user's).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "board_fixture.h"

namespace {

class SetupCheckAccessTest : public BoardTest {
 protected:
  // A board of its own for each case: $BOARD/N/config.1 naming $BOARD/N/data,
  // the directory open to every user, so that any user may write BULL.TXT.
  std::string NewBoard() {
    std::string board = dir / std::to_string(++boards_);
    std::filesystem::create_directories(board + "/data");
    ::chmod(board.c_str(), 0777);
    board::WriteFileBytes(board + "/config.1", board::EncodeConfig(board + "/data"));
    board::WriteFileBytes(board + "/data/users.dat", board::EncodeUsers(SmallBoard()));
    return board;
  }

  Invocation On(const std::string& board, std::vector<std::string> arguments) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["SYSTEM"] = board;
    return invocation;
  }

  Invocation AsOrdinaryUser(Invocation invocation) const {
    return ::geteuid() == 0 ? AsNobody(std::move(invocation)) : invocation;
  }

  int boards_ = 0;
};

void MakeSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

void Replace(const std::string& path) { std::filesystem::remove_all(path); }

struct BrokenSetup {
  const char* what;
  std::function<void(const std::string& board)> make;
  // The --check line that tells it, for a user whom permissions bind
  // ($BOARD: the case's board), and the exit code of both.
  std::string line;
  int exit_code;
};

TEST_F(SetupCheckAccessTest, EveryWayAHostFileFailsHasItsLineAndTheRunsExitCode) {
  const std::string config = "/config.1";
  const std::string users = "/data/users.dat";
  const BrokenSetup cases[] = {
      {"config missing", [&](const std::string& b) { Replace(b + config); },
       "configuration: $BOARD/config.1 cannot be opened (error 2; $BOARD exists, config.1 does "
       "not)",
       2},
      {"config unreadable", [&](const std::string& b) { ::chmod((b + config).c_str(), 0); },
       "configuration: $BOARD/config.1 cannot be opened (error 5; this user may not read it)", 5},
      {"config a directory",
       [&](const std::string& b) {
         Replace(b + config);
         std::filesystem::create_directory(b + config);
       },
       "configuration: $BOARD/config.1 cannot be opened (error 5; it is a directory)", 5},
      // No search bit even for its owner: unsearchable whoever runs the test
      // (root passes through it; hence the second user).
      {"config in an unsearchable directory",
       [&](const std::string& b) { ::chmod(b.c_str(), 0600); },
       "configuration: $BOARD/config.1 cannot be opened (error 5; this user may not search the "
       "directory $BOARD)",
       5},
      {"two configs that match ignoring case",
       [&](const std::string& b) {
         std::filesystem::rename(b + config, b + "/CONFIG.1");
         std::filesystem::copy_file(b + "/CONFIG.1", b + "/Config.1");
       },
       "(error 2; 2 names in $BOARD match config.1 ignoring case", 2},
      {"config a FIFO",
       [&](const std::string& b) {
         Replace(b + config);
         ::mkfifo((b + config).c_str(), 0666);
       },
       "configuration: $BOARD/config.1 cannot be read whole (error 100; it is a FIFO, which gives "
       "0 bytes at once, fewer than the 10000 a run reads)",
       100},
      {"config a device",
       [&](const std::string& b) {
         Replace(b + config);
         std::filesystem::create_symlink("/dev/null", b + config);
       },
       "(error 100; it is a character device, which gives 0 bytes at once", 100},
      {"config a socket",
       [&](const std::string& b) {
         Replace(b + config);
         MakeSocket(b + config);
       },
       "configuration: $BOARD/config.1 cannot be opened (error 162; it is a socket)", 162},
      {"config a link loop",
       [&](const std::string& b) {
         Replace(b + config);
         std::filesystem::create_symlink("config.2", b + config);
         std::filesystem::create_symlink("config.1", b + "/config.2");
       },
       "configuration: $BOARD/config.1 cannot be opened (error 3; a loop of symbolic links)", 3},
      {"config a dangling link",
       [&](const std::string& b) {
         Replace(b + config);
         std::filesystem::create_symlink("gone", b + config);
       },
       "(error 2; it is a symbolic link to a file that does not exist)", 2},
      // users.dat: the run says only that it is not available (1).
      {"users.dat missing", [&](const std::string& b) { Replace(b + users); },
       "users.dat: $BOARD/data/users.dat cannot be opened (error 2; $BOARD/data exists, users.dat "
       "does not)",
       1},
      {"users.dat unreadable", [&](const std::string& b) { ::chmod((b + users).c_str(), 0); },
       "users.dat: $BOARD/data/users.dat cannot be opened (error 5; this user may not read it)", 1},
      {"users.dat a directory",
       [&](const std::string& b) {
         Replace(b + users);
         std::filesystem::create_directory(b + users);
       },
       "(error 5; it is a directory)", 1},
      {"users.dat in an unsearchable directory",
       [&](const std::string& b) { ::chmod((b + "/data").c_str(), 0600); },
       "users.dat: $BOARD/data/users.dat cannot be opened (error 5; this user may not search the "
       "directory $BOARD/data)",
       1},
      {"two users.dat that match ignoring case",
       [&](const std::string& b) {
         std::filesystem::rename(b + users, b + "/data/USERS.DAT");
         std::filesystem::copy_file(b + "/data/USERS.DAT", b + "/data/Users.Dat");
       },
       "(error 2; 2 names in $BOARD/data match users.dat ignoring case", 1},
      {"users.dat a socket",
       [&](const std::string& b) {
         Replace(b + users);
         MakeSocket(b + users);
       },
       "(error 162; it is a socket)", 1},
      {"users.dat a link loop",
       [&](const std::string& b) {
         Replace(b + users);
         std::filesystem::create_symlink("users.dat", b + users);
       },
       "(error 3; a loop of symbolic links)", 1},
      // A FIFO or a device holds no user: the run writes an empty table.
      {"users.dat a FIFO",
       [&](const std::string& b) {
         Replace(b + users);
         ::mkfifo((b + users).c_str(), 0666);
       },
       "users.dat kind: a FIFO, not a plain file", 0},
      {"users.dat a device",
       [&](const std::string& b) {
         Replace(b + users);
         std::filesystem::create_symlink("/dev/null", b + users);
       },
       "users.dat kind: a character device, not a plain file", 0},
      // Where there is no terminal it cannot be opened; where there is one
      // it holds no user. Either way --check says what the run does.
      {"users.dat a link to /dev/tty",
       [&](const std::string& b) {
         Replace(b + users);
         std::filesystem::create_symlink("/dev/tty", b + users);
       },
       "", -1},
      // The name ends at the NUL: it is the directory itself.
      {"a NUL in the stored directory",
       [&](const std::string& b) {
         board::WriteFileBytes(b + config,
                               board::EncodeConfig(b + "/data" + std::string("\0\x1b[2J", 5)));
       },
       "users.dat directory (as stored): $BOARD/data\\x00\\x1B[2J\nusers.dat: $BOARD/data "
       "cannot be opened (error 5; it is a directory)",
       1},
  };
  for (const BrokenSetup& c : cases) {
    for (bool ordinary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ordinary ? ", as an ordinary user" : ", as this user"));
      std::string board = NewBoard();
      c.make(board);
      Invocation check = On(board, {"--check", "1"});
      Invocation run = On(board, {"1", "10", "U", board + "/BULL.TXT"});
      if (ordinary) {
        check = AsOrdinaryUser(std::move(check));
        run = AsOrdinaryUser(std::move(run));
      }
      Outcome checked = RunProcess(check);
      Outcome ran = RunProcess(run);
      EXPECT_EQ(checked.signal, 0);
      EXPECT_EQ(ran.signal, 0);
      EXPECT_EQ(checked.exit_code, ran.exit_code) << checked.output;
      // Permissions bind root only through another user.
      if (ordinary || ::geteuid() != 0) {
        std::string output = WithBoardShown(checked.output, board);
        if (!c.line.empty()) {
          EXPECT_NE(output.find(c.line), std::string::npos) << output;
        }
        if (c.exit_code >= 0) {
          EXPECT_EQ(checked.exit_code, c.exit_code) << output;
        }
      }
    }
  }
}

struct BrokenBulletin {
  const char* what;
  // Makes what the bulletin's name leads to in the board; returns the name.
  std::function<std::string(const std::string& board)> make;
  std::string line;  // as the ordinary user's --check shows it
  int exit_code;
  bool run_too;            // false: a run would wait
  bool binds_root = true;  // false: root may, and the line and code are the ordinary user's
};

TEST_F(SetupCheckAccessTest, TheBulletinIsCheckedAsTheRunWritesIt) {
  const BrokenBulletin cases[] = {
      {"a socket",
       [](const std::string& b) {
         MakeSocket(b + "/BULL.TXT");
         ::chmod((b + "/BULL.TXT").c_str(), 0666);
         return b + "/BULL.TXT";
       },
       "bulletin write: refused when it is opened: a socket", 162, true},
      {"a link loop",
       [](const std::string& b) {
         std::filesystem::create_symlink("LOOP.TXT", b + "/BULL.TXT");
         std::filesystem::create_symlink("BULL.TXT", b + "/LOOP.TXT");
         return b + "/BULL.TXT";
       },
       "bulletin write: refused: the name leads nowhere (a loop of symbolic links)", 3, true},
      {"a FIFO without a reader",
       [](const std::string& b) {
         ::mkfifo((b + "/BULL.TXT").c_str(), 0666);
         ::chmod((b + "/BULL.TXT").c_str(), 0666);
         return b + "/BULL.TXT";
       },
       "bulletin write: written as it stands: a FIFO; a run waits", 0, false},
      // A name of more than 255 characters is used whole, never cut: here
      // the cut one would be a new file.
      {"a long name",
       [](const std::string& b) {
         std::string directory = b + "/" + std::string(200, 'd');
         std::filesystem::create_directory(directory);
         ::chmod(directory.c_str(), 0777);
         std::string name = directory + "/" + std::string(100, 'b');
         WriteFile(name, "earlier");
         ::chmod(name.c_str(), 0666);
         return name;
       },
       "bulletin: $BOARD/" + std::string(200, 'd') + "/" + std::string(100, 'b') +
           "\nbulletin exists: yes\nbulletin write: replaced whole",
       0, true},
      {"control bytes in the name", [](const std::string& b) { return b + "/\x1b[2J\x07.TXT"; },
       "bulletin: $BOARD/\\x1B[2J\\x07.TXT\n", 0, true},
      {"an unsearchable directory",
       [](const std::string& b) {
         ::mkdir((b + "/locked").c_str(), 0600);
         return b + "/locked/BULL.TXT";
       },
       "bulletin write: refused: error 5; this user may not search the directory $BOARD/locked", 5,
       true, false},
      // What it knows: a new file's directory, or the file itself.
      {"a new file in a directory this user may not write",
       [](const std::string& b) {
         // Not even its owner may write it: the suite may run as anyone.
         ::mkdir((b + "/shut").c_str(), 0555);
         return b + "/shut/BULL.TXT";
       },
       "bulletin exists: no\nbulletin write: refused: this user may not write its directory "
       "$BOARD/shut, where the new bulletin would be made\n",
       5, true, false},
      {"an existing file this user may not write",
       [](const std::string& b) {
         WriteFile(b + "/BULL.TXT", "earlier");
         ::chmod((b + "/BULL.TXT").c_str(), 0444);
         return b + "/BULL.TXT";
       },
       // Made by the suite: another user's when the run is nobody's.
       ::geteuid() == 0 ? "bulletin exists: yes\nbulletin write: refused: owned by root (uid 0), "
                          "mode 0444, which this user, "
                        : "bulletin exists: yes\nbulletin write: refused: this user may not write "
                          "it\n",
       5, true, false},
      {"a missing directory", [](const std::string& b) { return b + "/nowhere/BULL.TXT"; },
       "bulletin write: refused: the name leads nowhere ($BOARD exists, nowhere/BULL.TXT does "
       "not)",
       3, true},
  };
  for (const BrokenBulletin& c : cases) {
    // As the only bulletin, and as the second list's after one that works.
    for (int form = 0; form < 4; ++form) {
      const bool ordinary = form % 2 == 1;
      const bool second_list = form >= 2;
      SCOPED_TRACE(std::string(c.what) + (ordinary ? ", as an ordinary user" : ", as this user") +
                   (second_list ? ", second list" : ""));
      std::string board = NewBoard();
      std::string bulletin = c.make(board);
      Invocation check = On(board, {"--check", "1", bulletin});
      Invocation run = On(board, {"1", "10", "U", bulletin});
      if (second_list) {
        const std::string first = board + "/FIRST.TXT";
        check = On(board, {"--check", "1", "10", "U", first, "5", "C", bulletin});
        run = On(board, {"1", "10", "U", first, "5", "C", bulletin});
      }
      if (ordinary) {
        check = AsOrdinaryUser(std::move(check));
        run = AsOrdinaryUser(std::move(run));
      }
      Outcome checked = RunProcess(check);
      std::string output = WithBoardShown(checked.output, board);
      EXPECT_EQ(checked.signal, 0);
      if (c.binds_root || ordinary || ::geteuid() != 0) {
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        EXPECT_EQ(checked.exit_code, c.exit_code) << output;
      }
      if (c.run_too) {
        EXPECT_EQ(RunProcess(run).exit_code, checked.exit_code) << output;
      }
    }
  }
}

// In a sticky directory only its owner, the file's owner and root may
// replace a file: the run gets as far as putting the new bulletin in place.
TEST_F(SetupCheckAccessTest, AnotherUsersBulletinInAStickyDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  std::string board = NewBoard();
  std::string shared = board + "/shared";
  const std::string bulletin = shared + "/BULL.TXT";
  const struct {
    const char* who;
    uid_t directory_owner;
    uid_t file_owner;
    bool as_nobody;
    int exit_code;
  } cases[] = {
      {"neither owner", 0, 0, true, 5},
      {"the directory's owner", 65534, 0, true, 0},
      {"the bulletin's owner", 0, 65534, true, 0},
      {"root", 65534, 65534, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    std::filesystem::remove_all(shared);
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(bulletin, "earlier");
    ASSERT_EQ(::chown(bulletin.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(bulletin.c_str(), 0666), 0);
    Invocation check = On(board, {"--check", "1", bulletin});
    Invocation run = On(board, {"1", "10", "U", bulletin});
    if (c.as_nobody) {
      check = AsNobody(std::move(check));
      run = AsNobody(std::move(run));
    }

    Outcome checked = RunProcess(check);
    std::string output = WithBoardShown(checked.output, board);
    EXPECT_EQ(checked.exit_code, c.exit_code) << output;
    Outcome ran = RunProcess(run);
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.output;
    if (c.exit_code == 0) {
      EXPECT_EQ(ReadFile(bulletin), Golden("small_uploads.txt"));
      continue;
    }
    EXPECT_NE(output.find("bulletin write: refused when it is put in place: $BOARD/shared is a "
                          "sticky directory and the bulletin belongs to user 0"),
              std::string::npos)
        << output;
    EXPECT_NE(
        output.find("verdict: a run would stop: Runtime error 005 at 0004:0007. (exit code 5)"),
        std::string::npos)
        << output;
    EXPECT_EQ(ran.output, "Runtime error 005 at 0004:0007.\n");
    EXPECT_EQ(ReadFile(bulletin), "earlier");
  }
}

}  // namespace
