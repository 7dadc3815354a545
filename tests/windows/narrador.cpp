// Test helper for the Windows build, built as Narrator.exe: a process by the name of Windows'
// own screen reader, which sets no flag. It waits until it is ended, two minutes at most, so that
// a failing test leaves nothing behind for long.

#include <windows.h>

#include <cstdio>

int main() {
  std::printf("pronto\n");
  std::fflush(stdout);
  Sleep(120000);
  return 0;
}
