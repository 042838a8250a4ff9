#!/usr/bin/env python3
"""Start-up time and idle memory of the window application beside a minimal web-view program.

Run by hand (not by the tests), from the repository, with a built Linux tree:
    benchmarks/window_host_startup.py build/linux/bin/zintrel
Without a display it runs itself under xvfb-run. Both programs are started through WebKit's
WebDriver and measured the same way:
  - start: from asking the driver for a session (which starts the program) until the page has
    loaded and two animation frames have been drawn;
  - memory: the proportional set size (PSS) summed over the program and every process below it
    (the web content and network processes included), 3 s after the first render.
The minimal program, built here with the system's compiler, shows one static page in a plain
window. Targets (printed, not enforced): start within 1.3x, memory within 1.2x of it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import window_host_test as e2e  # noqa: E402  (the WebDriver client and process helpers)

RUNS = 3
IDLE_SECONDS = 3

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


def build_minimal(folder):
    source = Path(folder) / "minimal_webview.c"
    source.write_text(MINIMAL_PROGRAM)
    binary = Path(folder) / "minimal_webview"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"],
                           check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-Wno-unused-parameter", str(source), "-o", str(binary), *flags],
                   check=True)
    return str(binary)


def descendants(root):
    children = {}
    for pid, ppid, _ in e2e.process_table():
        children.setdefault(ppid, []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass  # a process that ended meanwhile
    return total


def measure(binary, env, name):
    port = e2e.free_port()
    driver_process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = e2e.Driver(port)
    try:
        e2e.wait_for("the WebDriver", lambda: driver.request("GET", "/status", timeout=5) is not None)
        started = time.monotonic()
        driver.start(binary)
        e2e.wait_for("the first render", lambda: driver.request(
            "POST", driver.s("/execute/async"), {"script": RENDERED, "args": []}) is True)
        start_seconds = time.monotonic() - started
        pids = []
        e2e.wait_for("the program", lambda: pids.extend(
            e2e.program_pids(driver_process.pid, name)) or pids)
        time.sleep(IDLE_SECONDS)
        return start_seconds, pss_kib(descendants(pids[0]))
    finally:
        driver.end()
        driver_process.terminate()
        driver_process.wait(timeout=20)


def zintrel_env(folder):
    env = dict(os.environ, ZINTREL_SIM_ROOT=str(Path(folder) / "sim"))
    env.pop("APPDATA", None)
    return env


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zintrel = str(Path(sys.argv[1]).resolve())
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                               sys.executable, *sys.argv])
    with tempfile.TemporaryDirectory(prefix="zintrel-bench-") as folder:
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

    def median(name, index):
        return statistics.median(r[index] for r in results[name])

    app_start, base_start = median("zintrel", 0), median("minimal", 0)
    app_pss, base_pss = median("zintrel", 1), median("minimal", 1)
    print(f"median of {RUNS} runs          zintrel   minimal   ratio   target")
    print(f"start to first render (s)  {app_start:8.2f}  {base_start:8.2f}  "
          f"{app_start / base_start:5.2f}x   <= 1.30x")
    print(f"idle PSS, process tree (MiB) {app_pss / 1024:6.1f}  {base_pss / 1024:8.1f}  "
          f"{app_pss / base_pss:5.2f}x   <= 1.20x")


if __name__ == "__main__":
    main()
