// The target's rules, from facts made up here: every case any system could
// report, with no root, second user or special file needed.
#include "bulletin/bulletin_target.h"

#include <gtest/gtest.h>

#include <vector>

namespace bulletin {
namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::FileId;
using platform::FileKind;
using platform::LinkFacts;
using platform::TargetFacts;
using platform::TargetReason;

constexpr std::int64_t kUser = 1000;
// Neither root nor the running user, so a link of this owner is followed only if the file it leads
// to is this owner's too.
constexpr std::int64_t kStranger = 1001;
// The file identities here share device 8 and differ in the second number alone, so a comparison
// that looked only at the device would mistake the bulletin for a host file.
const FileId kUsersDat{8, 100, true};
const FileId kBulletin{8, 200, true};
// users.dat stands second, so a search that stopped after the first host file would fail the
// users.dat cases.
const FileId kHostFiles[] = {FileId{8, 99, true}, kUsersDat};

// A name in /pub, a directory this user may write, with nothing there yet.
TargetFacts Missing() {
  TargetFacts facts;
  // `given` is in lower case and `path` in upper case, so a test can tell which of the two a
  // decision copied.
  facts.given = "/pub/bull.txt";
  facts.user = kUser;
  facts.path = "/pub/BULL.TXT";
  facts.directory = "/pub";
  facts.name = "BULL.TXT";
  facts.directory_id = FileId{8, 2, true};
  return facts;
}

// Starts from Missing, so the names and the directory stay the same and only the facts of the file
// are added. The file belongs to kStranger, which lets the rules on other users' files apply
// without more setup. Mode 02664 is the setgid bit, 02000, plus 0664.
TargetFacts Existing(FileKind kind = FileKind::kRegular, FileId id = kBulletin) {
  TargetFacts facts = Missing();
  facts.kind = kind;
  facts.file_id = id;
  facts.mode = 02664;
  facts.owner = kStranger;
  facts.group = 20;
  return facts;
}

// Built from blank facts and not from Missing: a descriptor has no path, directory or name here.
// `given` stays /dev/stdout whatever number is passed, so the decision has to take its number from
// the `descriptor` field.
TargetFacts Descriptor(int descriptor, bool open, bool writable, FileId id = kBulletin,
                       FileKind kind = FileKind::kOtherDevice) {
  TargetFacts facts;
  facts.given = "/dev/stdout";
  facts.user = kUser;
  facts.descriptor = descriptor;
  facts.descriptor_open = open;
  facts.descriptor_writable = writable;
  facts.kind = kind;
  facts.file_id = id;
  return facts;
}

// Takes the facts by value, as Stopped and With do, so the helpers can be nested:
// Stopped(Through(Missing(), {strangers_link}), 3) is a walk that passed a stranger's link and
// then failed.
TargetFacts Through(TargetFacts facts, std::vector<LinkFacts> links) {
  facts.links = std::move(links);
  return facts;
}

// Makes the walk along the name fail with `error_number`. Links set earlier stay in the facts, and
// they are judged before this failure is.
TargetFacts Stopped(TargetFacts facts, int error_number) {
  facts.lookup = platform::Failure(error_number, platform::Operation::kOpen);
  return facts;
}

// An error of 0 means that writing is possible. `directory_write_denied` tells a lack of
// permission from another failure: for an existing file, error 5 with true gives a rewrite in
// place, while error 19 with false still gives a replacement. The four facts are all overwritten,
// so arguments left out go back to their defaults.
TargetFacts With(TargetFacts facts, int file_write_error, int directory_write_error = 0,
                 bool directory_write_denied = false, std::uint64_t link_count = 1) {
  facts.file_write_error = file_write_error;
  facts.directory_write_error = directory_write_error;
  facts.directory_write_denied = directory_write_denied;
  facts.link_count = link_count;
  return facts;
}

// Where more than one rule applies, the rows fix which one wins. A stranger's link is reported
// before a missing part behind it (5, not 3). A host file is reported before missing write
// permission or other hard links. A file that may not be written is refused before its links or
// its directory could choose a rewrite in place.
TEST(DecideFromFacts, EveryRuleOfTheTarget) {
  // The other facts still describe a possible new file, so the refusal has to come from the empty
  // name alone.
  TargetFacts empty = Missing();
  empty.given.clear();
  // No kind is set: a name such as the root or .. is refused for its form, without a directory
  // having been reported there.
  TargetFacts root_directory = Missing();
  root_directory.ends_in_directory_name = true;
  // The walk itself succeeded and only the question about the directory failed. The decision is
  // kLookupFailed with the system's own number, 13, and not a new file.
  TargetFacts no_directory = Missing();
  no_directory.directory_lookup = platform::Failure(13, platform::Operation::kOpen);
  // Open and writable are not enough for a descriptor: when its file cannot be looked up the
  // stream is refused, and error 6 is passed on.
  TargetFacts unanswered_descriptor = Descriptor(1, true, true);
  unanswered_descriptor.file_lookup = platform::Failure(6, platform::Operation::kOpen);
  // The fields are the link's owner, whether its target exists, and the target's owner. This link
  // is accepted because the user running the program owns it, although the target belongs to
  // someone else.
  const LinkFacts users_link{kUser, true, kStranger};
  const LinkFacts roots_link{0, true, kStranger};
  const LinkFacts owners_link{kStranger, true, kStranger};
  // The stranger owns the link but not the file it leads to, so none of the three accepted owners
  // fits. One such link is enough to refuse a name, even after a link that was accepted.
  const LinkFacts strangers_link{kStranger, true, kUser};
  // With no target there is no file owner to compare with; -1 says that the owner is unknown.
  const LinkFacts strangers_dangling_link{kStranger, false, -1};
  // Where a system gives the owner of what lies in the way even when the
  // file itself is missing, that owner is no owner of the file.
  const LinkFacts strangers_dangling_link_in_own_directory{kStranger, false, kStranger};

  // The same directory error can lead to different decisions. Error 19 leaves an existing file to
  // be replaced but refuses a new one with 19, since a new file has no rewrite in place to fall
  // back on.
  const struct {
    const char* what;
    TargetFacts facts;
    BulletinWrite write;
    TargetReason reason;
    int error_number;
  } cases[] = {
      {"a new file", Missing(), BulletinWrite::kCreate, TargetReason::kNewFile, 0},
      {"an existing file", Existing(), BulletinWrite::kReplace, TargetReason::kExistingFile, 0},
      {"other hard links", With(Existing(), 0, 0, false, 2), BulletinWrite::kInPlace,
       TargetReason::kOtherHardLinks, 0},
      {"a directory this user cannot write", With(Existing(), 0, 5, true), BulletinWrite::kInPlace,
       TargetReason::kDirectoryNotWritable, 0},
      {"a directory that fails otherwise", With(Existing(), 0, 19, false), BulletinWrite::kReplace,
       TargetReason::kExistingFile, 0},
      {"a FIFO", Existing(FileKind::kOtherDevice), BulletinWrite::kDevice,
       TargetReason::kNotARegularFile, 0},
      {"an open stream", Descriptor(1, true, true), BulletinWrite::kStream,
       TargetReason::kOpenStream, 0},
      {"the user's own link", Through(Existing(), {users_link}), BulletinWrite::kReplace,
       TargetReason::kExistingFile, 0},
      {"root's link", Through(Missing(), {roots_link}), BulletinWrite::kCreate,
       TargetReason::kNewFile, 0},
      {"a link of the file's owner", Through(Existing(), {owners_link}), BulletinWrite::kReplace,
       TargetReason::kExistingFile, 0},
      // Refused.
      {"an empty name", empty, BulletinWrite::kRefused, TargetReason::kEmptyName, 3},
      {"a stranger's link", Through(Existing(), {strangers_link}), BulletinWrite::kRefused,
       TargetReason::kUntrustedLink, 5},
      {"a stranger's link after trusted ones", Through(Existing(), {users_link, strangers_link}),
       BulletinWrite::kRefused, TargetReason::kUntrustedLink, 5},
      {"a stranger's link to nothing", Through(Missing(), {strangers_dangling_link}),
       BulletinWrite::kRefused, TargetReason::kUntrustedLink, 5},
      {"a stranger's link to nothing in its directory",
       Through(Missing(), {strangers_dangling_link_in_own_directory}), BulletinWrite::kRefused,
       TargetReason::kUntrustedLink, 5},
      {"a stranger's link, then a missing part", Stopped(Through(Missing(), {strangers_link}), 3),
       BulletinWrite::kRefused, TargetReason::kUntrustedLink, 5},
      {"a missing part", Stopped(Missing(), 3), BulletinWrite::kRefused, TargetReason::kNotFound,
       3},
      {"a lookup refused", Stopped(Missing(), 5), BulletinWrite::kRefused,
       TargetReason::kLookupFailed, 5},
      {"users.dat", Existing(FileKind::kRegular, kUsersDat), BulletinWrite::kRefused,
       TargetReason::kHostFile, 5},
      {"users.dat, not writable", With(Existing(FileKind::kRegular, kUsersDat), 5),
       BulletinWrite::kRefused, TargetReason::kHostFile, 5},
      {"users.dat with other links", With(Existing(FileKind::kRegular, kUsersDat), 0, 0, false, 2),
       BulletinWrite::kRefused, TargetReason::kHostFile, 5},
      {"a stream open on users.dat", Descriptor(1, true, true, kUsersDat, FileKind::kRegular),
       BulletinWrite::kRefused, TargetReason::kHostFile, 5},
      {"a stream not open", Descriptor(7, false, false), BulletinWrite::kRefused,
       TargetReason::kStreamNotOpen, 3},
      {"a stream open for reading", Descriptor(0, true, false), BulletinWrite::kRefused,
       TargetReason::kStreamNotWritable, 5},
      {"a stream on a block device", Descriptor(1, true, true, kBulletin, FileKind::kBlockDevice),
       BulletinWrite::kRefused, TargetReason::kBlockDevice, 5},
      {"a stream the system says nothing of", unanswered_descriptor, BulletinWrite::kRefused,
       TargetReason::kLookupFailed, 6},
      {"a directory", Existing(FileKind::kDirectory), BulletinWrite::kRefused,
       TargetReason::kDirectory, 5},
      {"the root or ..", root_directory, BulletinWrite::kRefused, TargetReason::kDirectory, 5},
      {"a block device", Existing(FileKind::kBlockDevice), BulletinWrite::kRefused,
       TargetReason::kBlockDevice, 5},
      {"a block device this user may write", With(Existing(FileKind::kBlockDevice), 0),
       BulletinWrite::kRefused, TargetReason::kBlockDevice, 5},
      {"a file this user may not write", With(Existing(), 5, 0), BulletinWrite::kRefused,
       TargetReason::kNotWritable, 5},
      {"a read-only file in a directory it may not write", With(Existing(), 5, 5, true, 2),
       BulletinWrite::kRefused, TargetReason::kNotWritable, 5},
      {"a FIFO this user may not write", With(Existing(FileKind::kOtherDevice), 5),
       BulletinWrite::kRefused, TargetReason::kNotWritable, 5},
      {"a new file in a directory it may not write", With(Missing(), 0, 5, true),
       BulletinWrite::kRefused, TargetReason::kNewFileRefused, 5},
      {"a new file on a read-only file system", With(Missing(), 0, 19, false),
       BulletinWrite::kRefused, TargetReason::kNewFileRefused, 19},
      {"a directory the system says nothing of", no_directory, BulletinWrite::kRefused,
       TargetReason::kLookupFailed, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The host files are passed for every row, so the accepted rows also show that kBulletin is
    // not taken for one of them.
    BulletinTarget target = DecideFromFacts(c.facts, kHostFiles);
    EXPECT_EQ(target.write, c.write);
    EXPECT_EQ(target.reason, c.reason);
    EXPECT_EQ(target.status.error_number, c.error_number);
    // A refusal is reported as a failed open whichever fact caused it, even where the fact was a
    // failed directory check.
    if (c.error_number != 0) {
      EXPECT_EQ(target.status.operation, platform::Operation::kOpen);
    }
  }
}

// Checks that the facts about the place and the file reach the decision unchanged, since the write
// is carried out from the decision and not from the facts.
TEST(DecideFromFacts, TellsTheWriterWhereAndWhatToKeep) {
  BulletinTarget replaced = DecideFromFacts(Existing(), kHostFiles);
  EXPECT_EQ(replaced.path, "/pub/BULL.TXT");
  EXPECT_EQ(replaced.directory, "/pub");
  EXPECT_EQ(replaced.name, "BULL.TXT");
  EXPECT_EQ(replaced.directory_id, (FileId{8, 2, true}));
  EXPECT_EQ(replaced.file_id, kBulletin);
  // The setgid bit and the group too: the host reads the bulletin by them.
  EXPECT_EQ(replaced.mode, 02664u);
  EXPECT_EQ(replaced.owner, kStranger);
  EXPECT_EQ(replaced.group, 20);

  BulletinTarget stream = DecideFromFacts(Descriptor(2, true, true), kHostFiles);
  // The facts name /dev/stdout but carry descriptor 2, and the number is what counts.
  EXPECT_EQ(stream.descriptor, 2);

  // A refusal names the file as it was given, up to where the walk got.
  BulletinTarget missing = DecideFromFacts(Stopped(Missing(), 3), kHostFiles);
  // The lower-case spelling comes from `given`. The facts also hold /pub/BULL.TXT, which must not
  // be used once the walk has failed.
  EXPECT_EQ(missing.path, "/pub/bull.txt");
}

TEST(DecideFromFacts, FactsASystemDoesNotGiveLeaveTheirRuleOut) {
  // As Windows tells them: no user, no links, no link count, no identity
  // of the directory or (for a device) of the file.
  TargetFacts facts = Existing(FileKind::kOtherDevice, FileId{});
  // -1 stands for a user the system does not tell. The file still has kStranger as its owner, and
  // that difference must not cause a refusal.
  facts.user = -1;
  facts.directory_id = FileId{};
  EXPECT_EQ(DecideFromFacts(facts, kHostFiles).write, BulletinWrite::kDevice);
  // Only the kind changes, so the same missing facts are now tried on the path that replaces a
  // regular file.
  facts.kind = FileKind::kRegular;
  EXPECT_EQ(DecideFromFacts(facts, kHostFiles).write, BulletinWrite::kReplace);
  // Unknown identities never match each other.
  const FileId unknown_host_files[] = {FileId{}};
  // Both sides are the same blank FileId. Comparing their numbers alone would make the bulletin a
  // host file and refuse it, so an identity has to be marked as known before it can match.
  EXPECT_EQ(DecideFromFacts(facts, unknown_host_files).write, BulletinWrite::kReplace);
}

// What only writing would show, decided from the facts for the write and
// for --check alike: the stop a target that is not refused meets all the
// same, a FIFO's wait, the mode bits a give-away clears.
TEST(DecideFromFacts, RecordsWhatOnlyWritingShows) {
  using platform::KnownDevice;
  using platform::Operation;
  using platform::PathKind;
  using platform::WriteStopReason;
  constexpr std::int64_t kRootUser = 0;
  const auto device = [](PathKind kind, KnownDevice known = KnownDevice::kNone,
                         int terminal_error = 0) {
    // kOtherDevice is what selects kDevice as the way of writing. `found` and `device` do not
    // change that choice; they decide whether the write is expected to stop or wait.
    TargetFacts facts = Existing(FileKind::kOtherDevice);
    facts.found = kind;
    facts.device = known;
    facts.terminal_open_error = terminal_error;
    return facts;
  };
  // Another user's file in a sticky directory: `owner` of the directory.
  const auto sticky = [](std::int64_t directory_owner, bool act_as_any_owner = false) {
    // The file is kStranger's and the user is kUser. In a sticky directory a rename over it needs
    // the user to own the file or the directory, or the right to act as any owner. With root as
    // the directory's owner and no such right none of these holds, so the stop is a denied rename.
    TargetFacts facts = Existing();
    facts.directory_sticky = true;
    facts.directory_owner = directory_owner;
    facts.rights.act_as_any_owner = act_as_any_owner;
    return facts;
  };
  // A file of `owner` with `mode`, replaced by a process of these rights.
  const auto kept = [](std::uint32_t mode, std::int64_t owner, bool give_away, bool any_owner) {
    // Bits are lost only when three things meet: the file is another user's, the process may give
    // files away, and it may not act as any owner. The last rows of the table take away one of
    // these at a time and expect 0.
    TargetFacts facts = Existing();
    facts.mode = mode;
    facts.owner = owner;
    facts.rights.give_files_away = give_away;
    facts.rights.act_as_any_owner = any_owner;
    return facts;
  };
  // The full device is reached through an open descriptor here, so the stop has to be recorded for
  // streams as well as for names.
  TargetFacts full_stream = Descriptor(4, true, true);
  full_stream.device = KnownDevice::kAlwaysFull;
  // Same sticky directory owner as in no other row, but the file is now the user's own, which is
  // enough for the rename.
  TargetFacts mine = sticky(kStranger);
  mine.owner = kUser;

  // A stop does not turn `write` into a refusal: the socket row is still kDevice. For the lost
  // bits, 06755 has group digit 5, whose execute bit is set, so setuid and setgid both go: 04000 +
  // 02000 = 06000. In 06745 the group digit is 4, without execute, so only 04000 goes. 02775 has
  // no setuid bit and loses 02000.
  const struct {
    const char* how;
    TargetFacts facts;
    BulletinWrite write;
    WriteStopReason reason;
    int error_number;  // of the stop; 0: none
    Operation operation;
    bool waits = false;
    std::uint32_t lost = 0;
  } cases[] = {
      {"a socket", device(PathKind::kSocket), BulletinWrite::kDevice, WriteStopReason::kSocket,
       platform::kGeneralFailure, Operation::kOpen},
      {"a FIFO", device(PathKind::kFifo), BulletinWrite::kDevice, WriteStopReason::kNone, 0,
       Operation::kNone, true},
      {"/dev/full", device(PathKind::kCharacterDevice, KnownDevice::kAlwaysFull),
       BulletinWrite::kDevice, WriteStopReason::kAlwaysFull, platform::kDiskFull,
       Operation::kWrite},
      {"/dev/tty without a terminal",
       device(PathKind::kCharacterDevice, KnownDevice::kControllingTerminal, 162),
       BulletinWrite::kDevice, WriteStopReason::kNoControllingTerminal, 162, Operation::kOpen},
      {"/dev/tty with one", device(PathKind::kCharacterDevice, KnownDevice::kControllingTerminal),
       BulletinWrite::kDevice, WriteStopReason::kNone, 0, Operation::kNone},
      {"a stream on /dev/full", full_stream, BulletinWrite::kStream, WriteStopReason::kAlwaysFull,
       platform::kDiskFull, Operation::kWrite},
      {"another's file in another's sticky directory", sticky(kRootUser), BulletinWrite::kReplace,
       WriteStopReason::kStickyDirectory, platform::kAccessDenied, Operation::kRename},
      {"the same, by a process that may act as any owner", sticky(kRootUser, true),
       BulletinWrite::kReplace, WriteStopReason::kNone, 0, Operation::kNone},
      {"another's file in this user's sticky directory", sticky(kUser), BulletinWrite::kReplace,
       WriteStopReason::kNone, 0, Operation::kNone},
      {"this user's own file in a sticky directory", mine, BulletinWrite::kReplace,
       WriteStopReason::kNone, 0, Operation::kNone},
      // Refused already: the refusal is the stop, nothing is added to it.
      {"a sticky directory's file this user may not write", With(sticky(kRootUser), 5),
       BulletinWrite::kRefused, WriteStopReason::kNone, 0, Operation::kNone},
      {"setuid and setgid of a group that runs it", kept(06755, kStranger, true, false),
       BulletinWrite::kReplace, WriteStopReason::kNone, 0, Operation::kNone, false, 06000},
      {"setgid of a group that may not run it", kept(06745, kStranger, true, false),
       BulletinWrite::kReplace, WriteStopReason::kNone, 0, Operation::kNone, false, 04000},
      {"setgid alone", kept(02775, kStranger, true, false), BulletinWrite::kReplace,
       WriteStopReason::kNone, 0, Operation::kNone, false, 02000},
      {"kept whole by a process that may set any mode", kept(06755, kStranger, true, true),
       BulletinWrite::kReplace, WriteStopReason::kNone, 0, Operation::kNone},
      {"not given away by one that may not", kept(06755, kStranger, false, false),
       BulletinWrite::kReplace, WriteStopReason::kNone, 0, Operation::kNone},
      {"this user's own", kept(06755, kUser, true, false), BulletinWrite::kReplace,
       WriteStopReason::kNone, 0, Operation::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Goes through the same DecideFromFacts as the rules above, so the stop, the wait and the lost
    // bits are known before anything is opened.
    BulletinTarget target = DecideFromFacts(c.facts, kHostFiles);
    EXPECT_EQ(target.write, c.write);
    EXPECT_EQ(target.stop.reason, c.reason);
    EXPECT_EQ(target.stop.status.error_number, c.error_number);
    // The operation is compared only where a stop is expected; in the other rows kNone just fills
    // the field.
    if (c.error_number != 0) {
      EXPECT_EQ(target.stop.status.operation, c.operation);
    }
    // Waiting is recorded apart from the stop: the FIFO row expects a wait with no stop reason and
    // error 0, because the write can go on once a reader comes.
    EXPECT_EQ(target.waits_for_reader, c.waits);
    EXPECT_EQ(target.lost_mode_bits, c.lost);
  }
}

// The facts --check shows and the lock's rule reads: whether the name
// exists (the file it leads to, or the name as given where it was
// refused before), what is there, whether this user may read it, and what
// a look finds where the name leads nowhere.
TEST(DecideFromFacts, RecordsWhatIsThere) {
  TargetFacts existing = Existing();
  // For a name that was resolved, this fact and not `given_exists` decides `exists`.
  existing.path_exists = true;
  existing.found = platform::PathKind::kRegularFile;
  existing.read_error = 5;
  BulletinTarget target = DecideFromFacts(existing, kHostFiles);
  EXPECT_TRUE(target.exists);
  EXPECT_EQ(target.kind, platform::PathKind::kRegularFile);
  EXPECT_EQ(target.read_error, 5);
  // The name as typed is kept beside the resolved path, which differs from it in case here.
  EXPECT_EQ(target.given, "/pub/bull.txt");

  TargetFacts missing = Missing();
  missing.given_exists = true;  // the name as given is no longer the target's path
  // The walk succeeded, so the question is whether /pub/BULL.TXT exists. `path_exists` was not
  // set, and the true `given_exists` must not stand in for it.
  EXPECT_FALSE(DecideFromFacts(missing, kHostFiles).exists);

  // The link is refused before a final path is accepted, so `exists` falls back to the name as
  // given, which is the link itself.
  TargetFacts planted = Through(Existing(), {{kStranger, true, kUser}});
  planted.given_exists = true;
  BulletinTarget refused = DecideFromFacts(planted, kHostFiles);
  EXPECT_EQ(refused.reason, TargetReason::kUntrustedLink);
  EXPECT_TRUE(refused.exists) << "the link as given is there";

  // The walk fails because something on the way is not a directory. What was found and the last
  // part that exists, /pub, are handed on beside the plain kNotFound.
  TargetFacts nowhere = Stopped(Missing(), platform::kPathNotFound);
  nowhere.looked.kind = platform::PathKind::kNotADirectory;
  nowhere.looked.existing = "/pub";
  BulletinTarget lost = DecideFromFacts(nowhere, kHostFiles);
  EXPECT_EQ(lost.reason, TargetReason::kNotFound);
  EXPECT_EQ(lost.looked.kind, platform::PathKind::kNotADirectory);
  EXPECT_EQ(lost.looked.existing, "/pub");

  // Blank facts have an empty `given`, and that outweighs `given_exists`, which is set to true on
  // purpose.
  TargetFacts empty;
  empty.given_exists = true;
  EXPECT_FALSE(DecideFromFacts(empty, kHostFiles).exists) << "an empty name is nothing";
}

}  // namespace
}  // namespace bulletin
