# A pseudo-terminal whose other end is read at 1 MB/s, as a remote session over a slow line
# would drain it, with halvo drawing sixel on it; for tests/scripts/terminal_slow_link.sh.
#   slow_link.py HALVO WORK   runs halvo there (its standard error in WORK/stderr) until 20
#                             sixel images came through, types a key and checks that the run
#                             ends with status 0 within a second; prints what it saw, or
#                             "FAIL: ..." and exits 1
import fcntl, os, pty, struct, sys, termios, time

if len(sys.argv) != 3:
    print("usage: slow_link.py HALVO WORK")
    sys.exit(2)
halvo, work = sys.argv[1], sys.argv[2]
RATE = 1_000_000      # bytes a second the link takes
TICK = 0.01           # the reader's pace
master, slave = pty.openpty()
# 100 x 40 cells of 8 x 16 pixels: the vga picture at its own size fits.
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 800, 640))
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1):
        os.dup2(slave, fd)
    errors = os.open(os.path.join(work, "stderr"), os.O_WRONLY | os.O_CREAT, 0o600)
    os.dup2(errors, 2)
    os.execve(halvo, [halvo, "--frontend", "terminal", "--terminal-graphics", "sixel",
                      "--scaling", "integer"], {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin"})
os.close(slave)
os.set_blocking(master, False)

def fail(message):
    print("FAIL: " + message)
    try: os.kill(pid, 9)
    except ProcessLookupError: pass
    sys.exit(1)

def drain(seconds, until=None):
    """Reads the link at RATE for `seconds` (or until `until` says so); bytes read, end status."""
    taken, end = b"", time.monotonic() + seconds
    while time.monotonic() < end:
        try: taken += os.read(master, int(RATE * TICK))
        except BlockingIOError: pass
        except OSError:  # the other end closed: halvo has ended, or is ending
            return taken, os.waitpid(pid, 0)[1]
        done, status = os.waitpid(pid, os.WNOHANG)
        if done: return taken, status
        if until and until(taken): return taken, None
        time.sleep(TICK)
    return taken, None

seen, status = drain(30, lambda taken: taken.count(b"\x1bP") >= 20)
if status is not None: fail(f"halvo ended before drawing (wait status {status})")
if seen.count(b"\x1bP") < 20: fail(f"fewer than 20 sixel images in 30 s over the link ({len(seen)} bytes)")
# The animation goes on over the slow link; a key now must end it at once.
os.write(master, b"x")
typed = time.monotonic()
_, status = drain(10)
waited = time.monotonic() - typed
if status is None: fail("a key did not end the run within 10 s over the slow link")
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0: fail(f"wait status {status}, not 0")
if waited > 1.0: fail(f"the key took {waited:.2f} s to end the run over the slow link")
print(f"ok: over a 1 MB/s link the key ended the run in {waited:.2f} s, status 0")
