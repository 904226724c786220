/*
 * Holds the wording of the stops to exact strings. Two tests run tables: each row fills a
 * BulletinTarget or a ScanStop, passes it to TellTarget or TellScanStop and compares the resulting
 * texts with those in the row. The other two check the small helpers directly and the longer
 * refusal for a file that another user owns. No file is opened, as the targets and stops are
 * filled in by hand; only the user names are looked up on the system.
 */
#include "driver/words/stop_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/words/run_stop.h"
#include "platform/status.h"
#include "platform/write_target.h"
#include "scan/read_pass.h"

// The words of every kind of stop, each as every reader tells it: a change
// to one of them shows here, whichever reader it was made for.
namespace driver {
namespace {

using platform::TargetReason;

TEST(StopWordsTest, PiecesOfTheWords) {
  EXPECT_EQ(UnmappedWords('D'), "no --drive maps drive D:");
  EXPECT_EQ(RecordWords(0), "record 0 (at byte 0)");
  // This ties the words to a record size of 1000 bytes, so a change of host::kUserRecordSize shows
  // here.
  EXPECT_EQ(RecordWords(5), "record 5 (at byte 5000)");
  EXPECT_EQ(CauseWords(platform::kFileNotFound), "file not found");
  EXPECT_EQ(CauseWords(platform::kSharingViolation),
            "sharing violation, another node holds the file");
  EXPECT_EQ(CauseWords(platform::kDiskFull), "disk full");
  EXPECT_EQ(CauseWords(kUserBreakExit), "stopped by Ctrl-C");
  // 42 has no case in CauseWords and takes the default branch.
  EXPECT_EQ(CauseWords(42), "error 42");
  // The path the name leads to where it is another: no separator in it,
  // which each system shows its own way.
  EXPECT_EQ(FileStopWords("C:\\BBS\\T.TXT", "T.TXT", "disk full"),
            "C:\\BBS\\T.TXT (T.TXT): disk full");
  // A mapped path equal to the name is not repeated in parentheses.
  EXPECT_EQ(FileStopWords("T.TXT", "T.TXT", "disk full"), "T.TXT: disk full");
}

// Every reason a target is written or refused for. `refused` and
// `history` are left empty where no reader asks for them (a target that
// is written, or one a history is replaced whole at).
TEST(StopWordsTest, EachTargetReason) {
  struct Case {
    TargetReason reason;
    int error;  // 0: the target is written
    const char* refused;
    const char* history;
    const char* check;
  };
  // Two rows share kNewFileRefused because its `check` depends on the error: access denied names
  // the missing right, while another number is printed as it is. The kNotWritable row expects the
  // short words, which holds as long as a fresh target's owner and user are negative or equal; the
  // long words have a test of their own below.
  const Case cases[] = {
      {TargetReason::kNewFile, 0, "", "",
       "created: the new bulletin gets its name once it is complete"},
      {TargetReason::kExistingFile, 0, "", "",
       "replaced whole: the new bulletin is renamed over it once it is complete"},
      {TargetReason::kOtherHardLinks, 0, "",
       "access denied, it has other hard links, and a history is only ever replaced whole",
       "written in place, not atomically: it has other hard links, and every name shows the new "
       "bulletin"},
      {TargetReason::kDirectoryNotWritable, 0, "",
       "access denied, this user may not make a file in its directory, where the new history is "
       "made",
       "written in place, not atomically: this user may write it but not its directory"},
      {TargetReason::kNotARegularFile, 0, "", "access denied, not a regular file",
       "written as it stands: a FIFO or a character device; whether it takes every byte is known "
       "only when written"},
      {TargetReason::kOpenStream, 0, "", "access denied, not a regular file",
       "written to descriptor 3, which the program already has open; whether it takes every byte "
       "is known only when written"},
      {TargetReason::kEmptyName, platform::kPathNotFound, "an empty name", "an empty name",
       "refused: the name is empty"},
      {TargetReason::kNotFound, platform::kPathNotFound, "path not found", "path not found",
       "refused: the name leads nowhere (LOOKED)"},
      {TargetReason::kHostFile, platform::kAccessDenied,
       "access denied, it is the host's config.NODE or users.dat",
       "access denied, it is the host's config.NODE or users.dat",
       "refused: it is config.NODE or users.dat under another name"},
      {TargetReason::kUntrustedLink, platform::kAccessDenied,
       "access denied, a symbolic link another user made",
       "access denied, a symbolic link another user made",
       "refused: a symbolic link owned by another user (only links of this user, of root or of "
       "the owner of the file they lead to are followed)"},
      {TargetReason::kBlockDevice, platform::kAccessDenied, "access denied, it is a block device",
       "access denied, it is a block device", "refused: a block device"},
      {TargetReason::kDirectory, platform::kAccessDenied, "access denied, it is a directory",
       "access denied, it is a directory", "refused: a directory"},
      {TargetReason::kNotWritable, platform::kAccessDenied,
       "access denied, this user may not write it", "access denied, this user may not write it",
       "refused: this user may not write it"},
      {TargetReason::kNewFileRefused, platform::kAccessDenied,
       "access denied, this user may not make a file in its directory",
       "access denied, this user may not make a file in its directory",
       "refused: this user may not write its directory /b, where the new bulletin would be made"},
      {TargetReason::kNewFileRefused, platform::kWriteProtected,
       "write-protected disk, this user may not make a file in its directory",
       "write-protected disk, this user may not make a file in its directory",
       "refused: its directory /b takes no new file (error 150)"},
      {TargetReason::kStreamNotOpen, platform::kPathNotFound, "path not found", "path not found",
       "refused: a descriptor the program does not have open"},
      {TargetReason::kStreamNotWritable, platform::kAccessDenied, "access denied", "access denied",
       "refused: a descriptor open for reading only"},
      {TargetReason::kLookupFailed, platform::kReadFault, "read fault", "read fault",
       "refused: LOOKED"},
  };
  for (const Case& c : cases) {
    // A fresh target for each row, so that no status or reason is left over from the row before.
    platform::BulletinTarget target;
    target.reason = c.reason;
    // Rows with error 0 rely on a fresh status being ok; if it were a failure, TellTarget would
    // put the refusal's words in `history`. The operation given here does not matter, as
    // TellTarget reads only the error number and ok().
    if (c.error != 0) target.status = platform::Failure(c.error, platform::Operation::kOpen);
    target.path = "/b/T.TXT";
    // The directory and the descriptor are set for every row, though only the kNewFileRefused and
    // kOpenStream texts show them. TellTarget does not read the path.
    target.directory = "/b";
    target.descriptor = 3;
    // "LOOKED" is a marker that shows where the second argument lands: in `check` for kNotFound
    // and kLookupFailed, and in no other expected text.
    const TargetTold told = TellTarget(target, "LOOKED");
    // The rows share the same EXPECT lines, so a failure needs the row's own text to tell which
    // one it was.
    SCOPED_TRACE(c.check);
    // An empty expectation means "not compared", not "must be empty": TellTarget fills `refused`
    // and `history` for written targets too.
    if (*c.refused != 0) {
      EXPECT_EQ(told.refused, c.refused);
    }
    if (*c.history != 0) {
      EXPECT_EQ(told.history, c.history);
    }
    EXPECT_EQ(told.check, c.check);
  }
}

// Covers both pieces of advice in NotWritableWords by changing only who owns the directory.
TEST(StopWordsTest, AnotherUsersFileSaysWhoseItIs) {
  platform::BulletinTarget target;
  target.reason = TargetReason::kNotWritable;
  target.status = platform::Failure(platform::kAccessDenied, platform::Operation::kOpen);
  // A regular file's type bits with mode 0644; the words must show the last four octal digits
  // alone.
  target.mode = 0100644;
  // The expected "uid 4000001" holds only where the system has no name for this id; with one,
  // UserWords would put the name first.
  target.owner = 4000001;  // users no system names
  target.user = 4000002;
  // The same as the owner and not root, so the file counts as the board user's own and the advice
  // is to run as its owner.
  target.directory_owner = 4000001;
  const std::string words =
      "owned by uid 4000001, mode 0644, which this user, uid 4000002, may not write; run as its "
      "owner, the board's user";
  EXPECT_EQ(TellTarget(target).refused, "access denied, " + words);
  EXPECT_EQ(TellTarget(target).check, "refused: " + words);
  // With root's directory the file's owner no longer matches, so the advice changes to giving the
  // file away first.
  target.directory_owner = 0;
  EXPECT_EQ(TellTarget(target).check,
            "refused: owned by uid 4000001, mode 0644, which this user, uid 4000002, may not "
            "write; give it to the board's user and run as that user");
}

// Numbers are given as constants on the way in and mostly as literals in the expected RunStop, so
// the test also fixes the values that users see in messages and exit codes, such as 205 for an
// overflow.
TEST(StopWordsTest, EachWayAReadPassStops) {
  struct Case {
    scan::StopCause cause;
    int number;
    platform::Operation operation;
    std::int64_t record;
    RunStop stop;
    const char* cause_words;
    const char* check;
  };
  // Record -1 stands for a stop at no record, and its text has no "at record" part; the last row
  // uses record 0 to show that the first record is still told. Kinds with two wordings have two
  // rows: a total that overflows or is not a number, and a users.dat that is cut short or cannot
  // be read.
  const Case cases[] = {
      {scan::StopCause::kNone, 0, platform::Operation::kNone, -1,
       RunStop{0, Subsystem::kDriver, Operation::kNone}, "", "goes through"},
      {scan::StopCause::kTotals, kFloatOverflow, platform::Operation::kNone, 2,
       RunStop{205, Subsystem::kDriver, Operation::kAdd},
       "a total grows beyond the range of a double",
       "stops at record 2 (at byte 2000): a total grows beyond the range of a double (error 205)"},
      {scan::StopCause::kTotals, kFloatInvalid, platform::Operation::kNone, 2,
       RunStop{207, Subsystem::kDriver, Operation::kAdd}, "a total or a key is not a number",
       "stops at record 2 (at byte 2000): a total is not a number (infinities of opposite signs "
       "meet) (error 207)"},
      {scan::StopCause::kKeyCompare, kFloatInvalid, platform::Operation::kNone, 7,
       RunStop{207, Subsystem::kRanking, Operation::kCompare}, "a total or a key is not a number",
       "stops at record 7 (at byte 7000): the ranking compares a key that is not a number (NaN) "
       "(error 207)"},
      {scan::StopCause::kMemory, kOutOfMemory, platform::Operation::kNone, -1,
       RunStop{203, Subsystem::kRanking, Operation::kAllocate}, "out of memory",
       "stops: no memory for the lists' tables (error 203)"},
      {scan::StopCause::kUserFile, platform::kShortRead, platform::Operation::kRead, 3,
       RunStop{100, Subsystem::kUserFile, StopOperation(platform::Operation::kRead)},
       "users.dat ends inside the record",
       "stops at record 3 (at byte 3000): the record is cut short, users.dat ends inside it "
       "(error 100)"},
      {scan::StopCause::kUserFile, platform::kReadFault, platform::Operation::kRead, 0,
       RunStop{161, Subsystem::kUserFile, StopOperation(platform::Operation::kRead)}, "read fault",
       "stops at record 0 (at byte 0): reading users.dat fails (error 161)"},
  };
  for (const Case& c : cases) {
    // The platform operation matters only for kUserFile, where it must come back in the RunStop;
    // for the other causes TellScanStop chooses the operation.
    scan::ScanStop stop;
    stop.cause = c.cause;
    stop.number = c.number;
    stop.operation = c.operation;
    stop.record = c.record;
    const ScanStopTold told = TellScanStop(stop);
    SCOPED_TRACE(c.check);
    // RunStop has no equality operator, so its fields are compared one by one, which also shows
    // which of them is wrong. `user_break` is not compared.
    EXPECT_EQ(told.stop.number, c.stop.number);
    EXPECT_EQ(told.stop.subsystem, c.stop.subsystem);
    EXPECT_EQ(told.stop.operation, c.stop.operation);
    EXPECT_EQ(told.cause, c.cause_words);
    EXPECT_EQ(told.check, c.check);
  }
}

}  // namespace
}  // namespace driver
