"""ZENTREL.CFG as a door keeps it, and the files and users around it, for the end-to-end
tests of loading and saving."""

import os

NOBODY = 65534
LEVEL_38400 = 274  # offset of the 38400 bps errorlevel in the record
F10 = b"\x1b[21~"  # xterm-256color's kf10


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


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def running_as_root():
    return os.geteuid() == 0


def as_user(uid=NOBODY, gid=NOBODY, groups=()):
    """argv prefix that runs a program as another user (the tests run as root, to whom
    permission bits do not apply)."""
    prefix = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid]
    if groups:
        prefix.append("--groups=" + ",".join(str(g) for g in groups))
    else:
        prefix.append("--clear-groups")
    return prefix
