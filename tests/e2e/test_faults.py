"""The real program under faults, in a pseudo-terminal: killed in the middle of a save, a
file or directory it may not write, a full or failing disk, a file size limit, the end
signals and a crash, a terminal too small or none at all, and a resize in a dialog.

Whatever happens, ZENTREL.CFG is the old or the new 290 bytes, nothing else is left in the
directory, and the shell gets its terminal back as it was."""

import concurrent.futures
import fcntl
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_harness as ph  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
NOBODY = 65534
F10 = b"\x1b[21~"  # xterm-256color's kf10
LEVEL_38400 = 274  # offset of the 38400 bps errorlevel in the record


def short(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def record(sysop="Old Sysop", level=0):
    """A 290-byte record as the door keeps it, with HH:MM times (so that loading and
    saving it without edits gives the same bytes)."""
    data = b"".join(short(t, 5) for t in ["08:00", "12:00", "18:00", "22:00",
                                           "11:59", "17:59", "21:59", "07:59"])
    data += short(sysop, 35) + short("Old BBS", 30) + bytes([1, 0, 1, 0]) + short("", 10)
    data += bytes([1, 2, 3, 4, 1, 5]) + (7).to_bytes(2, "little")
    data += short("C:\\RA\\MSGBASE\\", 40) + short("C:\\RA\\RA.LOG", 40)
    data += short("C:\\RA\\TEXTFILES\\", 40) + short("C:\\FD\\FD.EXE", 12)
    data += b"".join(n.to_bytes(2, "little") for n in [level, 20, 30, 40, 50, 60, 70, 80])
    assert len(data) == 290
    return data


def with_level(data, level):
    return data[:LEVEL_38400] + level.to_bytes(2, "little") + data[LEVEL_38400 + 2:]


def names(directory):
    return sorted(os.listdir(directory))


def temporaries(directory):
    return [n for n in os.listdir(directory) if n.startswith(".ZENTREL.CFG.")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


# Failures of the disk for the temporary files of a save, injected at the C library: with
# ZENTREL_FAIL=write their writes fail with ENOSPC (a full disk), with ZENTREL_FAIL=fsync
# flushing them fails with EIO (a failing disk).
FAILING_DISK_SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int is_temporary(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  const char* base = strrchr(path, '/');
  return base && strncmp(base, "/.ZENTREL.CFG.", 14) == 0;
}

static int failing(const char* what, int fd) {
  const char* fail = getenv("ZENTREL_FAIL");
  return fail && strcmp(fail, what) == 0 && is_temporary(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (failing("write", fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (failing("fsync", fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}
"""



def wait_for_credit_box(p):
    """The credit box is up, so the terminal is in the program's raw mode: keys typed
    before that go through the terminal's line editing (Enter arrives as Ctrl-J)."""
    p.wait_for("ZENTREL v3.04")


def to_exit_prompt(p, level):
    """From the start to the exit prompt: Enter on the credit box, the errorlevels dialog,
    a new 38400 bps level typed over the old one and kept with Enter, then Q."""
    wait_for_credit_box(p)
    p.send(b"\rE" + str(level).encode() + b"\rQ")
    p.wait_for("save changes")


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
@unittest.skipUnless(ph.pyte, "pyte is not installed (Debian: python3-pyte)")
class FaultsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="zentrel-faults-")
        self.addCleanup(self.tmp.cleanup)
        self.dir = os.path.join(self.tmp.name, "door")
        os.mkdir(self.dir)
        self.cfg = os.path.join(self.dir, "ZENTREL.CFG")

    def start(self, argv=None, width=80, height=25, cwd=None, env=None):
        p = ph.PtyProgram(argv or [BINARY], cwd or self.dir, env or ph.program_environment(),
                          width, height)
        self.addCleanup(p.close)
        return p

    def assert_terminal_restored(self, p):
        self.assertEqual(p.settings_now(), p.settings_before, "the terminal settings came back")
        self.assertEqual(ph.modes_left_on(p.raw()), set(),
                         "alternate screen, keypad and mouse modes undone, cursor shown")
        _, _, visible = p.cursor()
        self.assertTrue(visible, "the cursor is visible")
        attrs = p.screen.cursor.attrs
        self.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.reverse),
                         ("default", "default", False, False), "the colours are reset")

    def fatal_report_on_the_shell(self, p, line):
        """The report comes after the terminal is given back, on the shell's screen."""
        output = p.raw()
        back = output.rfind(b"\x1b[?1049l")
        self.assertGreaterEqual(back, 0)
        self.assertIn(line.encode() + b"\r\n", output[back:])
        self.assertNotIn(b"Exit from Setup", output)

    # --- Killed in the middle of a save ---

    @staticmethod
    def run_to_exit_prompt_quickly(directory, level):
        """As to_exit_prompt, reading the bytes without a screen (many runs to go)."""
        p = ph.PtyProgram([BINARY], directory, ph.program_environment(), screen=False)
        p.wait_output(b"ZENTREL v3.04")
        p.send(b"\rE" + str(level).encode() + b"\rQ")
        p.wait_output(b"save changes")
        return p

    def save_until_killed(self, directory, delay):
        """One run that saves with F10 and is killed delay seconds later; answers the
        file before and after, the new record, and how long the program ran after F10."""
        cfg = os.path.join(directory, "ZENTREL.CFG")
        before = read(cfg)
        level = 1 + (before[LEVEL_38400] % 9)  # 1..9, never the level it has
        p = self.run_to_exit_prompt_quickly(directory, level)
        try:
            sent = time.monotonic()
            p.send(F10)
            if delay is None:
                p.process.wait(10)
            else:
                time.sleep(max(0.0, delay - (time.monotonic() - sent)))
                p.signal(signal.SIGKILL)
            ran = time.monotonic() - sent
        finally:
            p.close()
        self.assertIn(p.status(), (0, 128 + signal.SIGKILL))
        return before, read(cfg), with_level(before, level), ran

    def kill_saves(self, directory, runs, deadline):
        """Saves killed around the moment they happen; answers how the file came out."""
        write(os.path.join(directory, "ZENTREL.CFG"), record())
        # How long a save takes here: the pressed button shows for a moment, then the
        # temporary file is made, written, flushed, renamed and the directory flushed.
        durations = []
        for _ in range(3):
            _, after, after_save, ran = self.save_until_killed(directory, None)
            self.assertEqual(after, after_save)
            durations.append(ran)
        duration = min(durations)
        outcomes = {"old": 0, "new": 0, "temporary left": 0}
        done = 0
        while done < runs and time.monotonic() < deadline:
            done += 1
            delay = random.uniform(duration - 0.020, duration)
            before, after, after_save, _ = self.save_until_killed(directory, delay)
            where = "%s, run %d, killed %.1f ms after F10" % (directory, done, delay * 1000)
            self.assertIn(after, (before, after_save), where)
            outcomes["old" if after == before else "new"] += 1
            left = temporaries(directory)
            # A save killed between making its temporary file and the rename leaves it;
            # the next save takes away what earlier ones left.
            self.assertLessEqual(len(left), 1, where)
            self.assertEqual(names(directory), sorted(["ZENTREL.CFG"] + left), where)
            outcomes["temporary left"] += len(left)
        # One more save, to the end: nothing is left but the new file.
        _, after, after_save, _ = self.save_until_killed(directory, None)
        self.assertEqual(after, after_save)
        self.assertEqual(names(directory), ["ZENTREL.CFG"])
        return outcomes

    def test_a_kill_at_any_moment_of_a_save_leaves_the_old_or_the_new_file(self):
        # Four directories at once, 50 kills in each.
        lanes = [os.path.join(self.tmp.name, "lane%d" % n) for n in range(4)]
        for lane in lanes:
            os.mkdir(lane)
        deadline = time.monotonic() + 40
        with concurrent.futures.ThreadPoolExecutor(len(lanes)) as pool:
            results = [f.result() for f in
                       [pool.submit(self.kill_saves, lane, 50, deadline) for lane in lanes]]
        total = {key: sum(r[key] for r in results) for key in results[0]}
        sys.stderr.write("\n  %d kills: %r\n" % (total["old"] + total["new"], total))
        self.assertGreaterEqual(total["old"] + total["new"], 100)
        self.assertGreater(total["old"], 0)
        self.assertGreater(total["new"], 0)

    def test_a_save_takes_away_what_killed_saves_left_and_nothing_else(self):
        write(self.cfg, record())
        old = time.time() - 3600

        def plant(name, owner=None):
            path = os.path.join(self.dir, name)
            write(path, b"half a save")
            os.utime(path, (old, old))
            if owner is not None:
                os.chown(path, owner, owner)
            return path

        stale = [plant(".ZENTREL.CFG.a1B2c3"), plant(".ZENTREL.CFG.ZZZZZZ")]
        kept = [".ZENTREL.CFG.keep", ".ZENTREL.CFG.a1B2c3d", "ZENTREL.CFG.a1B2c3",
                ".OTHER.CFG.a1B2c3", ".ZENTREL.CFG.Locked"]
        for name in kept:
            plant(name)
        # Only plain files: a pipe or a link of that name is left alone (and not opened).
        os.mkfifo(os.path.join(self.dir, ".ZENTREL.CFG.pipe00"))
        os.symlink("ZENTREL.CFG", os.path.join(self.dir, ".ZENTREL.CFG.link00"))
        for name in (".ZENTREL.CFG.pipe00", ".ZENTREL.CFG.link00"):
            os.utime(os.path.join(self.dir, name), (old, old), follow_symlinks=False)
            kept.append(name)
        if os.geteuid() == 0:  # someone else's file is not ours to take away
            plant(".ZENTREL.CFG.nob0dy", owner=NOBODY)
            kept.append(".ZENTREL.CFG.nob0dy")
        # A save in progress in another process holds its temporary file locked.
        with open(os.path.join(self.dir, ".ZENTREL.CFG.Locked"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            p = self.start()
            to_exit_prompt(p, 9)
            # One made after the program started may be a save going on right now.
            plant(".ZENTREL.CFG.fr3shX")
            os.utime(os.path.join(self.dir, ".ZENTREL.CFG.fr3shX"))
            kept.append(".ZENTREL.CFG.fr3shX")
            p.send(F10)
            self.assertEqual(p.wait_exit(), 0)
        for path in stale:
            self.assertFalse(os.path.exists(path), path)
        self.assertEqual(names(self.dir), sorted(kept + ["ZENTREL.CFG"]))
        self.assertEqual(read(self.cfg), with_level(record(), 9))

    # --- Files it may not write, a full disk, a file size limit ---

    def as_plain_user(self):
        """argv prefix that runs the program as nobody when the tests run as root (to
        whom permission bits do not apply)."""
        if os.geteuid() != 0:
            return [], os.geteuid()
        os.chmod(self.tmp.name, 0o755)
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"], NOBODY

    def test_a_file_or_directory_that_may_not_be_written_is_refused(self):
        for case, file_mode, dir_mode in (("read-only ZENTREL.CFG", 0o444, 0o755),
                                          ("read-only directory", 0o644, 0o555)):
            with self.subTest(case):
                os.chmod(self.dir, 0o755)
                for name in os.listdir(self.dir):
                    os.unlink(os.path.join(self.dir, name))
                prefix, user = self.as_plain_user()
                write(self.cfg, record(), file_mode)
                os.chown(self.cfg, user, user)
                os.chown(self.dir, user, user)
                os.chmod(self.dir, dir_mode)
                p = self.start(prefix + [BINARY])
                to_exit_prompt(p, 5)
                p.send(F10)
                self.assertEqual(p.wait_exit(), 13)
                self.fatal_report_on_the_shell(p, "Runtime error 13 at creating ZENTREL.CFG.")
                self.assert_terminal_restored(p)
                self.assertEqual(read(self.cfg), record())
                self.assertEqual(stat.S_IMODE(os.stat(self.cfg).st_mode), file_mode)
                self.assertEqual(names(self.dir), ["ZENTREL.CFG"])
                os.chmod(self.dir, 0o755)

    def failing_disks(self):
        """(name, argv, status, report, where the door directory is seen afterwards,
        skip reason)."""
        ways = []
        seen = os.path.join(self.tmp.name, "seen")
        os.mkdir(seen)
        old = os.path.join(self.tmp.name, "old")
        write(old, record())
        # A tiny tmpfs of its own, filled up, in a private mount namespace; what the door
        # directory held at the end is copied out before the namespace goes.
        script = ('mount -t tmpfs -o size=64k zentrel-full "$0" || exit 97; cd "$0" && '
                  'cp "$1" ZENTREL.CFG && { dd if=/dev/zero of=filler bs=4096 2>/dev/null; '
                  '"$2"; status=$?; ls -A > "$3/names"; cp ZENTREL.CFG "$3/ZENTREL.CFG"; '
                  'exit $status; }')
        probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /mnt"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
            if shutil.which("unshare") else None
        ways.append(("a full tmpfs", ["unshare", "-m", "sh", "-c", script, self.dir, old, BINARY, seen],
                     28, "Runtime error 28 at writing ZENTREL.CFG.", seen,
                     None if probe and probe.returncode == 0 else "no private mount namespace here"))
        shim = os.path.join(self.tmp.name, "failing.so")
        source = os.path.join(self.tmp.name, "failing.c")
        with open(source, "w") as f:
            f.write(FAILING_DISK_SHIM)
        built = shutil.which("cc") and subprocess.run(
            ["cc", "-shared", "-fPIC", "-O1", "-o", shim, source, "-ldl"],
            stderr=subprocess.PIPE).returncode == 0
        no_shim = None if built else "no C compiler for the shim"
        ways.append(("writes answering ENOSPC",
                     ["env", "LD_PRELOAD=" + shim, "ZENTREL_FAIL=write", BINARY],
                     28, "Runtime error 28 at writing ZENTREL.CFG.", self.dir, no_shim))
        ways.append(("flushing answering EIO",
                     ["env", "LD_PRELOAD=" + shim, "ZENTREL_FAIL=fsync", BINARY],
                     5, "Runtime error 5 at closing ZENTREL.CFG.", self.dir, no_shim))
        # ulimit -f: a write past the limit fails with EFBIG instead of killing with SIGXFSZ.
        ways.append(("a file size limit", ["prlimit", "--fsize=100", BINARY],
                     27, "Runtime error 27 at writing ZENTREL.CFG.", self.dir,
                     None if shutil.which("prlimit") else "no prlimit"))
        return ways

    def test_a_failing_save_is_reported_and_the_old_file_kept(self):
        for name, argv, status, report, seen, skip in self.failing_disks():
            with self.subTest(name):
                if skip:
                    self.skipTest(skip)
                write(self.cfg, record())
                p = self.start(argv)
                to_exit_prompt(p, 5)
                p.send(F10)
                self.assertEqual(p.wait_exit(), status)
                self.fatal_report_on_the_shell(p, report)
                self.assert_terminal_restored(p)
                self.assertEqual(read(os.path.join(seen, "ZENTREL.CFG")), record())
                if seen == self.dir:
                    self.assertEqual(names(self.dir), ["ZENTREL.CFG"])
                else:
                    self.assertEqual(sorted(read(os.path.join(seen, "names")).split()),
                                     [b"ZENTREL.CFG", b"filler"])
                p.close()

    # --- Signals ---

    def test_signals_end_the_program_with_the_terminal_restored_and_nothing_saved(self):
        cases = [("kill", signal.SIGTERM), ("kill", signal.SIGHUP), ("kill", signal.SIGINT),
                 ("kill", signal.SIGQUIT), ("Ctrl-C", signal.SIGINT),
                 ("Ctrl-\\", signal.SIGQUIT), ("terminal closed", signal.SIGHUP),
                 ("kill", signal.SIGSEGV)]
        keys = {"Ctrl-C": b"\x03", "Ctrl-\\": b"\x1c"}
        for how, sig in cases:
            for where in ("main menu", "dialog"):
                with self.subTest(how=how, signal=sig.name, where=where):
                    p = self.start()
                    wait_for_credit_box(p)
                    p.send(b"\r")
                    p.wait_for("Setup Menu")
                    if where == "dialog":
                        p.send(b"E7")  # an edit not yet kept
                        p.wait_until(lambda: p.cell(55, 6).data == "7", "the typed level")
                    if how == "kill":
                        p.signal(sig)
                    elif how == "terminal closed":
                        p.hang_up()
                    else:
                        p.send(keys[how])
                    self.assertEqual(p.wait_exit(), 128 + sig)
                    if how != "terminal closed":
                        self.assert_terminal_restored(p)
                    self.assertEqual(names(self.dir), [], "nothing written")
                    p.close()

    # --- Terminals ---

    def test_a_terminal_smaller_than_80_by_24_waits_and_esc_leaves_with_status_4(self):
        for width, height in ((79, 25), (80, 23)):
            with self.subTest(size="%dx%d" % (width, height)):
                p = self.start(width=width, height=height)
                p.wait_for(r"this one has\s+%d x %d\." % (width, height))
                p.send(b"\x1b")
                self.assertEqual(p.wait_exit(), 4)
                # The message stays on the shell's screen once the terminal is given back.
                self.assertTrue(p.raw().decode().endswith(
                    "zentrel-setup needs a terminal of at least 80 columns and 24 rows; "
                    "this one has %d x %d.\r\n" % (width, height)), p.raw()[-200:])
                self.assert_terminal_restored(p)
                self.assertEqual(names(self.dir), [])

    def test_without_a_terminal_it_says_so(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        cases = (("standard input", subprocess.DEVNULL),
                 ("standard output", slave))
        for what, stdin in cases:
            with self.subTest(what):
                with open(os.path.join(self.tmp.name, "out"), "w+b") as out:
                    result = subprocess.run([BINARY], cwd=self.dir, stdin=stdin, stdout=out,
                                            stderr=subprocess.PIPE,
                                            env=ph.program_environment(), timeout=10)
                    out.seek(0)
                    self.assertEqual(out.read(), b"", "nothing sent to standard output")
                self.assertEqual(result.returncode, 3)
                self.assertIn(("%s is not a terminal" % what).encode(), result.stderr)
                self.assertEqual(names(self.dir), [])

    def test_a_resize_in_a_dialog_repaints_everything_and_the_dialog_goes_on(self):
        p = self.start()
        wait_for_credit_box(p)
        p.send(b"\rE4")
        p.wait_until(lambda: p.cell(55, 6).data == "4", "the typed level")
        picture, cursor = p.lines(), p.cursor()
        self.assertIn("38400 bps   4", picture[5])
        self.assertIn("Zentrel v3.04 Setup Program", picture[0])
        for width, height in ((100, 30), (80, 25), (90, 40), (80, 24), (80, 25)):
            # A terminal may lose its picture when it changes size: all of it comes again,
            # centred on a larger terminal, rows 2-25 of it on one of 24 rows.
            p.wipe()
            p.resize(width, height)
            left, top = (width - 80) // 2, max(height - 25, 0) // 2
            shown = picture[1:] if height == 24 else picture
            expected = [" " * width] * top + \
                [" " * left + line + " " * (width - 80 - left) for line in shown] + \
                [" " * width] * (height - top - len(shown))
            at = (cursor[0] + left, cursor[1] + top - (1 if height == 24 else 0), cursor[2])
            p.wait_until(lambda: p.lines() == expected and p.cursor() == at,
                         "the whole screen again at %dx%d" % (width, height))
        # Too small: the message in place of the screen until the terminal grows again.
        p.resize(70, 20)
        p.wait_for(r"this one has\s+70 x 20\.")
        p.wipe()
        p.resize(80, 25)
        p.wait_until(lambda: p.lines() == picture and p.cursor() == cursor,
                     "the whole screen again at 80x25")
        p.send(b"2")
        p.wait_until(lambda: p.cell(56, 6).data == "2", "the second digit")
        p.send(b"\rQ")
        p.wait_for("save changes")
        p.send(F10)
        self.assertEqual(p.wait_exit(), 0)
        self.assert_terminal_restored(p)
        self.assertEqual(read(self.cfg)[LEVEL_38400:LEVEL_38400 + 2], (42).to_bytes(2, "little"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
