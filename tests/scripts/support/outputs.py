# Whole outputs, for the scripts that end runs in odd ways:
#   outputs.py trace FILE STATUS   the trace is whole: every line a JSON object, the first a mode,
#                                  the last the exit with STATUS
#   outputs.py png FILE            the PNG is whole: its signature first and its end chunk last
# Prints what is wrong and exits 1, or prints nothing.
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import fail  # noqa: E402


def trace(path, status):
    lines = open(path, encoding="utf-8").read().splitlines()
    try:
        events = [json.loads(line) for line in lines]
    except ValueError as error:
        fail(f"a line is no JSON object ({error})")
    if not events or events[0]["event"] != "mode":
        fail(f"it does not start with a mode: {lines[:1]}")
    if events[-1] != {"event": "exit", "status": int(status), "t": events[-1].get("t")}:
        fail(f"it does not end with the exit of status {status}: {lines[-1]}")


def png(path):
    data = open(path, "rb").read()
    if not (data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")):
        fail(f"{len(data)} bytes without the signature first or the end chunk last")


commands = {"trace": (trace, 2), "png": (png, 1)}
if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != commands[sys.argv[1]][1] + 2:
    fail("usage: outputs.py trace FILE STATUS | png FILE")
commands[sys.argv[1]][0](*sys.argv[2:])
