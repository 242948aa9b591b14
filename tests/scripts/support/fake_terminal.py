# A fake terminal on a pseudo-terminal: runs halvo (or a shell) on the pty's far end, answers
# the queries it sends with a case's scripted answers, reads (or stops reading) what it draws,
# types what the case types, and measures the end: the wait status, the peak memory of the child
# (ru_maxrss from wait4, which covers the whole tree a shell waited for) and the time from the
# moment the end was asked for to the exit. Used by tests/scripts/terminal_hostile.sh.
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time
from dataclasses import dataclass, field


@dataclass
class Case:
    name: str
    args: list = field(default_factory=list)           # halvo's arguments after --frontend terminal
    size: tuple = (40, 100, 0, 0)                      # rows, columns, width and height in pixels
    answers: list = field(default_factory=list)        # bytes sent at the nth device-attributes query
    delay: float = 0.0                                 # before each answer
    stop_reading_after: int = -1                       # bytes read before the reader stops (-1: never)
    flood: int = 0                                     # "x"s typed at the first query, before any answer
    typist: bool = False                               # types "x" as fast as the pty takes it
    end: str = "key"                                   # "key" or a signal's name, once drawn
    shell: bool = False                                # halvo started in the background of bash -i, then fg
    status: int = 0                                    # the exit status expected
    drawing: str = ""                                  # "sixel", "kitty", "cells": what must be drawn


@dataclass
class Result:
    status: int = -1
    peak_kb: int = 0
    end_seconds: float = -1.0
    output: int = 0           # bytes halvo wrote
    sixel: bool = False       # a sixel image was seen
    kitty: bool = False       # a kitty image was seen
    cells: bool = False       # a cell drawn (a colour set in SGR)
    echoed: bool = False      # an answer came back as text on the screen
    kitty_asked: bool = False # the kitty query was sent
    sixel_asked: bool = False # the sixel queries were sent
    tail: bytes = b""         # the screen's last bytes
    notes: list = field(default_factory=list)


DA1 = b"\x1b[c"


def spawn(case, halvo, trace):
    master, slave = pty.openpty()
    rows, columns, width, height = case.size
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, width, height))
    # At the instant pace: a key ends the run after the first rotation step, and the cases time
    # the terminal's part of the end, not the period's painting before that step.
    command = [halvo, "--frontend", "terminal", "--pace", "instant", "--trace", trace] + case.args
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        env = {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin", "HOME": "/tmp"}
        if case.shell:
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], {**env, "PS1": "$ "})
        os.execve(halvo, command, env)
    os.close(slave)
    os.set_blocking(master, False)
    return pid, master, command


def play(case, halvo, trace, limit=20.0):
    """Runs `case`; returns its Result. Nothing takes longer than `limit` seconds: a run still
    going then is killed (status -9)."""
    result = Result()
    pid, master, command = spawn(case, halvo, trace)
    seen = b""            # the output's last bytes, to find queries and pictures in
    asked = 0             # device-attributes queries answered
    queries = 0           # and seen
    carry = b""
    flood = case.flood
    flood_chunk = b"x" * 65536
    started = time.monotonic()
    drawn_at = None
    asked_end = None
    shell_step = 0 if case.shell else None
    waited = None
    typist = None
    while True:
        now = time.monotonic()
        if now - started > limit:
            result.notes.append(f"killed after {limit:.0f} s")
            os.kill(pid, signal.SIGKILL)
            break
        reading = case.stop_reading_after < 0 or result.output < case.stop_reading_after
        if reading:
            try:
                chunk = os.read(master, 65536)
                result.output += len(chunk)
                seen = (seen + chunk)[-8192:]
                window = carry + chunk  # a sequence cut between two reads is found whole
                queries += window.count(DA1) - carry.count(DA1)
                carry = window[-2:]
                result.sixel = result.sixel or b"\x1bP" in window
                result.kitty = result.kitty or b"\x1b_Ga=T" in window
                result.cells = result.cells or b"\x1b[38;" in window or b"\x1b[48;" in window
                result.echoed = result.echoed or b"^[[?6" in window
                result.kitty_asked = result.kitty_asked or b"\x1b_Gi=31" in window
                result.sixel_asked = result.sixel_asked or b"\x1b[?1;1;0S" in window
            except BlockingIOError:
                pass
            except OSError:
                waited = os.wait4(pid, 0)
                break
        # Answers: the nth query's at its time.
        if queries > 0 and flood > 0:
            asked_end = asked_end or time.monotonic()  # its keys end the run
            try:
                flood -= os.write(master, flood_chunk[:min(flood, len(flood_chunk))])
            except (BlockingIOError, OSError):
                pass
        while asked < queries and flood <= 0:
            if asked < len(case.answers):
                time.sleep(case.delay)
                os.write(master, case.answers[asked])
            asked += 1
        if case.typist and drawn_at is not None and typist is None:
            typist = type_fast(master, flood_chunk)
            asked_end = time.monotonic()
        if shell_step is not None:
            shell_step = drive_shell(case, master, command, shell_step, now - started)
        drawings = {"sixel": result.sixel, "kitty": result.kitty, "cells": result.cells}
        drawn = drawings[case.drawing] if case.drawing else any(drawings.values())
        if drawn and drawn_at is None and (shell_step is None or shell_step >= 2):
            drawn_at = now
        if drawn_at is not None and asked_end is None and now - drawn_at > 0.5:
            asked_end = time.monotonic()
            if case.end == "key":
                os.write(master, b"q")
            else:
                os.kill(pid, getattr(signal, case.end))
        if case.stop_reading_after >= 0 and asked_end is None and drawn_at is None and \
                result.output >= case.stop_reading_after and now - started > 1.0:
            drawn_at = now  # it stops reading before the picture: the end is asked all the same
        done = os.wait4(pid, os.WNOHANG)
        if done[0] == pid:
            waited = done
            break
        time.sleep(0.002)
    if waited is None:
        waited = os.wait4(pid, 0)
    ended = time.monotonic()
    if typist is not None:
        os.kill(typist, signal.SIGKILL)
        os.waitpid(typist, 0)
    _, wait_status, usage = waited
    result.status = os.waitstatus_to_exitcode(wait_status)
    result.peak_kb = usage.ru_maxrss
    if asked_end is not None:
        result.end_seconds = ended - asked_end
    try:
        while True:
            chunk = os.read(master, 65536)
            if not chunk:
                break
            seen = (seen + chunk)[-8192:]
    except OSError:
        pass
    result.tail = seen[-400:]
    os.close(master)
    return result


def type_fast(master, chunk):
    """A process of its own that types "x" into `master` as fast as the pty takes it."""
    writer = os.fork()
    if writer == 0:
        while True:
            select.select([], [master], [], 1.0)
            try:
                os.write(master, chunk)
            except BlockingIOError:
                pass
            except OSError:
                os._exit(0)
    return writer


def drive_shell(case, master, command, step, elapsed):
    """bash -i: halvo started in the background, then brought to the foreground, its status
    written out after it ends. Returns the next step."""
    quoted = " ".join("'" + part + "'" for part in command)
    if step == 0 and elapsed > 0.3:
        os.write(master, (quoted + " &\n").encode())
        return 1
    if step == 1 and elapsed > 1.3:
        os.write(master, b"fg; exit $?\n")
        return 2
    return step
