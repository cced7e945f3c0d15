/* Holds a write lock over a whole file (fcntl, as the web engine locks a record store it has
   open) for the given number of seconds, after printing "held". Stands for a run of the program
   that is still closing. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <file> <seconds>\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDWR | O_CREAT, 0600);
  struct flock whole = {0};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) {
    perror(argv[1]);
    return 1;
  }
  printf("held\n");
  fflush(stdout);
  sleep((unsigned)atoi(argv[2]));
  return 0;
}
