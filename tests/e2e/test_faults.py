"""The real program under faults, in a pseudo-terminal: killed in the middle of a save
(replacing the file and writing it in place), a file it may not write, a full or failing
disk, a file size limit, the end signals and a crash, a terminal too small or none at all,
and a resize in a dialog.

Whatever happens, ZENTREL.CFG holds the old or the new record, nothing else is left in the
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

from door_files import (F10, LEVEL_38400, NOBODY, as_user, names, read,  # noqa: E402
                        record, with_level, write)

BINARY = os.environ.get("ZENTREL_BINARY", "")


# The second line of a fatal report: the system's text, and for the errors a sysop meets
# most, what to check.
WHAT_TO_CHECK = {
    13: "Check that you may write the file and the directory it is in (their owner and "
        "permission bits).",
    21: "Check that the file's name is not taken by a directory.",
    28: "Check the free space on the disk that holds the file (df shows it).",
    30: "Check that the file system that holds the file is mounted for writing.",
}


def explanation(number):
    return " ".join([os.strerror(number) + "."] + ([WHAT_TO_CHECK[number]] if number in WHAT_TO_CHECK else []))


def temporaries(directory):
    return [n for n in os.listdir(directory) if n.startswith(".ZENTREL.CFG.")]


# Failures of the disk for the new files of a save, injected at the C library: with
# ZENTREL_FAIL=write their writes fail with ENOSPC (a full disk), with ZENTREL_FAIL=fsync
# flushing them fails with EIO (a failing disk). A new file has no name until it is
# complete ("#inode (deleted)" in /proc), or a temporary one.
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
  return base && (strncmp(base, "/.ZENTREL.CFG.", 14) == 0 || strncmp(base, "/#", 2) == 0);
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


# A kill at one system call of a save: with ZENTREL_KILL_BEFORE=CALL the process kills
# itself (SIGKILL, as a power cut or the OOM killer would end it) just before the call.
# write counts only for the new file of a replacing save (which has no name yet).
KILLING_SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static void kill_before(const char* call) {
  const char* at = getenv("ZENTREL_KILL_BEFORE");
  if (at && strcmp(at, call) == 0) kill(getpid(), SIGKILL);
}

static int unnamed(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  const char* base = strrchr(path, '/');
  return base && strncmp(base, "/#", 2) == 0;
}

#define REAL(name) \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* data, size_t size) {
  REAL(write);
  if (unnamed(fd)) kill_before("write");
  return real_write(fd, data, size);
}
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  REAL(pwrite);
  kill_before("pwrite");
  return real_pwrite(fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  REAL(pwrite64);
  kill_before("pwrite");
  return real_pwrite64(fd, data, size, offset);
}
int ftruncate(int fd, off_t size) {
  REAL(ftruncate);
  kill_before("ftruncate");
  return real_ftruncate(fd, size);
}
int ftruncate64(int fd, off_t size) {
  REAL(ftruncate64);
  kill_before("ftruncate");
  return real_ftruncate64(fd, size);
}
int fsync(int fd) {
  REAL(fsync);
  kill_before("fsync");
  return real_fsync(fd);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  REAL(linkat);
  kill_before("linkat");
  return real_linkat(from_dir, from, to_dir, to, flags);
}
int rename(const char* from, const char* to) {
  REAL(rename);
  kill_before("rename");
  return real_rename(from, to);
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
        """The report comes after the terminal is given back, on the shell's screen: the
        line "Runtime error N at OPERATION." and the line that explains N."""
        output = p.raw()
        back = output.rfind(b"\x1b[?1049l")
        self.assertGreaterEqual(back, 0)
        number = int(line.split()[2])
        self.assertIn(line.encode() + b"\r\n" + explanation(number).encode() + b"\r\n",
                      output[back:])
        self.assertNotIn(b"Exit from Setup", output)

    # --- Killed in the middle of a save ---

    @staticmethod
    def run_to_exit_prompt_quickly(directory, level, prefix=()):
        """As to_exit_prompt, reading the bytes without a screen (many runs to go)."""
        p = ph.PtyProgram(list(prefix) + [BINARY], directory, ph.program_environment(), screen=False)
        p.wait_output(b"ZENTREL v3.04")
        p.send(b"\rE" + str(level).encode() + b"\rQ")
        p.wait_output(b"save changes")
        return p

    def save_until_killed(self, directory, delay, prefix=()):
        """One run that saves with F10 and is killed delay seconds later; answers the
        file before and after, the new record, and how long the program ran after F10."""
        cfg = os.path.join(directory, "ZENTREL.CFG")
        before = read(cfg)
        level = 1 + (before[LEVEL_38400] % 9)  # 1..9, never the level it has
        p = self.run_to_exit_prompt_quickly(directory, level, prefix)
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
        return before, read(cfg), with_level(before[:290], level), ran

    def kill_saves(self, directory, runs, deadline, in_place):
        """Saves killed around the moment they happen; answers how the file came out.

        Replacing: the directory is the user's. In place: a directory the user may not
        write (root's), the file the user's and 10 bytes longer than the record before
        each run, so that the cut to 290 bytes shows."""
        cfg = os.path.join(directory, "ZENTREL.CFG")
        tail = b"0123456789"
        prefix = ()
        if in_place:
            prefix = as_user()
            os.chmod(directory, 0o755)
        write(cfg, record() + (tail if in_place else b""))
        if in_place:
            os.chown(cfg, NOBODY, NOBODY)
        inode = os.stat(cfg).st_ino
        # How long a save takes here: the pressed button shows for a moment, then the
        # record is written, flushed and put in place.
        durations = []
        for _ in range(3):
            _, after, after_save, ran = self.save_until_killed(directory, None, prefix)
            self.assertEqual(after, after_save)
            durations.append(ran)
        duration = min(durations)
        outcomes = {"old": 0, "new": 0, "new record, old tail": 0, "temporary left": 0}
        done = 0
        while done < runs and time.monotonic() < deadline:
            done += 1
            if in_place:
                with open(cfg, "ab") as f:
                    f.write(tail[:max(0, 300 - os.path.getsize(cfg))])
            delay = random.uniform(duration - 0.020, duration)
            before, after, after_save, _ = self.save_until_killed(directory, delay, prefix)
            where = "%s, run %d, killed %.1f ms after F10" % (directory, done, delay * 1000)
            if after == before:
                outcomes["old"] += 1
            elif after == after_save:
                outcomes["new"] += 1
            else:
                # Written in place, killed before the cut: the new record, the old bytes
                # behind it (the door reads the record only).
                self.assertTrue(in_place, where)
                self.assertEqual(after, after_save + before[290:], where)
                outcomes["new record, old tail"] += 1
            left = temporaries(directory)
            if in_place:
                self.assertEqual(left, [], where)
                self.assertEqual(os.stat(cfg).st_ino, inode, where)
            # A save killed between naming its complete new file and the rename leaves it;
            # the next save takes away what earlier ones left.
            self.assertLessEqual(len(left), 1, where)
            self.assertEqual(names(directory), sorted(["ZENTREL.CFG"] + left), where)
            outcomes["temporary left"] += len(left)
        # One more save, to the end: nothing is left but the new file.
        _, after, after_save, _ = self.save_until_killed(directory, None, prefix)
        self.assertEqual(after, after_save)
        self.assertEqual(names(directory), ["ZENTREL.CFG"])
        return outcomes

    def test_a_kill_at_any_moment_of_a_save_leaves_the_old_or_the_new_file(self):
        # Four directories at once, 50 kills in each, for each way of saving (in place only
        # where a plain user can be had).
        ways = [False, True] if os.geteuid() == 0 else [False]
        os.chmod(self.tmp.name, 0o755)
        lanes = []
        for in_place in ways:
            for n in range(4):
                lane = os.path.join(self.tmp.name, "%s%d" % ("in-place" if in_place else "replace", n))
                os.mkdir(lane)
                lanes.append((lane, in_place))
        deadline = time.monotonic() + 40
        with concurrent.futures.ThreadPoolExecutor(len(lanes)) as pool:
            futures = [(in_place, pool.submit(self.kill_saves, lane, 50, deadline, in_place))
                       for lane, in_place in lanes]
            results = [(in_place, f.result()) for in_place, f in futures]
        for in_place in ways:
            total = {}
            for way, r in results:
                if way == in_place:
                    for key, n in r.items():
                        total[key] = total.get(key, 0) + n
            kills = total["old"] + total["new"] + total["new record, old tail"]
            sys.stderr.write("\n  %s: %d kills: %r\n" % ("in place" if in_place else "replacing", kills, total))
            self.assertGreaterEqual(kills, 100)
            self.assertGreater(total["old"], 0)
            self.assertGreater(total["new"] + total["new record, old tail"], 0)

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

        tag = ".ZENTREL.CFG.zentrel-setup-save-"
        stale = [plant(tag + "1234"), plant(tag + "7")]
        # A sysop's own files of similar names, and what an earlier version of the program
        # left (a name a user could have chosen), stay.
        kept = [".ZENTREL.CFG.backup", ".ZENTREL.CFG.a1B2c3", ".ZENTREL.CFG.keep", tag, tag + "12x",
                "ZENTREL.CFG.zentrel-setup-save-1", ".OTHER.CFG.zentrel-setup-save-1", tag + "99"]
        for name in kept:
            plant(name)
        # Only plain files: a pipe or a link of that name is left alone (and not opened).
        os.mkfifo(os.path.join(self.dir, tag + "5"))
        os.symlink("ZENTREL.CFG", os.path.join(self.dir, tag + "6"))
        for name in (tag + "5", tag + "6"):
            os.utime(os.path.join(self.dir, name), (old, old), follow_symlinks=False)
            kept.append(name)
        if os.geteuid() == 0:  # someone else's file is not ours to take away
            plant(tag + "8", owner=NOBODY)
            kept.append(tag + "8")
        # A save in progress in another process holds its new file locked.
        with open(os.path.join(self.dir, tag + "99"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            p = self.start()
            to_exit_prompt(p, 9)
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
        return as_user(), NOBODY

    def test_a_file_that_may_not_be_written_is_refused_at_the_save(self):
        prefix, user = self.as_plain_user()
        write(self.cfg, record(), 0o444)
        os.chown(self.cfg, user, user)
        os.chown(self.dir, user, user)
        p = self.start(prefix + [BINARY])
        wait_for_credit_box(p)
        p.send(b"\r")
        p.wait_for("Changes cannot be saved")
        p.send(b"\rE5\rQ")
        p.wait_for("save changes")
        p.send(F10)
        self.assertEqual(p.wait_exit(), 13)
        self.fatal_report_on_the_shell(p, "Runtime error 13 at creating ZENTREL.CFG.")
        self.assert_terminal_restored(p)
        self.assertEqual(read(self.cfg), record())
        self.assertEqual(stat.S_IMODE(os.stat(self.cfg).st_mode), 0o444)
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def build_shim(self, name, source_text):
        """A shared library for LD_PRELOAD built from C source; None without a compiler."""
        shim = os.path.join(self.tmp.name, name + ".so")
        source = os.path.join(self.tmp.name, name + ".c")
        with open(source, "w") as f:
            f.write(source_text)
        os.chmod(self.tmp.name, 0o755)
        built = shutil.which("cc") and subprocess.run(
            ["cc", "-shared", "-fPIC", "-O1", "-o", shim, source, "-ldl"],
            stderr=subprocess.PIPE).returncode == 0
        return shim if built else None

    def test_a_directory_of_the_name_or_a_read_only_file_system_is_refused(self):
        # As a tmpfs of its own mounted read-only, in a private mount namespace.
        read_only = ('mount -t tmpfs -o size=64k zentrel-ro "$0" || exit 97; cd "$0" && '
                     'cp "$1" ZENTREL.CFG && mount -o remount,ro "$0" && "$2"')
        old = os.path.join(self.tmp.name, "old")
        write(old, record())
        probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /mnt"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
            if shutil.which("unshare") else None
        cases = (("a directory named ZENTREL.CFG", [BINARY], 21,
                  "ZENTREL.CFG is not a regular file.", None),
                 ("a read-only file system", ["unshare", "-m", "sh", "-c", read_only, self.dir, old,
                                              BINARY], 30,
                  "ZENTREL.CFG is on a read-only file system.",
                  None if probe and probe.returncode == 0 else "no private mount namespace here"))
        for name, argv, status, warning, skip in cases:
            with self.subTest(name):
                if skip:
                    self.skipTest(skip)
                if status == 21:
                    os.mkdir(self.cfg)
                p = self.start(argv)
                # The warning before the main menu, then the save anyway.
                wait_for_credit_box(p)
                p.send(b"\r")
                p.wait_for(warning)
                p.send(b"\rE5\rQ")
                p.wait_for("save changes")
                p.send(F10)
                self.assertEqual(p.wait_exit(), status)
                self.fatal_report_on_the_shell(p, "Runtime error %d at creating ZENTREL.CFG." % status)
                self.assert_terminal_restored(p)
                if status == 21:
                    self.assertTrue(os.path.isdir(self.cfg))
                    os.rmdir(self.cfg)
                self.assertEqual(names(self.dir), [])
                p.close()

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
        shim = self.build_shim("failing", FAILING_DISK_SHIM)
        no_shim = None if shim else "no C compiler for the shim"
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

    # --- A kill at each step of a save, exactly ---

    def test_a_kill_at_each_step_of_a_save_leaves_the_old_file_or_the_new_record(self):
        """The process kills itself just before one system call of the save (a shim in
        the C library), in each way of saving; what the directory holds then, and after
        the next save."""
        shim = self.build_shim("killing", KILLING_SHIM)
        if not shim:
            self.skipTest("no C compiler for the shim")
        old = record() + b"0123456789"  # 300 bytes: the cut to the record shows
        new = with_level(record(), 5)
        tag = ".ZENTREL.CFG.zentrel-setup-save-"
        cases = [
            # replacing: made without a name, named, renamed into place
            (False, "write", old, False),
            (False, "fsync", old, False),
            (False, "linkat", old, False),
            (False, "rename", old, True),  # complete, under its temporary name
            # in place: one write at offset 0, the cut to 290 bytes, the flush
            (True, "pwrite", old, False),
            (True, "ftruncate", new + old[290:], False),
            (True, "fsync", new, False),
        ]
        if os.geteuid() != 0:
            cases = [c for c in cases if not c[0]]
        os.chmod(self.tmp.name, 0o755)
        for in_place, call, left, temporary in cases:
            with self.subTest(way="in place" if in_place else "replacing", killed_before=call):
                for name in os.listdir(self.dir):
                    os.unlink(os.path.join(self.dir, name))
                write(self.cfg, old)
                prefix = []
                if in_place:  # the user's file in root's directory
                    os.chown(self.cfg, NOBODY, NOBODY)
                    prefix = as_user()
                inode = os.stat(self.cfg).st_ino
                p = self.start(prefix + ["env", "LD_PRELOAD=" + shim, "ZENTREL_KILL_BEFORE=" + call, BINARY])
                to_exit_prompt(p, 5)
                p.send(F10)
                self.assertEqual(p.wait_exit(), 128 + signal.SIGKILL)
                p.close()
                self.assertEqual(read(self.cfg), left)
                self.assertEqual(os.stat(self.cfg).st_ino == inode, in_place or left == old)
                others = [n for n in names(self.dir) if n != "ZENTREL.CFG"]
                if temporary:
                    self.assertEqual(len(others), 1)
                    self.assertTrue(others[0].startswith(tag), others)
                    self.assertEqual(read(os.path.join(self.dir, others[0])), new)
                else:
                    self.assertEqual(others, [])
                # The next save ends well and leaves nothing else.
                p = self.start(prefix + [BINARY])
                to_exit_prompt(p, 6)
                p.send(F10)
                self.assertEqual(p.wait_exit(), 0)
                p.close()
                self.assertEqual(read(self.cfg), with_level(record(), 6))
                self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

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
        p.wait_until(lambda: p.cell(55, 6).data == "4" and p.cursor() == (56, 6, True),
                     "the typed level, the cursor behind it")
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
