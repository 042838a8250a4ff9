#!/usr/bin/env python3
"""Start-up time and idle memory of the window application beside a minimal web-view program,
and the start of the program's two short modes beside a bare program.

Run by hand (not by the tests), from the repository, with a built Linux tree (RelWithDebInfo:
a Release build cannot be driven), optionally with the Windows build's program too:
    benchmarks/window_host_startup.py build/relwithdebinfo/bin/zintrel [--windows <zintrel.exe>]
Without a display it runs itself under xvfb-run. Both window programs are started through
WebKit's WebDriver and measured the same way:
  - start: from asking the driver for a session (which starts the program) until the first
    contentful paint, as the page's paint timing gives it (the time until a poll saw the page
    loaded and two animation frames drawn is printed too, and stands for the paint in a run
    whose timing has no paint entry, which WebKit leaves out now and then);
  - memory: the proportional set size (PSS) summed over the program and every process below it
    (the web content and network processes included), 3 s after the first render.
The minimal program, built here with the system's compiler, shows one static page in a plain
window. Targets (printed, not enforced): start within 1.2x, memory within 1.15x of it.
Then the breakdown of the program's start (process start, its own start-up until the web view
navigates, serving the page and the files it loads at once, their evaluation, the arrival of the
language's texts and of the first page, React's first commit as the page marks them, the first
render, and the characters of the first render that no face of the web font covers, which
the first layout looks up through every family of the font list) and of its memory by process,
and the start of `--check-drift` and of an elevated instance whose payload fails at once beside
a bare program that only starts and exits (and one linked with the same shared libraries, which
shows what the dynamic loader alone costs); with
--windows the same two modes of the Windows build under Wine beside a bare Windows program.
Target: within 1.5x of the bare program. The Linux rows also give each program's page faults,
which make most of a short mode's time on a virtual machine and vary little between machines.
"""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import window_host_test as e2e  # noqa: E402  (the WebDriver client and process helpers)

RUNS = 7
IDLE_SECONDS = 3
MODE_RUNS = 15
WINE_RUNS = 9
POLL_SECONDS = 0.02

MINIMAL_PROGRAM = r"""
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static WebKitWebView* view;

static WebKitWebView* on_create_web_view(WebKitAutomationSession* s, gpointer d) { return view; }

static void on_automation_started(WebKitWebContext* c, WebKitAutomationSession* s, gpointer d) {
  g_signal_connect(s, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "is-controlled-by-automation", TRUE, NULL));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(view, "<!doctype html><title>Static</title>"
                            "<h1>Hello</h1><p>One static page.</p>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
"""

RENDERED = """
const done = arguments[arguments.length - 1];
const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
if (document.readyState === 'complete' && document.body && document.body.childElementCount) frames();
else done(false);
"""

# What the page's own timing says, in milliseconds since its time origin.
TIMINGS = """
const nav = performance.getEntriesByType('navigation')[0] || {};
const paint = {};
for (const entry of performance.getEntriesByType('paint')) paint[entry.name] = entry.startTime;
const marks = {};
for (const entry of performance.getEntriesByType('mark')) marks[entry.name] = entry.startTime;
return {
  origin: performance.timeOrigin,
  document: nav.responseEnd || 0,
  contentLoaded: nav.domContentLoadedEventEnd || 0,
  paint,
  marks,
  shown: [...new Set(document.body ? document.body.innerText : '')].join(''),
};
"""

# The main page's own marks on the way to its first render (the minimal page has none).
PAGE_MARKS = {
    "texts": ("texts-ready", "  then: its language's texts are here"),
    "first_page": ("first-page-ready", "  then: its first page's chunk is here"),
    "commit": ("first-commit", "  then: React's first commit"),
}

BARE_PROGRAM = "int main(void) { return 0; }\n"


def build_minimal(folder):
    source = Path(folder) / "minimal_webview.c"
    source.write_text(MINIMAL_PROGRAM)
    binary = Path(folder) / "minimal_webview"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"],
                           check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-Wno-unused-parameter", str(source), "-o", str(binary), *flags],
                   check=True)
    return str(binary)


def build_bare(folder, compiler="cc", name="bare", libraries=(), flags=()):
    source = Path(folder) / "bare.c"
    source.write_text(BARE_PROGRAM)
    binary = Path(folder) / name
    command = [compiler, "-O2", *flags, str(source), "-o", str(binary)]
    if libraries:
        command += ["-Wl,--no-as-needed", *(f"-l:{library}" for library in libraries)]
    subprocess.run(command, check=True)
    return str(binary)


def needed_libraries(binary):
    """The shared libraries the program names, as its dynamic section lists them."""
    dynamic = subprocess.run(["readelf", "-d", binary], check=True, capture_output=True,
                             text=True).stdout
    return [line.split("[", 1)[1].split("]", 1)[0] for line in dynamic.splitlines()
            if "(NEEDED)" in line]


def first_render_scripts(front_end):
    """KiB of script the main page loads before its first render (its module, what that imports,
    the first page's and the English texts' chunks with theirs), and of all script built."""
    assets = Path(front_end) / "assets"
    page = (Path(front_end) / "index.html").read_text()
    todo = re.findall(r'(?:src|href)="/assets/([^"]+\.js)"', page)
    todo += [p.name for p in assets.glob("OverviewPage-*.js")] + [p.name for p in assets.glob("en-*.js")]
    seen = set()
    while todo:
        name = todo.pop()
        if name in seen or not (assets / name).exists():
            continue
        seen.add(name)
        todo += re.findall(r'(?:from|import)\s*["\']\./([^"\']+\.js)["\']', (assets / name).read_text())
    size = lambda names: sum((assets / n).stat().st_size for n in names) / 1024
    return size(seen), size(p.name for p in assets.glob("*.js")), len(seen)


def web_font_misses(front_end, text):
    """The characters of `text` that no face of the built font style sheets covers: each is drawn
    in a system font, found by trying every family of the font list on the first layout."""
    ranges = []
    for sheet in (Path(front_end) / "assets").glob("*.css"):
        for declared in re.findall(r"unicode-range:\s*([^;}]+)", sheet.read_text()):
            for item in declared.split(","):
                low, _, high = item.strip()[2:].partition("-")
                high = high or low
                ranges.append((int(low.replace("?", "0"), 16), int(high.replace("?", "F"), 16)))
    return "".join(sorted(c for c in set(text) if ord(c) > 0x20 and not any(
        low <= ord(c) <= high for low, high in ranges)))


def pss_kib(pids):
    return sum(pss_by_process(pids).values())


def pss_by_process(pids, fields=("Pss:",)):
    """PSS (or the sum of `fields`) in KiB per process name ("zintrel", "WebKitWebProces", …)."""
    names = {pid: comm for pid, _, comm in e2e.process_table()}
    totals = {}
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith(fields):
                    name = names.get(pid, "?")
                    totals[name] = totals.get(name, 0) + int(line.split()[1])
        except OSError:
            pass  # a process that ended meanwhile
    return totals


def private_kib(pids):
    """Memory no other process shares (USS): unlike PSS it does not move with what else runs."""
    return sum(pss_by_process(pids, ("Private_Clean:", "Private_Dirty:")).values())


def uptime_seconds():
    return float(Path("/proc/uptime").read_text().split()[0])


def started_at_uptime(pid):
    """When the process started, in seconds since boot (the kernel counts in clock ticks)."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    return int(stat[stat.rindex(")") + 2:].split()[19]) / os.sysconf("SC_CLK_TCK")


def poll(what, check, timeout=e2e.STEP_TIMEOUT):
    """wait_for with a short step, so that the poll adds little to the time it measures."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if check():
                return
        except Exception:  # not ready yet
            pass
        time.sleep(POLL_SECONDS)
    raise AssertionError(f"timed out waiting for {what}")


def measure(binary, env, name):
    port = e2e.free_port()
    driver_process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = e2e.Driver(port)
    try:
        e2e.wait_for("the WebDriver", lambda: driver.request("GET", "/status", timeout=5) is not None)
        started_wall, started_uptime, started = time.time(), uptime_seconds(), time.monotonic()
        driver.start(binary)
        poll("the first render", lambda: driver.request(
            "POST", driver.s("/execute/async"), {"script": RENDERED, "args": []}) is True)
        polled_seconds = time.monotonic() - started
        timings = driver.script(TIMINGS)
        pids = []
        e2e.wait_for("the program", lambda: pids.extend(
            e2e.program_pids(driver_process.pid, name)) or pids)
        time.sleep(IDLE_SECONDS)
        tree = e2e.descendants(pids[0])
        memory = pss_by_process(tree)
        private = private_kib(tree)
        origin = timings["origin"] / 1000 - started_wall  # the page's time origin, from the ask
        paint = timings["paint"].get("first-contentful-paint") or timings["paint"].get("first-paint")
        return {
            "start": origin + paint / 1000 if paint else polled_seconds,
            "polled": polled_seconds,
            "pss": sum(memory.values()),
            "uss": private,
            "memory": memory,
            "exec": started_at_uptime(pids[0]) - started_uptime,
            "navigation": origin,
            "served": timings["document"] / 1000,
            "evaluated": timings["contentLoaded"] / 1000,
            # WebKit leaves the entry out now and then; such a run's start is its poll's.
            **({"painted": paint / 1000} if paint else {}),
            "shown": timings["shown"],
            **{key: timings["marks"][mark] / 1000 for key, (mark, _) in PAGE_MARKS.items()
               if mark in timings["marks"]},
        }
    finally:
        driver.end()
        driver_process.terminate()
        driver_process.wait(timeout=20)


def median_runs(commands, env, runs):
    """Median wall time (s) and page faults of each command run to its end, `runs` times each
    after one unmeasured round; the commands take turns, so that a change in the machine's load
    hits all alike. The faults, counted by the kernel, vary far less from machine to machine
    and from run to run than the times."""
    times = [[] for _ in commands]
    faults = [[] for _ in commands]
    for run in range(runs + 1):
        for command, taken, faulted in zip(commands, times, faults):
            before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_minflt
            started = time.monotonic()
            subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if run:
                taken.append(time.monotonic() - started)
                faulted.append(resource.getrusage(resource.RUSAGE_CHILDREN).ru_minflt - before)
    return [(statistics.median(t), statistics.median(f)) for t, f in zip(times, faults)]


# The two modes that start and end: the drift check, and an elevated instance whose payload
# fails at once (the drift watch takes only "enable" or "disable").
SHORT_MODES = [("--check-drift", ["--check-drift"]),
               ("elevated, bad payload", ["--elevated-drift-watch", "Enable"])]


def short_mode_rows(zintrel, folder):
    env = zintrel_env(Path(folder) / "modes")
    env["APPDATA"] = str(Path(folder) / "modes" / "appdata")
    subprocess.run([zintrel, "--check-drift"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)  # seeds the simulated PC
    bare_linked = build_bare(folder, name="bare_linked", libraries=needed_libraries(zintrel))
    bare, linked, *modes = median_runs(
        [[build_bare(folder)], [bare_linked], *([zintrel, *a] for _, a in SHORT_MODES)], env,
        MODE_RUNS)
    rows = [("bare program", *bare, bare[0]), ("bare, zintrel's libraries", *linked, bare[0])]
    rows += [(label, *run, bare[0]) for (label, _), run in zip(SHORT_MODES, modes)]
    return rows


def wine_rows(zintrel_exe, folder):
    """The same modes of the Windows build under Wine, in a prefix of their own."""
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WINEPREFIX=str(Path(folder) / "wine"), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A server that stays up, so that no run pays for starting it (wineboot's may still run).
    subprocess.run(["wineserver", "-p"], env=env)
    try:
        # A GUI program linked statically, as the program is: a console one would start a
        # console host first.
        bare_exe = build_bare(folder, compiler="x86_64-w64-mingw32-gcc", name="bare.exe",
                              flags=("-static", "-mwindows"))
        # Wine's faults are mostly its own loader's and server's, so only the times are shown.
        bare, *modes = (seconds for seconds, _ in median_runs(
            [["wine", bare_exe], *(["wine", zintrel_exe, *a] for _, a in SHORT_MODES)], env,
            WINE_RUNS))
        return [("bare program", bare, None, bare)] + [
            (label, seconds, None, bare) for (label, _), seconds in zip(SHORT_MODES, modes)]
    finally:
        subprocess.run(["wineserver", "-k"], env=env)


def print_mode_rows(title, rows):
    print(f"\n{title:30s} median (ms)   ratio   target   page faults")
    for label, seconds, faults, bare in rows:
        print(f"  {label:28s} {seconds * 1000:9.1f}  {seconds / bare:5.2f}x   <= 1.50x"
              f"   {'' if faults is None else f'{faults:5.0f}'}")


def zintrel_env(folder):
    env = dict(os.environ, ZINTREL_SIM_ROOT=str(Path(folder) / "sim"))
    env.pop("APPDATA", None)
    return env


def main():
    arguments = sys.argv[1:]
    windows = None
    if len(arguments) == 3 and arguments[1] == "--windows":
        windows = str(Path(arguments.pop(2)).resolve())
        arguments.pop(1)
    if len(arguments) != 1:
        sys.exit(__doc__)
    zintrel = str(Path(arguments[0]).resolve())
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                               sys.executable, *sys.argv])
    with tempfile.TemporaryDirectory(prefix="zintrel-bench-", ignore_cleanup_errors=True) as folder:
        minimal = build_minimal(folder)
        results = {"zintrel": [], "minimal": []}
        for run in range(RUNS):
            app_folder = Path(folder) / f"run{run}"
            env = zintrel_env(app_folder)
            # Seed the simulated PC and the notice marker, as a user who has run it before.
            subprocess.run([zintrel, "--check-drift"], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            roaming = next((app_folder / "sim").glob("Users/*/AppData/Roaming"))
            env["APPDATA"] = str(roaming)
            data = roaming / e2e.BUNDLE
            data.mkdir(parents=True, exist_ok=True)
            (data / "tray-notice-seen").write_text("seen")
            results["zintrel"].append(measure(zintrel, env, "zintrel"))
            results["minimal"].append(measure(minimal, dict(os.environ), "minimal_webview"))
        modes = short_mode_rows(zintrel, folder)
        wine = wine_rows(windows, folder) if windows else None

    def median(name, key):
        found = [r[key] for r in results[name] if key in r]
        return statistics.median(found) if found else None

    app_start, base_start = median("zintrel", "start"), median("minimal", "start")
    app_polled, base_polled = median("zintrel", "polled"), median("minimal", "polled")
    app_pss, base_pss = median("zintrel", "pss"), median("minimal", "pss")
    print(f"median of {RUNS} runs          zintrel   minimal   ratio   target")
    print(f"start to first render (s)  {app_start:8.2f}  {base_start:8.2f}  "
          f"{app_start / base_start:5.2f}x   <= 1.20x")
    print(f"  (polled: loaded, 2 frames) {app_polled:6.2f}  {base_polled:8.2f}  "
          f"{app_polled / base_polled:5.2f}x")
    unpainted = {name: sum("painted" not in r for r in results[name]) for name in results}
    print(f"  (runs as polled: no paint) {unpainted['zintrel']:6d}  {unpainted['minimal']:8d}")
    print(f"idle PSS, process tree (MiB) {app_pss / 1024:6.1f}  {base_pss / 1024:8.1f}  "
          f"{app_pss / base_pss:5.2f}x   <= 1.15x")
    app_uss, base_uss = median("zintrel", "uss"), median("minimal", "uss")
    print(f"  (USS, unshared memory)     {app_uss / 1024:6.1f}  {base_uss / 1024:8.1f}  "
          f"{app_uss / base_uss:5.2f}x")

    print("\nwhere the start goes (s, median)         zintrel   minimal")
    rows = [("exec", "asked -> process started"),
            ("navigation", "asked -> web view navigates"),
            ("served", "  then: page served (from navigating)"),
            ("evaluated", "  then: its scripts run (DOM ready)"),
            *((key, label) for key, (_, label) in PAGE_MARKS.items()),
            ("painted", "  then: first contentful paint")]
    for key, label in rows:
        app, base = median("zintrel", key), median("minimal", key)
        print(f"  {label:38s} {'-' if app is None else f'{app:.3f}':>7s}  "
              f"{'-' if base is None else f'{base:.3f}':>8s}")
    front_end = Path(zintrel).parent.parent / "frontend-dist"
    if (front_end / "index.html").exists():
        before_render, built, files = first_render_scripts(front_end)
        print(f"  script before the first render: {files} files, {before_render:.0f} KiB "
              f"of {built:.0f} KiB built")
        misses = web_font_misses(front_end, "".join(r["shown"] for r in results["zintrel"]))
        print(f"  first render's characters outside the web font: {' '.join(misses) or 'none'}")
    print("\nidle PSS by process (MiB, median)")
    for name in ("zintrel", "minimal"):
        processes = sorted({p for r in results[name] for p in r["memory"]})
        parts = ", ".join(
            f"{p} {statistics.median(r['memory'].get(p, 0) for r in results[name]) / 1024:.1f}"
            for p in processes)
        print(f"  {name}: {parts}")

    print_mode_rows("short modes (Linux)", modes)
    if wine:
        print_mode_rows("short modes (Windows, Wine)", wine)


if __name__ == "__main__":
    main()
