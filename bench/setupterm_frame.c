/* The floor of a terminfo program's start-up for bench/run.py: it loads the terminal's
   entry with setupterm, writes one 80 x 25 frame of shading with a box on it (about the
   bytes of a first frame that repeats, in one write) and ends. */
#include <curses.h>
#include <stdio.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

int main(void) {
  int error = 0;
  if (setupterm(NULL, 1, &error) != OK) return 1;
  static char frame[8192];
  size_t n = 0;
  const char *home = tiparm(cursor_address, 0, 0);
  n += (size_t)snprintf(frame + n, sizeof frame - n, "%s%s\x1b[97;40m", enter_ca_mode ? enter_ca_mode : "", home);
  for (int row = 0; row < 25; ++row) {
    const char *move = tiparm(cursor_address, row, 0);
    n += (size_t)snprintf(frame + n, sizeof frame - n, "%s\xe2\x96\x92\x1b[79b", move);
  }
  n += (size_t)snprintf(frame + n, sizeof frame - n, "%s\x1b[97;41m\x1b(0lq\x1b[46bk", tiparm(cursor_address, 5, 15));
  for (int row = 6; row < 17; ++row)
    n += (size_t)snprintf(frame + n, sizeof frame - n, "%sx\x1b[48Cx", tiparm(cursor_address, row, 15));
  n += (size_t)snprintf(frame + n, sizeof frame - n, "%smq\x1b[46bj\x1b(B\x1b[m", tiparm(cursor_address, 17, 15));
  if (write(1, frame, n) != (ssize_t)n) return 1;
  return 0;
}
