/* Holds a lock over the whole of a file, as the web engine locks a record store it has open,
 * for the tests' LockHolder: lock_holder.exe FILE. Says 'y' (held) or 'n' on its standard
 * output, then keeps the lock until its standard input gives a byte or closes. */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD n = 0;
  char held = 'n';
  char done = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  OVERLAPPED whole = {0};
  if (argc == 2) {
    file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE &&
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      held = 'y';
    }
  }
  WriteFile(out, &held, 1, &n, NULL);
  ReadFile(in, &done, 1, &n, NULL);
  return held == 'y' ? 0 : 1;
}
