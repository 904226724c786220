/* The floor a reader of users.dat can reach: THREADS threads take 1 MB
 * pieces of the file in turn by positional reads and add one double of
 * each whole record (its uploaded bytes), nothing more. The benchmark's
 * yardstick for the read pass, not a part of the program.
 *
 *   plain_reader FILE THREADS
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kRecord = 1000, kPiece = 1000 * kRecord, kUploadOffset = 235 };

static int file;
static long long pieces;
static atomic_llong next_piece;

struct Reader {
  pthread_t thread;
  double sum;
};

static void* Read(void* argument) {
  struct Reader* self = argument;
  unsigned char* bytes = malloc(kPiece);
  if (bytes == NULL) return NULL;
  for (;;) {
    long long piece = atomic_fetch_add(&next_piece, 1);
    if (piece >= pieces) break;
    ssize_t got = pread(file, bytes, kPiece, (off_t)piece * kPiece);
    if (got < 0) break;
    for (ssize_t at = 0; at + kRecord <= got; at += kRecord) {
      double value;
      memcpy(&value, bytes + at + kUploadOffset, sizeof value);
      self->sum += value;
    }
  }
  free(bytes);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: plain_reader FILE THREADS\n");
    return 64;
  }
  int threads = atoi(argv[2]);
  file = open(argv[1], O_RDONLY);
  struct stat status;
  if (threads < 1 || file < 0 || fstat(file, &status) != 0) {
    perror(argv[1]);
    return 1;
  }
  pieces = (status.st_size + kPiece - 1) / kPiece;
  struct Reader* readers = calloc((size_t)threads, sizeof *readers);
  if (readers == NULL) return 1;
  for (int i = 1; i < threads; ++i) pthread_create(&readers[i].thread, NULL, Read, &readers[i]);
  Read(&readers[0]);
  double sum = readers[0].sum;
  for (int i = 1; i < threads; ++i) {
    pthread_join(readers[i].thread, NULL);
    sum += readers[i].sum;
  }
  printf("%.17g\n", sum);
  return 0;
}
