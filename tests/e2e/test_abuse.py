"""The real program abused in a pseudo-terminal: Ctrl-Z where nothing can stop it (the
program leads its own session), end signals while the terminal takes no output, a stream
of input after a mouse press, a press whose release never comes, a terminal that reports
no size. It stays usable, ends when told, and its memory stays small."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_harness as ph  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
DOWN = b"\x1b[B"  # xterm-256color's Down in cursor-key mode (ESC [ B without it)


def lit(p, row):
    """The menu's highlight (the PC's red, however the terminal was sent it) on a row."""
    return ph.pc_palette_index(p.cell(32, row).bg) == 1


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def wait_for_end(pid, timeout):
    """Seconds until the process ends (it is not reaped), or None after timeout."""
    fd = os.pidfd_open(pid)
    try:
        start = time.monotonic()
        ready, _, _ = select.select([fd], [], [], timeout)
        return time.monotonic() - start if ready else None
    finally:
        os.close(fd)


def program_pid(pid):
    """The program: the process itself, or the last of its descendants (under sh -c)."""
    while True:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = f.read().split()
        if not children:
            return pid
        pid = int(children[0])


def in_system_call(pid):
    """The number of the system call the process waits in ("1": write on x86-64)."""
    with open("/proc/%d/syscall" % pid) as f:
        return f.read().split()[0]


def is_raw(settings):
    lflag = settings[3]
    return not lflag & (termios.ECHO | termios.ICANON)


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
@unittest.skipUnless(ph.pyte, "pyte is not installed (Debian: python3-pyte)")
class AbuseTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="zentrel-abuse-")
        self.addCleanup(self.tmp.cleanup)

    def start_in_menu(self, argv=None):
        p = ph.PtyProgram(argv or [BINARY], self.tmp.name, ph.program_environment())
        self.addCleanup(p.close)
        p.wait_for("ZENTREL v3.04")
        p.send(b"\r")
        p.wait_for("Setup Menu")
        return p

    # --- Ctrl-Z without job control ---

    def test_a_stop_that_cannot_happen_leaves_the_program_running_as_it_was(self):
        # The harness makes the program the leader of a session of its own, as ssh -t, tmux
        # and a getty do: nothing can continue a stopped program there, so the kernel
        # discards the stop. Under sh -c the program is not the leader but its group is
        # just as orphaned: it gives the terminal up and must take it back at once.
        for how in ("session leader", "child of sh -c"):
            for stop in ("Ctrl-Z", "SIGTSTP"):
                with self.subTest(how=how, stop=stop):
                    argv = [BINARY] if how == "session leader" else \
                        ["sh", "-c", '"$0"; exit $?', BINARY]
                    p = self.start_in_menu(argv)
                    if stop == "Ctrl-Z":
                        p.send(b"\x1a")
                    else:
                        os.kill(program_pid(p.process.pid), signal.SIGTSTP)
                    time.sleep(0.1)  # what it did about the stop, it has done by now
                    p.send(b"E")    # the errorlevels dialog, drawn by the program
                    p.wait_for("38400 bps")
                    self.assertTrue(is_raw(p.settings_now()), "no echo, no line editing")
                    self.assertIn(1049, ph.modes_left_on(p.raw()), "still on its own screen")
                    self.assertIn(1000, ph.modes_left_on(p.raw()), "still reading the mouse")
                    if how == "session leader":
                        self.assertFalse(b"\x1b[?1049l" in p.raw(), "the terminal was kept as it was")
                    p.send(b"7")
                    p.wait_until(lambda: p.cell(55, 6).data == "7", "the typed level, unechoed")
                    self.assertNotIn("7", p.lines()[24], "no echo on the last row")
                    p.send(b"\x1b")
                    p.wait_until(lambda: "38400 bps" not in p.text(), "the dialog left")
                    p.send(b"Q")
                    p.wait_for("save changes")
                    p.send(b"E")
                    self.assertEqual(p.wait_exit(), 0)
                    self.assertEqual(p.settings_now(), p.settings_before)
                    p.close()

    # --- End signals while the terminal takes no output ---

    def test_an_end_signal_ends_the_program_within_100_ms_whatever_the_terminal_does(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            for moment in ("waiting for a key", "in the middle of a write"):
                with self.subTest(signal=sig.name, moment=moment):
                    p = self.start_in_menu()
                    p.stop_output()
                    if moment == "in the middle of a write":
                        p.send(DOWN)  # the highlight moves: a frame that cannot go out
                        p.wait_until(lambda: in_system_call(p.process.pid) == "1",
                                     "the program waiting in write")
                    p.signal(sig)
                    took = wait_for_end(p.process.pid, 2.0)
                    p.start_output()
                    self.assertIsNotNone(took, "the program ended")
                    self.assertLess(took, 0.100)
                    self.assertEqual(p.wait_exit(), 128 + sig)
                    self.assertEqual(p.settings_now(), p.settings_before,
                                     "the terminal settings came back all the same")
                    p.close()

    # --- Signals the program was started to ignore ---

    def test_an_end_signal_ignored_at_the_start_stays_ignored(self):
        # Started as nohup starts it (SIGHUP and SIGINT ignored), the program goes on through
        # them and still gives the terminal back at SIGTERM.
        p = self.start_in_menu(["sh", "-c", 'trap "" HUP INT; exec "$0"', BINARY])
        for sig in (signal.SIGHUP, signal.SIGINT):
            p.signal(sig)
        time.sleep(0.1)  # what it did about them, it has done by now
        self.assertIsNone(p.process.poll(), "still running")
        p.send(b"E")
        p.wait_for("38400 bps")
        self.assertTrue(is_raw(p.settings_now()), "no echo, no line editing")
        p.signal(signal.SIGTERM)
        self.assertEqual(p.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(p.settings_now(), p.settings_before)

    # --- A stream of input after a press ---

    def test_a_stream_after_a_press_keeps_memory_small_and_the_program_responsive(self):
        # A press on a menu item, and in the same write a stream that does not pause: Down
        # keys, or motion reports that move the pointer over three items. The program
        # keeps no more of it than its buffers hold, and once the stream ends it answers
        # within 100 ms. Motion reports: it follows the pointer all the while, and the
        # pointer moved onto Errorlevels, an item the stream never touched, lights it up.
        # Down keys: a key while the button is held ends the hold, as a click on the item
        # (the release may never come), so the keys go to the Directories dialog, and an
        # Esc after them leaves it (100 ms after the 50 ms in which an Esc may still become
        # a longer key).
        seconds = float(os.environ.get("ZENTREL_STREAM_SECONDS", "2"))
        streams = {"Down keys": DOWN * 20000,
                   "motion reports": b"".join(b"\x1b[<32;32;%dM" % row for row in (11, 12, 14)) * 1666}
        p = None
        for name, chunk in streams.items():
            if p is not None:
                p.close()  # a case that failed leaves its program holding the editor lock
            with self.subTest(stream=name):
                p = self.start_in_menu()
                pid = p.process.pid
                highlighted = set()  # the menu rows seen highlighted during the stream
                samples = []         # (seconds into the stream, resident KB)
                stop = threading.Event()
                start = time.monotonic()

                def watch():
                    while not stop.is_set():
                        samples.append((time.monotonic() - start, resident_kb(pid)))
                        highlighted.update(row for row in (11, 12, 14) if lit(p, row))
                        stop.wait(0.05)

                watcher = threading.Thread(target=watch)
                watcher.start()
                os.write(p.master, b"\x1b[<0;32;12M" + chunk)  # the press on Directories
                while time.monotonic() - start < seconds:
                    os.write(p.master, chunk)
                stop.set()
                watcher.join()
                ended = time.monotonic()
                if name == "Down keys":
                    ph.eventually(lambda: self.assertIn("RA TextFile Path", p.text(),
                                                        "the Directories dialog"))
                    p.send(b"\x1b")
                    p.wait_for("Setup Menu")
                    answered = time.monotonic() - ended - 0.050
                else:
                    p.send(b"\x1b[<32;32;13M")  # onto Errorlevels, the button still held
                    p.wait_until(lambda: lit(p, 13), "the highlight on Errorlevels")
                    answered = time.monotonic() - ended
                    p.send(b"\x1b[<0;32;13m")
                    p.wait_for("38400 bps")  # released on Errorlevels: its dialog
                peak = max(kb for _, kb in samples)
                early = max(kb for at, kb in samples if at < seconds / 4)
                late = max(kb for at, kb in samples if at >= seconds * 3 / 4)
                sys.stderr.write("\n  %s: %.0f KB resident at most (%.0f KB in the first quarter), "
                                 "answered %.0f ms after the stream\n"
                                 % (name, peak, early, answered * 1000))
                self.assertLess(peak, 5 * 1024, "resident size under 5 MB")
                self.assertLess(late - early, 256, "no growth with the length of the stream")
                self.assertLess(answered, 0.100)
                if name == "motion reports":
                    self.assertGreater(len(highlighted), 1, "the menu followed the pointer")
                p.close()

    def test_a_press_whose_release_never_comes_holds_no_key_back(self):
        # The terminal reports the press on " Quit setup " and drops the release (one made
        # outside its window, say). The next key still counts: the press is taken as a
        # click there, the exit prompt comes up, and the key answers it.
        p = self.start_in_menu()
        p.send(b"\x1b[<0;32;16M")
        time.sleep(0.2)  # past the double-click window: the menu waits for the release
        p.send(b"e")     # the exit prompt's " Exit without Save "
        self.assertEqual(p.wait_exit(), 0)
        self.assertIn("Exit from Setup", p.text())
        self.assertEqual(os.listdir(self.tmp.name), [])

    # --- Terminal types it cannot use, or must use with care ---

    def compiled_odd_terminals(self):
        """A terminfo directory with the entries of odd_terminals.ti."""
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform",
                              "terminal", "odd_terminals.ti")
        directory = os.path.join(self.tmp.name, "terminfo")
        if not shutil.which("tic"):
            self.skipTest("no tic")
        subprocess.run(["tic", "-o", directory, source], check=True, stderr=subprocess.DEVNULL)
        return directory

    def test_a_terminal_type_it_cannot_use_is_named_for_what_is_wrong(self):
        terminfo = self.compiled_odd_terminals()
        cases = [
            ("x" * 10000, "zentrel-setup: The terminal type in TERM is 10000 characters long; "
                          "no terminal has a name that long."),
            ("zentrel-paper", "zentrel-setup: The terminal 'zentrel-paper' is a hard-copy "
                              "terminal: it prints on paper and cannot move the cursor."),
        ]
        for term, message in cases:
            with self.subTest(term=term[:20]):
                env = ph.program_environment(term=term, extra={"TERMINFO": terminfo})
                p = ph.PtyProgram([BINARY], self.tmp.name, env, screen=False)
                self.addCleanup(p.close)
                self.assertEqual(p.wait_exit(), 3)
                self.assertEqual(p.raw().decode(), message + "\r\n")
                self.assertEqual(p.settings_now(), p.settings_before)
                p.close()

    def test_a_terminal_of_no_size_takes_lines_and_columns_then_the_entrys_then_80x24(self):
        terminfo = self.compiled_odd_terminals()
        cases = [  # TERM, LINES and COLUMNS, the size the screen is placed on
            ("xterm-256color", {"LINES": "43", "COLUMNS": "132"}, 132, 43),
            ("zentrel-serial", {}, 100, 30),   # its entry: lines#30, cols#100
            ("linux", {}, 80, 24),             # an entry without a size
        ]
        for term, sizes, width, height in cases:
            with self.subTest(term=term, **sizes):
                env = ph.program_environment(term=term, extra=dict(sizes, TERMINFO=terminfo))
                p = ph.PtyProgram([BINARY], self.tmp.name, env, width, height, window=(0, 0))
                self.addCleanup(p.close)
                p.wait_for("ZENTREL v3.04")
                # The credit box's title, on row 6 of the 80 x 25 screen, centred.
                left = (width - 80) // 2
                row = 6 + ((height - 25) // 2 if height >= 25 else -1)
                ph.eventually(lambda: self.assertIn("ZENTREL v3.04", p.lines()[row - 1][left:left + 80],
                                                    p.text()))
                self.assertNotIn("needs a terminal", p.text())
                p.send(b"\r")
                p.wait_for("Setup Menu")
                p.send(b"Q")
                p.wait_for("save changes")
                p.send(b"E")
                self.assertEqual(p.wait_exit(), 0)
                p.close()

    def test_a_cursor_that_cannot_be_shown_again_is_never_hidden(self):
        env = ph.program_environment(term="zentrel-no-cnorm",
                                     extra={"TERMINFO": self.compiled_odd_terminals()})
        p = ph.PtyProgram([BINARY], self.tmp.name, env)
        self.addCleanup(p.close)
        p.wait_for("ZENTREL v3.04")
        p.send(b"\r")
        p.wait_for("Setup Menu")  # the menu hides the cursor where it can
        p.send(b"Q")
        p.wait_for("save changes")
        p.send(b"E")
        self.assertEqual(p.wait_exit(), 0)
        self.assertFalse(b"\x1b[?25l" in p.raw(), "the cursor was hidden")
        self.assertTrue(p.cursor()[2], "the cursor is visible")


if __name__ == "__main__":
    unittest.main(verbosity=2)
