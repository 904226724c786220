#ifndef MOLTNRAY_BULLETIN_BULLETIN_TARGET_H_
#define MOLTNRAY_BULLETIN_BULLETIN_TARGET_H_

#include <span>
#include <string>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/target_facts.h"
#include "platform/write_target.h"

namespace bulletin {

// What writing the bulletin named `name` would do, creating, opening for
// writing and changing nothing: the rules of DecideFromFacts applied to
// what the file system `fs` tells of the name (GatherTargetFacts). A run
// decides every target before it writes any bulletin.
platform::BulletinTarget DecideBulletinTarget(platform::FileSystem& fs, const std::string& name,
                                              std::span<const platform::FileId> host_files);

// The rules, the same on every system; a fact a system does not give (see
// platform::TargetFacts) leaves its rule out:
//
// - /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N (and
//   names that lead to them) are the descriptor the program has: written
//   through it, never reopened or truncated; one not open is refused (3),
//   one open for reading only too (5).
// - A symbolic link (or a case match that is one) is followed only when it
//   is owned by the user running the program, by root, or by the owner of
//   the existing file it leads to (5). A link of such an owner whose target
//   does not exist yet makes it.
// - `host_files` (config.NODE, users.dat) are never written, under any name
//   or descriptor (5).
// - A block device or a directory is never written (5); a FIFO or character
//   device is written as it stands.
// - A file this user may not write is refused, although a rename alone
//   might replace it; so is a new file in a directory it may not write.
// - An existing regular file with other hard links, or in a directory this
//   user cannot write, is rewritten in place; any other is replaced whole.
// - A name that cannot be resolved is refused, never used as written.
//
// And what only writing would show, recorded for the write (`stop`) and
// for --check alike: a socket's open fails (162), a FIFO waits for its
// reader, a device that is always full fails its write (101), /dev/tty of
// a process without a controlling terminal fails its open, and another
// user's file in a sticky directory of another owner fails its rename (5)
// unless this process may act as any owner. Another user's file replaced by
// a process that may give files away but not set their modes loses its
// setuid bit (and setgid where its group may run it).
platform::BulletinTarget DecideFromFacts(const platform::TargetFacts& facts,
                                         std::span<const platform::FileId> host_files);

// True when `target` found the file its name leads to, every link on the
// way followed under the rule for links above: its `path` is then that
// file's, with no link left in it (or a descriptor's name), whatever the
// other rules went on to refuse. False when the name was refused before:
// empty, leading nowhere, through a link the rule refuses, a descriptor
// not open, a directory named as such. The program's own files (the log,
// the history, its lock) take the rule for links and their names from
// here, and have rules of their own for what is there.
bool NameResolved(const platform::BulletinTarget& target);

// True when two decided targets are one file: the same existing file, the
// same descriptor, or the same name, ignoring case, in the same directory.
// A run that would write one bulletin twice is a wrong command line.
bool SameBulletin(const platform::BulletinTarget& a, const platform::BulletinTarget& b);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_BULLETIN_TARGET_H_
