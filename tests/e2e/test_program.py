"""The whole program in tmux, as the sysop runs it, each run in a fresh directory: quit and
save a new ZENTREL.CFG, quit without saving, refuse a corrupt file; the terminal is the
shell's again afterwards, also when it ends while the terminal's output is stopped. Also
measures how soon the first screen is up."""

import os
import re
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_stats  # noqa: E402
import tmux_harness as h  # noqa: E402

PROGRAM = os.environ.get("ZENTREL_BINARY", "")

CREDIT_TITLE = r"ZENTREL v3\.04"
MENU_QUIT = r"Quit setup"
EXIT_TITLE = r"Exiting Zentrel v2\.51 Setup"


def short_string(text, capacity):
    """A length byte, the characters, and zero bytes up to the capacity."""
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def word(value):
    return bytes([value & 0xFF, value >> 8])


def default_record():
    """ZENTREL.CFG as a new record is saved: 290 bytes."""
    record = b"".join(short_string("00:00", 5) for _ in range(8))  # start and end times
    record += short_string("NoName Sysop", 35)
    record += short_string("Unknown BBS", 30)
    record += bytes([0, 0, 1, 0])                   # voice phone, birth date, FD log, LOGO.ASC
    record += short_string("", 10)                  # reserved
    record += bytes([0, 0, 0, 0])                   # the groups of the four time slots
    record += bytes([0, 2]) + word(0)               # FOSSIL port, time-out, local errorlevel
    record += short_string("C:\\RA\\MSGBASE\\", 40)
    record += short_string("C:\\RA\\RA.LOG", 40)
    record += short_string("C:\\RA\\TEXTFILES\\", 40)
    record += short_string("C:\\FD\\FD.EXE", 12)
    record += b"".join(word(0) for _ in range(8))   # errorlevels, 38400 down to 300 bps
    return record


def in_write(pid):
    """The process waits in write(2) (system call 1 on x86-64)."""
    with open("/proc/%d/syscall" % pid) as f:
        return f.read().split()[0] == "1"


@unittest.skipUnless(PROGRAM and os.access(PROGRAM, os.X_OK), "zentrel-setup is not built")
class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = h.temporary_directory()
        self.addCleanup(self.root.cleanup)
        # The program's directory holds nothing but what the program itself makes.
        self.work = os.path.join(self.root.name, "work")
        os.mkdir(self.work)
        self.pane = None

    def start(self, cfg=None, args="", width=80, height=25):
        """Runs the program in a shell, with the terminal settings noted before and after."""
        if cfg is not None:
            with open(os.path.join(self.work, "ZENTREL.CFG"), "wb") as f:
                f.write(cfg)
        self.pane = h.shell_pane(width, height, cwd=self.work)
        self.addCleanup(self.pane.close)
        self.pane.send_text(h.tty_checked_line((PROGRAM + " " + args).strip(), self.root.name))
        self.pane.send_keys("Enter")

    def files(self):
        return sorted(os.listdir(self.work))

    def cfg(self):
        with open(os.path.join(self.work, "ZENTREL.CFG"), "rb") as f:
            return f.read()

    def through_credit_box_to_the_exit_prompt(self):
        self.pane.wait_for(CREDIT_TITLE)
        self.pane.send_keys("Enter")
        self.pane.wait_for(MENU_QUIT)
        self.pane.send_keys("q")
        self.pane.wait_for(EXIT_TITLE)

    def assert_ended(self, status):
        """The exit status, and a terminal that is the shell's again; answers the screen."""
        return h.assert_terminal_is_the_shells(self, self.pane, status, "typed back")

    def test_save_of_a_new_record_writes_the_defaults(self):
        self.start()
        self.through_credit_box_to_the_exit_prompt()
        self.pane.send_keys("F10")
        screen = self.assert_ended(0)
        lines = screen.split("\n")
        at = lines.index("Exit from Setup")
        self.assertEqual(lines[at + 1:at + 3], ["", "status=0"],
                         "an empty line after the message, nothing else")
        self.assertEqual(self.files(), ["ZENTREL.CFG"])
        data = self.cfg()
        self.assertEqual(len(data), 290)
        wanted = default_record()
        self.assertEqual(len(wanted), 290)
        for offset in range(290):
            if data[offset] != wanted[offset]:
                self.fail("byte %d is %d, not %d\n%r" % (offset, data[offset], wanted[offset], data))

    def test_exit_without_save_creates_no_file(self):
        for keys in (["e"], ["Tab", "Enter"]):
            with self.subTest(keys=keys):
                if self.pane:
                    self.pane.close()
                    self.setUp()
                self.start()
                self.through_credit_box_to_the_exit_prompt()
                self.pane.send_keys(*keys)
                screen = self.assert_ended(0)
                self.assertIn("Exit from Setup", screen)
                self.assertEqual(self.files(), [])

    def test_an_end_while_output_is_stopped_gives_the_terminal_back_once_output_resumes(self):
        # Output stopped by flow control (tcflow, as a serial line's handshake would): the
        # terminal takes nothing, not even the strings that undo the modes. After the end,
        # output resumes, and the terminal must be the shell's again.
        ends = {"SIGTERM waiting for a key": 128 + signal.SIGTERM,
                "SIGTERM in the middle of a write": 128 + signal.SIGTERM,
                "Esc at the start on a terminal too small": 4}
        for how, status in ends.items():
            with self.subTest(how=how):
                if self.pane:
                    self.pane.close()
                    self.setUp()
                if how.startswith("Esc"):
                    self.start(width=70, height=20)
                    self.pane.wait_for(r"Make it larger to go on, or press Esc")
                else:
                    self.start()
                    self.through_credit_box_to_the_exit_prompt()
                pid = process_stats.pane_program_pid(self.pane)
                tty = os.open(self.pane.info("pane_tty"), os.O_RDWR | os.O_NOCTTY)
                ended = os.pidfd_open(pid)
                try:
                    termios.tcflow(tty, termios.TCOOFF)
                    start = time.monotonic()
                    if how.startswith("Esc"):
                        self.pane.send_keys("Escape")
                    else:
                        if how == "SIGTERM in the middle of a write":
                            self.pane.send_keys("Tab")  # the next button: a frame to write
                            deadline = time.monotonic() + 5
                            while not in_write(pid) and time.monotonic() < deadline:
                                time.sleep(0.005)
                            self.assertTrue(in_write(pid), "the program waits in write")
                        os.kill(pid, signal.SIGTERM)
                    self.assertTrue(select.select([ended], [], [], 5.0)[0], "the program ended")
                    sys.stderr.write("\n  %s: ended %.0f ms after, output stopped\n"
                                     % (how, (time.monotonic() - start) * 1000))
                finally:
                    termios.tcflow(tty, termios.TCOON)
                    os.close(tty)
                    os.close(ended)
                self.assert_ended(status)

    def test_esc_in_the_exit_prompt_with_changes_goes_back_to_the_menu(self):
        """A box checked and kept, then Q and Esc: the menu again, nothing written; the edit
        is saved by the next Q and S."""
        self.start()
        self.pane.wait_for(CREDIT_TITLE)
        self.pane.send_keys("Enter")
        self.pane.wait_for(MENU_QUIT)
        self.pane.send_keys("b")
        self.pane.wait_for(r"\[ \] Ask for Voice Phone")
        self.pane.send_keys("Space")
        self.pane.wait_for(r"\[X\] Ask for Voice Phone")
        self.pane.send_keys("F10")
        self.pane.wait_for(MENU_QUIT)
        self.pane.send_keys("q")
        self.pane.wait_for(EXIT_TITLE)
        self.pane.send_keys("Escape")
        def menu_back():
            screen = "\n".join(self.pane.capture())
            return not re.search(EXIT_TITLE, screen) and re.search(MENU_QUIT, screen)
        self.pane.wait_until(menu_back, "the menu back")
        self.assertEqual(self.files(), [])
        self.pane.send_keys("q")
        self.pane.wait_for(EXIT_TITLE)
        self.pane.send_keys("s")
        self.assert_ended(0)
        wanted = bytearray(default_record())
        wanted[115] = 1  # ask for the voice phone number
        self.assertEqual(self.cfg(), bytes(wanted))

    def test_odd_time_bytes_survive_a_save_and_a_set(self):
        """Times that are no HH:MM, untouched: Q and Ctrl-S, then set of another setting,
        give every time byte back as it was."""
        odd = (bytes([0, 0x78, 0x79, 0x7A, 0x77, 0x76]) + b"\x0512345" + b"\x0909:15" +
               b"\x0325:70" + b"\x01:\0\0\0\0" + b"\x05-.-.-" + b"\x0523:59" + b"\x0212:30")
        record = odd + default_record()[48:]
        self.start(record)
        self.through_credit_box_to_the_exit_prompt()
        self.pane.send_keys("C-s")
        self.assert_ended(0)
        self.assertEqual(self.cfg(), record)
        subprocess.run([PROGRAM, "set", "timeout=9"], cwd=self.work, check=True)
        self.assertEqual(self.cfg(), record[:135] + b"\x09" + record[136:])

    def test_a_corrupt_file_is_refused_and_left_alone(self):
        corrupt = bytes((i * 37 + 11) % 256 for i in range(100))
        self.start(corrupt)
        screen = self.pane.wait_for(r" ERROR! ")
        self.assertIn(" ZENTREL.CFG corrupt! Please delete it. ", screen)
        self.assertNotRegex(screen, CREDIT_TITLE, "no credit box before it")
        self.pane.send_keys("Enter")
        screen = self.assert_ended(1)
        self.assertNotIn("Exit from Setup", screen)
        self.assertEqual(self.files(), ["ZENTREL.CFG"])
        self.assertEqual(self.cfg(), corrupt, "the file is untouched")

    def test_the_directory_option_loads_and_saves_there(self):
        """-C with a relative and --directory= with an absolute directory: the file there is
        loaded (its sysop survives the save) and saved; the current directory stays empty."""
        own = default_record()[:48] + short_string("Node Sysop", 35) + default_record()[84:]
        for args, node in (("-C node1", "node1"), ("--directory=%s/node2", "node2")):
            with self.subTest(args=args):
                if self.pane:
                    self.pane.close()
                node_dir = os.path.join(self.work, node)
                os.mkdir(node_dir)
                with open(os.path.join(node_dir, "ZENTREL.CFG"), "wb") as f:
                    f.write(own)
                os.utime(os.path.join(node_dir, "ZENTREL.CFG"), (0, 0))
                self.start(args=args.replace("%s", self.work))
                self.through_credit_box_to_the_exit_prompt()
                self.pane.send_keys("F10")
                self.assert_ended(0)
                path = os.path.join(node_dir, "ZENTREL.CFG")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), own)
                self.assertNotEqual(os.stat(path).st_mtime, 0, "saved again")
                self.assertNotIn("ZENTREL.CFG", self.files())

    def test_set_leaves_a_file_the_program_is_editing_alone(self):
        """While the full-screen program holds ZENTREL.CFG, set writes nothing; show reads."""
        self.start(default_record())
        self.pane.wait_for(CREDIT_TITLE)
        self.pane.send_keys("Enter")
        self.pane.wait_for(MENU_QUIT)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("TERM", None)
        done = subprocess.run([PROGRAM, "set", "timeout=5"], cwd=self.work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "%s: set: ZENTREL.CFG is being edited elsewhere; nothing written\n"
                         % os.path.basename(PROGRAM))
        self.assertEqual(self.cfg(), default_record())
        shown = subprocess.run([PROGRAM, "get", "timeout"], cwd=self.work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
        self.assertEqual((shown.returncode, shown.stdout), (0, "2\n"))
        self.pane.send_keys("q")
        self.pane.wait_for(EXIT_TITLE)
        self.pane.send_keys("e")
        self.assert_ended(0)

    def test_the_main_menu_waits_asleep(self):
        self.start()
        self.pane.wait_for(CREDIT_TITLE)
        self.pane.send_keys("Enter")
        self.pane.wait_for(MENU_QUIT)
        time.sleep(0.2)
        pid = process_stats.pane_program_pid(self.pane)
        self.assertEqual(process_stats.command_name(pid), os.path.basename(PROGRAM)[:15])
        ticks, wakeups = process_stats.idle_figures(pid, 3.0)
        print("\n  main menu idle over 3 s: %d CPU ticks, %d wake-ups" % (ticks, wakeups),
              file=sys.stderr)
        self.assertEqual(ticks, 0)
        self.assertLessEqual(wakeups, 1)
        self.pane.send_keys("q")
        self.pane.wait_for(EXIT_TITLE)
        self.pane.send_keys("Escape")
        self.assert_ended(0)
        self.assertEqual(self.files(), [], "Esc in the exit prompt saves nothing")

    def test_time_to_the_first_screen(self):
        # A complete first frame: the credit box is up, with the shaded row under it.
        first_frame = re.compile(CREDIT_TITLE + r"[\s\S]*Enter[\s\S]*\n\u2592{80}$")
        times, shell = [], []
        for _ in range(3):
            self.pane = h.shell_pane(cwd=self.work)
            try:
                # The shell's own time to run a command and show its output, for comparison.
                start = time.monotonic()
                self.pane.send_text("echo shell-is-here")
                self.pane.send_keys("Enter")
                while not re.search(r"(?m)^shell-is-here$", "\n".join(self.pane.capture())):
                    self.assertLess(time.monotonic() - start, 10)
                shell.append((time.monotonic() - start) * 1000)

                self.pane.send_text(PROGRAM)
                start = time.monotonic()
                self.pane.send_keys("Enter")
                while not first_frame.search("\n".join(self.pane.capture())):
                    self.assertLess(time.monotonic() - start, 10, "no first frame")
                times.append((time.monotonic() - start) * 1000)
                self.assertEqual(self.pane.info("alternate_on"), "1")
            finally:
                self.pane.close()
        print("\n  start-up to the first complete frame: %s ms (median %.0f); "
              "the shell's echo: median %.0f ms"
              % (" ".join("%.0f" % t for t in times), sorted(times)[1], sorted(shell)[1]),
              file=sys.stderr)
        self.pane = None
        self.assertLess(sorted(times)[1], 2000)


if __name__ == "__main__":
    unittest.main(verbosity=2)
