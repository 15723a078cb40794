#!/usr/bin/env python3
"""Runs one test program on an X display of its own.

    own_display.py PROGRAM [ARGUMENT...]

Starts Xvfb on a free display (-displayfd: the server picks the number and
tells us), listening on no TCP port, runs PROGRAM with DISPLAY set to it,
and stops the server when the program ends, whatever the outcome; exits
with the program's status. Test processes running side by side thus never
share a screen: without a window manager, the windows of two processes on
one server open at the same place, cover each other, and each expose of one
wakes the other's event loop.

A GoogleTest listing (--gtest_list_tests), which draws nothing, runs without
a server. Both children are asked to end when this script does (a test's
timeout ends the script), so no server outlives its test.
"""

import ctypes
import os
import select
import signal
import subprocess
import sys
import time

SCREEN = "1280x1024x24"
START_SECONDS = 30  # for the server to report its display; it takes well under one

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _end_with_parent():
    """Run in each child: the kernel sends it SIGTERM when this script ends."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_server():
    """Starts Xvfb; returns the process and its display name (':N').
    RuntimeError, with what the server said, when it reports none."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-noreset", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE, preexec_fn=_end_with_parent)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_SECONDS
    while not number.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break  # the server ended
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        stop(server)
        errors = server.stderr.read().decode(errors="replace").strip()
        raise RuntimeError("Xvfb reported no display number" + (":\n" + errors if errors else ""))
    server.stderr.close()  # its later messages are of no use; an unread pipe could fill up
    return server, ":" + number.decode().strip()


def stop(process):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main(argv):
    if not argv:
        sys.exit("usage: own_display.py PROGRAM [ARGUMENT...]")
    if "--gtest_list_tests" in argv:
        os.execvp(argv[0], argv)
    try:
        server, display = start_server()
    except RuntimeError as error:
        sys.exit("own_display.py: " + str(error))
    program = None
    try:
        env = dict(os.environ, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # A stop signal for this script (CTest's timeout, Ctrl+C) reaches the
        # program as SIGTERM, and the server is stopped after it.
        for name in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(name, lambda number, frame: program.terminate() if program else None)
        program = subprocess.Popen(argv, env=env, preexec_fn=_end_with_parent)
        while True:
            try:
                status = program.wait()
                break
            except InterruptedError:
                continue
    finally:
        if program is not None and program.poll() is None:
            stop(program)
        stop(server)
    # A program ended by a signal: the shell's convention, 128 + its number.
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
