# The phases of a paced run, read from its trace (JSON Lines, emulated seconds, which at a paced
# run's speed follow the host's clock) and the window's timing lines (wall-clock seconds of each
# draw). `python3 paced_run.py TRACE [STDERR]` prints one line: the start of each phase in seconds
# after the machine's start (calculating, sorting, painting, animation, end) and, with the timing
# lines, the wall-clock time of the first draw of the picture and of the first draw of the
# animation relative to the first draw of all, and how many times the text screen was drawn while
# calculating and while sorting. Imported, it gives the same as functions.
import json
import re
import sys

DRAW = re.compile(r"^halvo-perf: draw \d+ at ([0-9.]+) mode (\d+) colours (\d+) pixels (\d+)")
WRITTEN = re.compile(r" written (\d+ \d+ \d+ \d+) ")


def events(trace):
    with open(trace) as lines:
        return [json.loads(line) for line in lines if line.strip()]


def phases(trace):
    """Seconds after the start at which each phase began (None for one never reached)."""
    found = {"calculating": None, "sorting": None, "painting": None, "animation": None, "end": None}
    steps = []
    for event in events(trace):
        kind, at = event["event"], event["t"]
        if kind == "text":
            shown = " ".join(event["rows"])
            for phase, word in (("calculating", "Calculating"), ("sorting", "Sorting")):
                if word in shown and found[phase] is None:
                    found[phase] = at
        elif kind == "mode" and event["ok"] and event["mode"] != 0 and found["calculating"] is not None:
            found["painting"] = at
        elif kind in ("palette", "colourset") and found["painting"] is not None:
            # One step recolours attributes together; a gap of a tick or more starts another.
            if not steps or at - steps[-1][-1] > 0.01:
                steps.append([at])
            else:
                steps[-1].append(at)
        elif kind == "exit":
            found["end"] = at
    # The first recolouring is the set-up at the mode switch; the animation's first step follows.
    if len(steps) >= 2:
        found["animation"] = steps[1][0]
    found["steps"] = max(0, len(steps) - 1)
    return found


def draws(stderr):
    """The window's draws: (wall seconds, mode, colours version, pixels version)."""
    with open(stderr, errors="replace") as lines:
        return [(float(m[1]), int(m[2]), int(m[3]), int(m[4])) for m in map(DRAW.match, lines) if m]


def draw_phases(stderr):
    """Wall seconds from the first draw to the first graphics draw and to the first draw of a
    new palette after it (None when not seen)."""
    shown = draws(stderr)
    if not shown:
        return None, None
    first = shown[0][0]
    graphics = [d for d in shown if d[1] != 0]
    if not graphics:
        return None, None
    moved = [d for d in graphics if d[2] != graphics[0][2]]
    return graphics[0][0] - first, (moved[0][0] - first if moved else None)


def text_draws(trace, stderr):
    """How many times the window drew the text screen while the program calculated and while it
    sorted: the draws' clock set level with the trace's at the switch to graphics."""
    found, shown = phases(trace), draws(stderr)
    graphics = [d for d in shown if d[1] != 0]
    if found["painting"] is None or not graphics or found["sorting"] is None:
        return 0, 0
    offset = graphics[0][0] - found["painting"]
    text = [d[0] - offset for d in shown if d[1] == 0]
    calculating = sum(1 for at in text if found["calculating"] <= at < found["sorting"])
    sorting = sum(1 for at in text if found["sorting"] <= at < found["painting"])
    return calculating, sorting


def redraw_steps(stderr, after):
    """A redrawn animation (the two-colour modes): the seconds a step takes and the wall seconds
    after the first draw at which the steps began. A step paints the same areas in the same order
    each time, so the draws' written areas repeat with its period; the period is found among the
    draws `after` seconds past the first draw. (None, None) when nothing repeats."""
    with open(stderr, errors="replace") as lines:
        shown = [(float(m[1]), w[1]) for line in lines
                 if (m := DRAW.match(line)) and int(m[2]) != 0 and (w := WRITTEN.search(line))]
    if not shown:
        return None, None
    with open(stderr, errors="replace") as lines:
        first = next(float(m[1]) for m in map(DRAW.match, lines) if m)
    later = [d for d in shown if d[0] - shown[0][0] >= after]
    areas = [area for _, area in later]
    for lag in range(4, len(areas) // 3):
        same = sum(1 for i in range(len(areas) - lag) if areas[i] == areas[i + lag])
        if same >= 0.8 * (len(areas) - lag):
            period = (later[-1][0] - later[lag][0]) / (len(later) - 1 - lag) * lag
            # The steps begin at the first draw repeated a period later for a whole period from
            # which on the draws repeat as they do among the later ones.
            every = [area for _, area in shown]
            match = [every[j] == every[j + lag] for j in range(len(every) - lag)]
            begun = next((i for i in range(len(match) - lag) if all(match[i:i + lag]) and
                          sum(match[i:]) >= 0.8 * len(match[i:])), None)
            return period, (None if begun is None else shown[begun][0] - first)
    return None, None


if __name__ == "__main__":
    found = phases(sys.argv[1])
    words = [f"{name} {'-' if found[name] is None else f'{found[name]:.3f}'}"
             for name in ("calculating", "sorting", "painting", "animation", "end")]
    words.append(f"steps {found['steps']}")
    if len(sys.argv) > 2:
        picture, animation = draw_phases(sys.argv[2])
        for name, value in (("drawn-picture", picture), ("drawn-animation", animation)):
            words.append(f"{name} {'-' if value is None else f'{value:.3f}'}")
        words.append("text-draws %d %d" % text_draws(sys.argv[1], sys.argv[2]))
    print(" ".join(words))
