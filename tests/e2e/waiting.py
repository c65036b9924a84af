"""Waiting for a state rather than looking once: a frame can reach the terminal in more
than one read, so what a check looks at may still be on its way when the text it waited
for shows. Shared by the tmux and the pty harness."""

import time

TIMEOUT = 10.0  # seconds; what every wait of the harnesses allows by default


def eventually(check, timeout=TIMEOUT, interval=0.02):
    """Runs check (a function that asserts, as a test's assertEqual does) until it passes,
    and answers what it answers. Once the timeout has run out it runs it a last time, and
    that failure, with its own message, is the test's."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            return check()
        except AssertionError:
            time.sleep(interval)
    return check()
