/* Swaps two paths (a folder and a link to another folder) atomically, over and over, until
   it is told to stop (SIGTERM or SIGINT); then prints how many swaps it made and leaves the
   first path as it found it. Used by the file-scope race test. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static volatile sig_atomic_t stop = 0;
static void onSignal(int sig) { (void)sig; stop = 1; }

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <path> <other path>\n", argv[0]);
    return 2;
  }
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  long swaps = 0;
  while (!stop) {
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      perror("renameat2");
      return 1;
    }
    ++swaps;
  }
  /* An odd count leaves the two exchanged: put them back. */
  if (swaps % 2 == 1 && renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0) ++swaps;
  printf("%ld\n", swaps);
  return 0;
}
