# The cases of tests/scripts/terminal_hostile.sh, each halvo on a fake terminal
# (support/fake_terminal.py) playing its answers:
#   hostile_terminals.py HALVO WORK   runs every case, its scratch files in WORK; prints each
#                                     one's figures, and what went wrong; exits 1 after any fault
import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_terminal import Case, play  # noqa: E402

if len(sys.argv) != 3:
    print("usage: hostile_terminals.py HALVO WORK")
    sys.exit(2)
halvo, work = sys.argv[1], sys.argv[2]
DA_SIXEL = b"\x1b[?62;4c"
SIXEL_ANSWERS = b"\x1b[?1;0;256S\x1b[?1;0;1024S\x1b[?2;0;1000;1000S" + DA_SIXEL
KITTY_OK = b"\x1b_Gi=31;OK\x1b\\"
PEAK_KB = 64 * 1024
HANG_SECONDS = 3.0  # a hang check, far above the half second aimed at (bench/ measures)

cases = [
    # An impossible cell (100000 px) with sixel, and with kitty: cells, not a 7 TB picture.
    Case("huge cell, sixel", answers=[b"\x1b[6;100000;100000t" + DA_SIXEL, SIXEL_ANSWERS],
         drawing="cells"),
    Case("1000-px cells, kitty", answers=[KITTY_OK + b"\x1b[6;1000;1000t\x1b[?62c"],
         drawing="cells"),
    Case("overflowing cell", answers=[b"\x1b[6;2147483647;2147483647t" + DA_SIXEL, SIXEL_ANSWERS],
         drawing="cells"),
    Case("overflowing window", answers=[b"\x1b[4;2147483647;2147483647t" + DA_SIXEL,
                                        SIXEL_ANSWERS], drawing="cells"),
    Case("zero sizes", size=(0, 0, 0, 0),
         answers=[b"\x1b[4;0;0t\x1b[6;0;0t" + DA_SIXEL, SIXEL_ANSWERS], drawing="cells"),
    # The pty's own pixel size past every bound, and a pty of 65535 x 65535 cells.
    Case("pty of 65535 px", size=(40, 100, 65535, 65535), answers=[DA_SIXEL, SIXEL_ANSWERS],
         drawing="cells"),
    Case("pty of 65535 cells", size=(65535, 65535, 0, 0), answers=[b"\x1b[?62c"],
         drawing="cells"),
    # A sensible sixel terminal draws sixel: the bounds keep what is sane.
    Case("sixel terminal", size=(40, 100, 800, 640), answers=[DA_SIXEL, SIXEL_ANSWERS],
         drawing="sixel"),
    # Forced kitty on 2000 x 1000 cells: the picture capped, the memory with it.
    Case("forced kitty, 2000 x 1000 cells", size=(1000, 2000, 16000, 16000),
         args=["--terminal-graphics", "kitty"], drawing="kitty"),
    # Answers after the first wait (a terminal still starting up): pixels all the same.
    Case("late answers", size=(40, 100, 800, 640), answers=[DA_SIXEL, SIXEL_ANSWERS], delay=0.4,
         drawing="sixel"),
    Case("no answers", drawing="cells"),
    Case("20 MB in answer to the queries", flood=20 << 20, answers=[b"\x1b[?62c"]),
    # A reader that stops after 4 KB of a 400 x 200-cell sixel picture: a key, and SIGTERM.
    Case("reader stops, key", size=(200, 400, 3200, 3200), args=["--terminal-graphics", "sixel"],
         stop_reading_after=4096),
    Case("reader stops, SIGTERM", size=(200, 400, 3200, 3200),
         args=["--terminal-graphics", "sixel"], stop_reading_after=4096, end="SIGTERM",
         status=143),
    Case("fast typist", typist=True, answers=[b"\x1b[?62c"]),
    Case("background start, fg", shell=True, size=(40, 100, 800, 640),
         answers=[DA_SIXEL, SIXEL_ANSWERS], drawing="sixel"),
]

failures = 0
for number, case in enumerate(cases):
    trace = os.path.join(work, f"trace{number}.jsonl")
    result = play(case, halvo, trace)
    problems = []
    if result.status != case.status:
        problems.append(f"status {result.status}, not {case.status}")
    try:
        with open(trace) as lines:
            last = lines.read().splitlines()[-1]
        if json.loads(last).get("event") != "exit":
            problems.append(f"the trace ends with {last[:80]}, not the exit")
    except (OSError, IndexError, ValueError) as error:
        problems.append(f"no whole trace ({error})")
    if result.peak_kb >= PEAK_KB:
        problems.append(f"peak memory {result.peak_kb // 1024} MB")
    if result.end_seconds < 0 or result.end_seconds > HANG_SECONDS:
        problems.append(f"ended {result.end_seconds:.2f} s after it was asked")
    drawn = {"sixel": result.sixel, "kitty": result.kitty, "cells": result.cells}
    if case.drawing and not drawn[case.drawing]:
        problems.append(f"nothing drawn in {case.drawing} ({drawn})")
    if case.drawing == "cells" and (result.sixel or result.kitty):
        problems.append(f"pixels drawn past a bound ({drawn})")
    if result.echoed:
        problems.append("an answer was echoed as text")
    problems += result.notes
    verdict = "FAIL" if problems else "ok"
    print(f"{verdict}: {case.name}: status {result.status}, peak {result.peak_kb / 1024:.1f} MB, "
          f"ended {result.end_seconds:.3f} s after asked, {result.output} bytes drawn"
          + (" -- " + "; ".join(problems) if problems else ""))
    if problems:
        failures += 1
        print("    screen tail:", result.tail[-200:])
sys.exit(1 if failures else 0)
