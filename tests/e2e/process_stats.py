"""What the kernel says of a program running in a tmux pane or a pty: which process it is,
the CPU time it used, how often it woke up and its peak resident memory."""

import os
import subprocess
import time


def pane_program_pid(pane):
    """The program: the last descendant of the pane's shell."""
    pid = pane.info("pane_pid")
    while True:
        try:
            with open("/proc/%s/task/%s/children" % (pid, pid)) as f:
                children = f.read().split()
        except OSError:  # a kernel without the children list
            children = subprocess.run(["ps", "-o", "pid=", "--ppid", pid], text=True,
                                      stdout=subprocess.PIPE).stdout.split()
        if not children:
            return int(pid)
        pid = children[0]


def command_name(pid):
    """The process's command name as the kernel keeps it (at most 15 characters)."""
    with open("/proc/%d/comm" % pid) as f:
        return f.read().strip()


def cpu_ticks(pid):
    """User plus system time in clock ticks (fields 14 and 15 of /proc/PID/stat)."""
    with open("/proc/%d/stat" % pid) as f:
        # The command name may hold blanks; the fields after it are counted from its ")".
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def context_switches(pid):
    """Voluntary plus involuntary context switches: each wake-up counts one."""
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


def run_ns(pid):
    """The time the kernel ran the process's threads, in ns (schedstat)."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
            total += int(f.read().split()[0])
    return total


def peak_resident_kb(pid):
    """VmHWM of /proc/PID/status: the largest resident size so far, in kB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def idle_figures(pid, seconds):
    """(CPU ticks, wake-ups) of the process over `seconds` of real time."""
    ticks, switches = cpu_ticks(pid), context_switches(pid)
    time.sleep(seconds)
    return cpu_ticks(pid) - ticks, context_switches(pid) - switches


def clock_ticks_per_second():
    return os.sysconf("SC_CLK_TCK")
