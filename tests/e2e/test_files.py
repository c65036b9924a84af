"""The real program, run as a plain user the way sysops run it, on ZENTREL.CFG as they find
it: a writable file in a directory they may not write, a file with a second name, someone
else's file they may write through their group, a read-only file, an unreadable one, a pipe
or a device in its place, their own backup beside it, two copies of the program at once, a
file another program changes meanwhile, and a console that cannot be written at the end.

The tests run as root in CI; the cases that need another user run the program as nobody
(setpriv) and are skipped for a plain user."""

import os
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
from door_files import (F10, NOBODY, as_user, names, read, record, running_as_root,  # noqa: E402
                        with_level, write)

BINARY = os.environ.get("ZENTREL_BINARY", "")
DOOR_GROUP = 4242
LEVEL = (55, 6)  # the 38400 bps errorlevel in its dialog

# Fails the write of the last console line with EIO, as a terminal that has gone bad would.
FAILING_CONSOLE_SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (memmem(data, size, "Exit from Setup", 15)) {
    errno = EIO;
    return -1;
  }
  return real(fd, data, size);
}
"""

# A file system that refuses flock, as some network mounts do; record locks still work.
NO_FLOCK_SHIM = r"""
#include <errno.h>

int flock(int fd, int operation) {
  (void)fd;
  (void)operation;
  errno = ENOLCK;
  return -1;
}
"""


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
@unittest.skipUnless(ph.pyte, "pyte is not installed (Debian: python3-pyte)")
class FilesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="zentrel-files-")
        self.addCleanup(self.tmp.cleanup)
        os.chmod(self.tmp.name, 0o755)  # for nobody to reach the door directory
        self.dir = os.path.join(self.tmp.name, "door")
        os.mkdir(self.dir)
        self.cfg = os.path.join(self.dir, "ZENTREL.CFG")

    def start(self, prefix=(), env=None):
        """The program, after the argv prefix (another user, a shim, a namespace)."""
        p = ph.PtyProgram(list(prefix) + [BINARY], self.dir, env or ph.program_environment(), 80, 25)
        self.addCleanup(p.close)
        return p

    def command(self, args, prefix=(), shell_before=""):
        """zentrel-setup ARGS in the door directory, after the argv prefix (another user) and a
        shell line (a limit); answers the completed process."""
        program = [BINARY] + list(args)
        if shell_before:
            program = ["sh", "-c", shell_before + '; exec "$@"', "sh"] + program
        return subprocess.run(list(prefix) + program, cwd=self.dir, env=ph.program_environment(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)

    def need_root(self):
        if not running_as_root():
            self.skipTest("needs root to set up another user's files")

    # --- Driving the program ---

    @staticmethod
    def past_credit_box(p):
        p.wait_for("ZENTREL v3.04")
        p.send(b"\r")

    @staticmethod
    def level_shown(p):
        """Opens the errorlevels dialog, reads the 38400 bps level, leaves it."""
        p.wait_for("Setup Menu")
        p.send(b"E")
        p.wait_for("38400 bps")
        p.wait_until(lambda: p.cell(*LEVEL).data.isdigit(), "the level")
        level = "".join(p.cell(LEVEL[0] + i, LEVEL[1]).data for i in range(3)).strip()
        p.send(b"\x1b")
        p.wait_for("Setup Menu")
        return level

    @staticmethod
    def set_level(p, level):
        """Types a one-digit level over the old one and keeps it."""
        p.wait_for("Setup Menu")
        p.send(b"E" + str(level).encode())
        p.wait_until(lambda: p.cell(*LEVEL).data == str(level) and p.cell(LEVEL[0] + 1, LEVEL[1]).data == " ",
                     "the typed level")
        p.send(b"\r")
        p.wait_for("Setup Menu")

    @staticmethod
    def quit(p, answer):
        p.send(b"Q")
        p.wait_for("save changes")
        p.send(answer)

    def assert_no_warning(self, p):
        self.assertNotIn("Warning!", p.text())

    def saved_as_expected(self, prefix, level, no_warning=True):
        """Runs the program, sets the level, saves; answers the screen before the menu."""
        p = self.start(prefix)
        self.past_credit_box(p)
        screen = p.wait_for("Setup Menu")
        if no_warning:
            self.assertNotIn("Warning!", screen)
        self.set_level(p, level)
        self.quit(p, F10)
        self.assertEqual(p.wait_exit(), 0)
        self.assertIn(b"Exit from Setup", p.raw())
        return screen

    # --- Saves that must keep the file what it was ---

    def test_a_writable_file_in_a_directory_the_user_may_not_write_is_saved_in_place(self):
        self.need_root()
        write(self.cfg, record() + b"old tail")
        os.chown(self.cfg, NOBODY, NOBODY)
        before = os.stat(self.cfg)
        self.saved_as_expected(as_user(), 7)
        after = os.stat(self.cfg)
        self.assertEqual(read(self.cfg), with_level(record(), 7))
        self.assertEqual(after.st_ino, before.st_ino)
        self.assertEqual((after.st_uid, after.st_gid), (NOBODY, NOBODY))
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_hard_link_to_the_file_is_kept(self):
        write(self.cfg, record())
        other = os.path.join(self.tmp.name, "door.cfg")
        os.link(self.cfg, other)
        inode = os.stat(self.cfg).st_ino
        self.saved_as_expected((), 8)
        self.assertEqual(read(self.cfg), with_level(record(), 8))
        self.assertEqual(read(other), with_level(record(), 8))
        self.assertEqual(os.stat(self.cfg).st_ino, inode)
        self.assertEqual(os.stat(self.cfg).st_nlink, 2)
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_someone_elses_file_writable_by_the_group_keeps_owner_group_and_mode(self):
        self.need_root()
        write(self.cfg, record(), 0o664)
        os.chown(self.cfg, 0, DOOR_GROUP)
        os.chown(self.dir, 0, DOOR_GROUP)
        os.chmod(self.dir, 0o775)  # the group may make files here, but not give them to root
        inode = os.stat(self.cfg).st_ino
        self.saved_as_expected(as_user(groups=[DOOR_GROUP]), 9)
        after = os.stat(self.cfg)
        self.assertEqual(read(self.cfg), with_level(record(), 9))
        self.assertEqual((after.st_ino, after.st_uid, after.st_gid, stat.S_IMODE(after.st_mode)),
                         (inode, 0, DOOR_GROUP, 0o664))
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_file_mounted_on_its_own_is_saved_in_place(self):
        """As a container gets its configuration: one file bind-mounted over another, which
        cannot be renamed over."""
        self.need_root()
        probe = subprocess.run(["unshare", "-m", "sh", "-c", "mount --bind / /mnt"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
            if shutil.which("unshare") else None
        if not probe or probe.returncode != 0:
            self.skipTest("no private mount namespace here")
        outside = os.path.join(self.tmp.name, "outside.cfg")
        write(outside, record())
        write(self.cfg, b"under the mount")
        inode = os.stat(outside).st_ino
        script = 'mount --bind "$1" "$0/ZENTREL.CFG" || exit 97; exec "$2"'
        p = self.start(["unshare", "-m", "sh", "-c", script, self.dir, outside])
        self.past_credit_box(p)
        self.set_level(p, 3)
        self.quit(p, F10)
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(read(outside), with_level(record(), 3))
        self.assertEqual(os.stat(outside).st_ino, inode)
        self.assertEqual(read(self.cfg), b"under the mount")
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_sysops_backup_beside_the_file_is_kept(self):
        write(self.cfg, record())
        backup = os.path.join(self.dir, ".ZENTREL.CFG.backup")
        write(backup, record("Backup"))
        old = time.time() - 86400
        os.utime(backup, (old, old))
        self.saved_as_expected((), 4)
        self.assertEqual(read(backup), record("Backup"))
        self.assertEqual(names(self.dir), [".ZENTREL.CFG.backup", "ZENTREL.CFG"])

    def test_a_directory_the_user_may_write_but_not_list_saves_and_says_so(self):
        """Mode 0311: the directory cannot be opened for its flush, which is no failure of a
        save that lost nothing."""
        self.need_root()
        write(self.cfg, record())
        os.chown(self.cfg, NOBODY, NOBODY)
        os.chown(self.dir, NOBODY, NOBODY)
        os.chmod(self.dir, 0o311)
        done = self.command(["set", "timeout=9"], as_user())
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(read(self.cfg)[135], 9)
        self.saved_as_expected(as_user(), 6)
        self.assertEqual(read(self.cfg), with_level(record()[:135] + b"\x09" + record()[136:], 6))
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_set_past_the_file_size_limit_reports_it_and_keeps_the_file(self):
        write(self.cfg, record())
        done = self.command(["set", "timeout=9"], shell_before="ulimit -f 0")
        self.assertEqual(done.returncode, 27, done.stderr)
        self.assertEqual(done.stderr.splitlines()[0], b"Runtime error 27 at writing ZENTREL.CFG.")
        self.assertEqual(read(self.cfg), record())
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def chattr(self, flag, path):
        """chattr FLAG PATH, undone at the end; skips where the file system keeps no such flag
        (overlay, tmpfs), where the unit tests cover it through faked calls."""
        if not shutil.which("chattr") or subprocess.run(["chattr", flag, path], stderr=subprocess.DEVNULL).returncode:
            self.skipTest("chattr %s does not work on this file system" % flag)
        self.addCleanup(subprocess.run, ["chattr", "-" + flag[1:], path], stderr=subprocess.DEVNULL)

    def test_saves_in_an_append_only_directory_leave_no_temporary(self):
        self.need_root()
        write(self.cfg, record())
        self.chattr("+a", self.dir)
        for timeout in (5, 6, 7):
            done = self.command(["set", "timeout=%d" % timeout])
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            self.assertEqual(read(self.cfg)[135], timeout)
            self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_an_append_only_file_is_refused_naming_why(self):
        self.need_root()
        write(self.cfg, record())
        self.chattr("+a", self.cfg)
        done = self.command(["set", "timeout=5"])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.splitlines()[0], b"Runtime error 1 at replacing the append-only ZENTREL.CFG.")
        self.assertEqual(read(self.cfg), record())
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    # --- Files that cannot be saved or read ---

    def warning_then_menu(self, p):
        """The warning over the desktop after the credit box; answers its text."""
        self.past_credit_box(p)
        screen = p.wait_for("Warning!")
        self.assertNotIn("Setup Menu", screen)
        p.send(b"\r")
        p.wait_for("Setup Menu")
        return screen

    def test_a_read_only_file_is_shown_with_a_warning_and_left_untouched(self):
        self.need_root()
        write(self.cfg, with_level(record(), 42), 0o644)  # root's: nobody may only read it
        before = os.stat(self.cfg)
        p = self.start(as_user())
        screen = self.warning_then_menu(p)
        self.assertIn("You may not write ZENTREL.CFG.", screen)
        self.assertIn("Changes cannot be saved.", screen)
        self.assertEqual(self.level_shown(p), "42")
        self.quit(p, b"E")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(read(self.cfg), with_level(record(), 42))
        self.assertEqual(os.stat(self.cfg).st_mtime_ns, before.st_mtime_ns)

    def test_an_unreadable_file_is_said_so_and_the_defaults_shown(self):
        self.need_root()
        write(self.cfg, with_level(record(), 42), 0o600)
        p = self.start(as_user())
        screen = self.warning_then_menu(p)
        self.assertIn("You may not read ZENTREL.CFG.", screen)
        self.assertIn("Setup starts from the defaults.", screen)
        self.assertEqual(self.level_shown(p), "0")
        self.quit(p, b"E")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(read(self.cfg), with_level(record(), 42))

    def test_a_file_that_may_be_written_but_not_read_is_never_replaced_silently(self):
        self.need_root()
        write(self.cfg, with_level(record(), 42), 0o200)
        os.chown(self.cfg, NOBODY, NOBODY)
        done = self.command(["set", "timeout=9"], as_user())
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"ZENTREL.CFG cannot be read: Permission denied", done.stderr)
        for answer, saved in ((b"E", with_level(record(), 42)), (b"R", None)):
            with self.subTest(answer=answer):
                p = self.start(as_user())
                self.warning_then_menu(p)
                self.set_level(p, 7)
                self.quit(p, b"S")
                screen = p.wait_for("Saving replaces all of its settings")
                self.assertIn("You may not read ZENTREL.CFG.", screen)
                p.send(answer)
                self.assertEqual(p.wait_exit(), 0)
                if saved:
                    self.assertEqual(read(self.cfg), saved)
                else:
                    self.assertEqual(read(self.cfg)[274:276], b"\x07\x00")
                    self.assertEqual(read(self.cfg)[135], 2)  # the defaults, as the sysop was told
                p.close()

    def test_a_pipe_or_a_device_as_the_file_never_blocks_and_is_left_alone(self):
        for what in ("a pipe", "/dev/zero"):
            with self.subTest(what):
                for name in os.listdir(self.dir):
                    os.unlink(os.path.join(self.dir, name))
                if what == "a pipe":
                    os.mkfifo(self.cfg)
                else:
                    os.symlink("/dev/zero", self.cfg)
                p = self.start()
                screen = self.warning_then_menu(p)
                self.assertIn("ZENTREL.CFG is not a regular file.", screen)
                self.assertIn("Changes cannot be saved.", screen)
                self.assertEqual(self.level_shown(p), "0")
                # A save anyway is refused and changes nothing.
                self.quit(p, F10)
                self.assertEqual(p.wait_exit(), 22)
                self.assertIn(b"Runtime error 22 at creating ZENTREL.CFG.", p.raw())
                if what == "a pipe":
                    self.assertTrue(stat.S_ISFIFO(os.lstat(self.cfg).st_mode))
                else:
                    self.assertEqual(os.readlink(self.cfg), "/dev/zero")
                self.assertEqual(names(self.dir), ["ZENTREL.CFG"])
                p.close()

    # --- Symbolic links ---

    def plant_link(self, owner):
        """ZENTREL.CFG in a door directory anyone may write (777), a link of `owner` to a
        2,000-byte file outside it; answers the target."""
        os.chmod(self.dir, 0o777)
        victim = os.path.join(self.tmp.name, "victim")
        write(victim, bytes(range(250)) * 8)
        os.chown(victim, owner, owner)
        os.symlink(victim, self.cfg)
        os.lchown(self.cfg, owner, owner)
        return victim

    def test_a_link_planted_by_another_user_is_not_followed_by_roots_save(self):
        self.need_root()
        victim = self.plant_link(NOBODY)
        done = self.command(["set", "timeout=5"])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), "zentrel-setup: set: ZENTREL.CFG cannot be read: ZENTREL.CFG is a "
                         "symbolic link of nobody to '%s', which is not followed (only links of your own or of "
                         "the directory's owner are)\n" % victim)
        p = self.start()
        screen = self.warning_then_menu(p)
        self.assertIn(" ZENTREL.CFG is a link of nobody to %s. " % victim, screen)
        self.assertIn("Changes cannot be saved.", screen)
        self.set_level(p, 7)
        self.quit(p, F10)
        self.assertEqual(p.wait_exit(), 1)
        self.assertIn(b"Runtime error 1 at following ZENTREL.CFG, a link of nobody to %s." % victim.encode(),
                      p.raw())
        self.assertEqual(read(victim), bytes(range(250)) * 8)
        self.assertEqual(os.readlink(self.cfg), victim)
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_link_of_the_users_own_is_followed(self):
        self.need_root()
        victim = self.plant_link(NOBODY)
        write(victim, record())
        done = self.command(["set", "timeout=5"], as_user())
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(read(victim)[135], 5)
        self.assertEqual(os.readlink(self.cfg), victim)

    # --- One editor at a time ---

    def test_two_copies_at_once_the_second_read_only_until_the_first_ends(self):
        write(self.cfg, record())
        first = self.start()
        self.past_credit_box(first)
        first.wait_for("Setup Menu")
        second = self.start()
        self.past_credit_box(second)
        screen = second.wait_for("being edited elsewhere")
        self.assertNotIn("Setup Menu", screen)
        second.send(b"R")  # read only
        self.set_level(second, 7)
        self.quit(second, b"S")
        second.wait_for("still being edited elsewhere")
        second.send(b"\r")
        second.wait_for("save changes")  # back at the exit prompt
        self.assertEqual(read(self.cfg), record())
        # The first saves and ends; now the second may save, and is told what changed.
        self.set_level(first, 5)
        self.quit(first, F10)
        self.assertEqual(first.wait_exit(), 0)
        self.assertEqual(read(self.cfg), with_level(record(), 5))
        second.send(b"S")
        second.wait_for("was changed on disk")
        second.send(b"O")
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(read(self.cfg), with_level(record(), 7))
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_second_copy_may_quit_and_a_killed_copy_leaves_no_lock(self):
        write(self.cfg, record())
        first = self.start()
        self.past_credit_box(first)
        first.wait_for("Setup Menu")
        second = self.start()
        self.past_credit_box(second)
        second.wait_for("being edited elsewhere")
        second.send(b"Q")
        self.assertEqual(second.wait_exit(), 0)
        first.signal(signal.SIGKILL)
        first.wait_exit()
        third = self.start()
        self.past_credit_box(third)
        self.assertNotIn("elsewhere", third.wait_for("Setup Menu"))
        self.quit(third, b"E")
        self.assertEqual(third.wait_exit(), 0)
        self.assertEqual(read(self.cfg), record())

    def shim(self, name, source_text):
        """A preload library built from source_text; skips without a C compiler."""
        source = os.path.join(self.tmp.name, name + ".c")
        library = os.path.join(self.tmp.name, name + ".so")
        with open(source, "w") as f:
            f.write(source_text)
        if not shutil.which("cc") or subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source, "-ldl"],
                                                    stderr=subprocess.PIPE).returncode != 0:
            self.skipTest("no C compiler for the shim")
        return library

    def test_without_flock_concurrent_sets_are_refused_rather_than_lost(self):
        no_flock = ["env", "LD_PRELOAD=" + self.shim("noflock", NO_FLOCK_SHIM)]
        write(self.cfg, record())
        first = self.start(no_flock)
        self.past_credit_box(first)
        first.wait_for("Setup Menu")
        done = self.command(["set", "timeout=9"], no_flock)
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"ZENTREL.CFG is being edited elsewhere; nothing written", done.stderr)
        self.quit(first, b"E")
        self.assertEqual(first.wait_exit(), 0)
        # Many at once, each on a field of its own: every one that says it saved is kept.
        fields = ["errorlevel.%d" % speed for speed in (38400, 19200, 14400, 9600, 4800, 2400, 1200, 300)]
        fields += ["slot%d.group" % slot for slot in (1, 2, 3, 4)] + ["fossil_port", "timeout", "local_errorlevel"]
        runs = [subprocess.Popen(no_flock + [BINARY, "set", "%s=%d" % (field, 1 + i)], cwd=self.dir,
                                 env=ph.program_environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for i, field in enumerate(fields)]
        statuses = [(run.wait(timeout=20), run.stderr.read()) for run in runs]
        shown = dict(line.split(" = ", 1) for line in
                     self.command(["show"]).stdout.decode().splitlines())
        for i, (field, (status, err)) in enumerate(zip(fields, statuses)):
            with self.subTest(field=field):
                if status == 0:
                    self.assertEqual(shown[field], str(1 + i))
                else:
                    self.assertEqual(status, 1, err)
                    self.assertRegex(err, rb"being edited elsewhere|changed on disk")
        self.assertIn(0, [status for status, _ in statuses])
        self.assertEqual(names(self.dir), ["ZENTREL.CFG"])

    def test_a_file_changed_on_disk_before_the_save_is_overwritten_only_when_told(self):
        theirs = with_level(record("Their Sysop"), 99)
        for answer, expected in ((b"E", theirs), (b"O", with_level(record(), 7))):
            with self.subTest(answer=answer):
                write(self.cfg, record())
                p = self.start()
                self.past_credit_box(p)
                self.set_level(p, 7)
                write(self.cfg, theirs)  # another program rewrites it meanwhile
                self.quit(p, b"S")
                p.wait_for("was changed on disk")
                p.send(answer)
                self.assertEqual(p.wait_exit(), 0)
                self.assertEqual(read(self.cfg), expected)
                p.close()

    # --- The console ---

    def test_a_failed_write_of_the_last_console_line_ends_with_its_error_number(self):
        source = os.path.join(self.tmp.name, "console.c")
        shim = os.path.join(self.tmp.name, "console.so")
        with open(source, "w") as f:
            f.write(FAILING_CONSOLE_SHIM)
        if not shutil.which("cc") or subprocess.run(["cc", "-shared", "-fPIC", "-o", shim, source, "-ldl"],
                                                    stderr=subprocess.PIPE).returncode != 0:
            self.skipTest("no C compiler for the shim")
        p = self.start(["env", "LD_PRELOAD=" + shim])
        self.past_credit_box(p)
        p.wait_for("Setup Menu")
        self.quit(p, b"E")
        self.assertEqual(p.wait_exit(), 5)
        output = p.raw()
        self.assertIn(b"Runtime error 5 at writing to the console.\r\n", output[output.rfind(b"\x1b[?1049l"):])
        self.assertEqual(names(self.dir), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
