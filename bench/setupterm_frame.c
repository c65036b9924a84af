/* The floor of a terminfo program's start-up for bench/run.py: it loads the terminal's
   entry with setupterm, writes one 80 x 25 frame of shading with a box on it (about the
   bytes of a first frame that repeats, in one write) and ends.
   With --ask it first asks the terminal who it is, as zentrel-setup does (version report,
   secondary and then primary device attributes, in raw mode), and writes the frame once
   the primary attributes' answer is in or 5 ms have passed: the floor of a program that
   waits for the answer before it draws. */
#include <curses.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Asks, and reads until the primary device attributes' answer ("ESC [ ? ... c") or 5 ms. */
static void ask(void) {
  static const char questions[] = "\x1b[>0q\x1b[>c\x1b[c";
  if (write(1, questions, sizeof questions - 1) != (ssize_t)(sizeof questions - 1)) return;
  const long long deadline = now_ms() + 5;
  char seen[512];
  size_t n = 0;
  for (long long left; (left = deadline - now_ms()) > 0;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, (int)left) <= 0) return;
    ssize_t got = read(0, seen + n, sizeof seen - 1 - n);
    if (got <= 0) return;
    n += (size_t)got;
    seen[n] = '\0';
    const char *da1 = strstr(seen, "\x1b[?");
    if (da1 != NULL && strchr(da1, 'c') != NULL) return;
    if (n == sizeof seen - 1) return;
  }
}

int main(int argc, char **argv) {
  int error = 0;
  if (setupterm(NULL, 1, &error) != OK) return 1;
  const int asking = argc > 1 && strcmp(argv[1], "--ask") == 0;
  struct termios saved, raw;
  if (asking) {
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;
    ask();
  }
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
  const int written = write(1, frame, n) == (ssize_t)n;
  if (asking) tcsetattr(0, TCSANOW, &saved);
  return written ? 0 : 1;
}
