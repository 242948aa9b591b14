# One run of bench/window_perf.sh: halvo in a window of SIZE (or on the root window when ROOT is
# set) on the X server whose process is XVFB_PID, its CPU time and the server's over
# SECONDS_OF_ANIMATION seconds, the time to the first picture and the spacing of the palette
# steps (from its timing lines and its TRACE). Everything comes through the environment: ROOT,
# HALVO, SECONDS_OF_ANIMATION, TRACE, SIZE, XVFB_PID.
import json, os, signal, statistics, subprocess, sys, threading, time

halvo, span, trace = os.environ["HALVO"], float(os.environ["SECONDS_OF_ANIMATION"]), os.environ["TRACE"]
width, height = map(int, os.environ["SIZE"].split("x"))
xvfb = int(os.environ["XVFB_PID"])
ticks = os.sysconf("SC_CLK_TCK")
# The instant pace: the figures are of the animation and of the first picture as they were
# measured before the period's pace, which paints for a second and more.
env = dict(os.environ, HALVO_FRONTEND="window", HALVO_PERF="1", HALVO_TRACE=trace, HALVO_PACE="instant")

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime

draws, other = [], []
started = time.time()
root = bool(os.environ["ROOT"])
process = subprocess.Popen([halvo] + (["--root"] if root else []), env=env, stderr=subprocess.PIPE,
                           text=True)

def read_stderr():
    for line in process.stderr:
        parts = line.split()
        if line.startswith("halvo-perf: draw"):
            place = f"{parts[17]} x {parts[18]}" if len(parts) > 18 else None
            draws.append({"at": float(parts[4]), "mode": int(parts[6]), "colours": int(parts[8]),
                          "pixels": int(parts[10]), "place": place})
        else:
            other.append(line.rstrip())

reader = threading.Thread(target=read_stderr, daemon=True)
reader.start()

def wait_for(condition, limit):
    end = time.time() + limit
    while time.time() < end:
        if condition():
            return True
        if process.poll() is not None:
            return False
        time.sleep(0.01)
    return False

if not wait_for(lambda: sum(d["mode"] != 0 for d in draws) >= 3, 15):
    process.kill()
    sys.exit("window_perf: the animation did not start: " + " | ".join(other[-5:]))
window = [] if root else subprocess.run(
    ["xdotool", "search", "--pid", str(process.pid), "--name", "^Halvo"],
    capture_output=True, text=True).stdout.split()
if window:
    subprocess.run(["xdotool", "windowsize", window[0], str(width), str(height)], capture_output=True)
time.sleep(1.0)  # past the painting and the new size, into the animation
cpu0, server0, wall0, span_start = cpu_seconds(process.pid), cpu_seconds(xvfb), time.monotonic(), time.time()
time.sleep(span)
cpu1, server1, wall1, span_end = cpu_seconds(process.pid), cpu_seconds(xvfb), time.monotonic(), time.time()
if window:
    subprocess.run(["xdotool", "windowfocus", window[0]], capture_output=True)
if root:
    process.send_signal(signal.SIGTERM)  # on the root window, keys end nothing
else:
    subprocess.run(["xdotool", "key", "x"], capture_output=True)
try:
    status = process.wait(timeout=5)
except subprocess.TimeoutExpired:
    process.kill()
    status = "killed"
reader.join(timeout=2)

first = draws[0]["at"] - started if draws else float("nan")
first_graphics = next((d["at"] - started for d in draws if d["mode"] != 0), float("nan"))
# Palette steps: graphics draws whose colours changed, inside the measured span.
steps, previous = [], None
for d in draws:
    if d["mode"] == 0:
        continue
    if previous is not None and d["colours"] != previous and span_start <= d["at"] <= span_end:
        steps.append(d["at"])
    previous = d["colours"]
gaps = [1000 * (b - a) for a, b in zip(steps, steps[1:])]

shown = [d for d in draws if d["place"] and d["at"] >= span_start]
place = shown[-1]["place"] if shown else "?"
print(f"window_perf: {width} x {height} {'root window' if root else 'window'} (picture {place}), "
      f"{span:.0f} s of animation, exit status {status}")
print(f"  CPU time of halvo:    {100 * (cpu1 - cpu0) / (wall1 - wall0):.2f}% of one core")
print(f"  CPU time of Xvfb:     {100 * (server1 - server0) / (wall1 - wall0):.2f}% of one core")
print(f"  first picture drawn:  {1000 * first:.1f} ms after start (goal < 150 ms)")
print(f"  first graphics frame: {1000 * first_graphics:.1f} ms after start")
TICK = 65536 / 1193182 * 1000  # ms

def describe(gaps):
    # The program steps once per clock tick, or skips ticks when its own clock arithmetic says
    # the delay has not passed yet; the host's part is how exactly each step lands on its tick.
    by_ticks = {}
    for g in gaps:
        by_ticks.setdefault(max(1, round(g / TICK)), []).append(g)
    parts = []
    for ticks, group in sorted(by_ticks.items()):
        worst = max(abs(g - ticks * TICK) for g in group)
        parts.append(f"{len(group)} x {ticks} tick{'s' if ticks > 1 else ''} "
                     f"(mean {statistics.mean(group):.2f} ms, worst {worst:.2f} ms off)")
    return "; ".join(parts)

if gaps:
    print(f"  palette steps drawn:  {len(gaps) + 1}, {statistics.mean(gaps):.2f} ms apart on average "
          f"(goal {TICK:.1f} within 2)")
    print(f"                        {describe(gaps)}")
if os.path.exists(trace):
    times = []
    for line in open(trace):
        event = json.loads(line)
        if event.get("event") == "palette" and (not times or event["t"] - times[-1] > 0.005):
            times.append(event["t"])  # the first entry of each step
    trace_gaps = [1000 * (b - a) for a, b in zip(times[1:], times[2:])]
    if trace_gaps:
        print(f"  palette steps traced: {len(trace_gaps) + 1}, {statistics.mean(trace_gaps):.2f} ms apart "
              f"in the machine's time: {describe(trace_gaps)}")
for line in other:
    print("  halvo:", line)
