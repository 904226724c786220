/* The durable part of a run on a small board, and nothing else: what the
 * start of a run is measured against. It reads config.1's first 10,000
 * bytes and users.dat whole, then makes a 2,048-byte file in the
 * bulletin's directory as a bulletin is made: an unnamed file where the
 * system has them (else a named one), flushed, given the bulletin's name,
 * and the directory flushed.
 *
 *   durable_start SYSTEM_DIR BULLETIN
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Fail(const char* what) {
  perror(what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: durable_start SYSTEM_DIR BULLETIN\n");
    return 64;
  }
  static unsigned char bytes[1 << 16];
  char name[4096];
  snprintf(name, sizeof name, "%s/config.1", argv[1]);
  int config = open(name, O_RDONLY);
  if (config < 0 || read(config, bytes, 10000) != 10000) return Fail(name);
  close(config);
  snprintf(name, sizeof name, "%s/users.dat", argv[1]);
  int users = open(name, O_RDONLY);
  if (users < 0) return Fail(name);
  while (read(users, bytes, sizeof bytes) > 0) {
  }
  close(users);

  char directory_name[4096];
  snprintf(directory_name, sizeof directory_name, "%s", argv[2]);
  const char* directory_path = dirname(directory_name);
  int directory = open(directory_path, O_RDONLY | O_DIRECTORY);
  if (directory < 0) return Fail(directory_path);
  memset(bytes, 'x', 2048);
  char temporary[4096] = "";
  int out = openat(directory, ".", O_TMPFILE | O_WRONLY, 0666);
  if (out < 0) {
    snprintf(temporary, sizeof temporary, "%s/.durable.%d", directory_path, (int)getpid());
    out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
  }
  if (out < 0 || write(out, bytes, 2048) != 2048 || fsync(out) != 0) return Fail(argv[2]);
  if (temporary[0] == '\0') {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", out);
    unlink(argv[2]);
    if (linkat(AT_FDCWD, self, AT_FDCWD, argv[2], AT_SYMLINK_FOLLOW) != 0) return Fail(argv[2]);
  } else if (rename(temporary, argv[2]) != 0) {
    return Fail(argv[2]);
  }
  if (close(out) != 0 || fsync(directory) != 0) return Fail(directory_path);
  close(directory);
  return 0;
}
