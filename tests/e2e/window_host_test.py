#!/usr/bin/env python3
"""End-to-end test of the Linux window host, run under a virtual display.

Starts the real program on a fresh simulated PC through WebKit's WebDriver, waits for the main
page, keeps a screenshot, calls commands from the page, opens the overlay window and checks it as
the X server sees it, and closes the window: with background mode on the window hides and the
program keeps running (the first close ever records its notice), with background mode off the
program ends, with 0 and no crash record, also while the overlay is open or a long command runs.

Usage: window_host_test.py <zintrel> <artefact folder>
"""
import base64
import ctypes
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

BUNDLE = "com.oskel.zintrel-app"
APP_PAGE = "zintrel://localhost/index.html"
STEP_TIMEOUT = 60  # seconds for any one wait; a 2-core CI machine starts WebKit slowly
END_TIMEOUT = 15  # seconds from closing the main window to the program's end

# Posts one call the way the front end's transport does and hands back the host's envelope.
CALL_SCRIPT = """
const done = arguments[arguments.length - 1];
window.webkit.messageHandlers.zintrel.postMessage({command: arguments[0], args: arguments[1]})
  .then(reply => done(JSON.parse(reply)), error => done({transport_error: String(error)}));
"""

# Posts a call written as JSON text, as the front end's transport does, and hands back the
# host's envelope as the text it sent.
TEXT_CALL_SCRIPT = """
const done = arguments[arguments.length - 1];
window.webkit.messageHandlers.zintrel.postMessage(arguments[0])
  .then(reply => done(reply), error => done('transport error: ' + String(error)));
"""

# SHA-1 of a text through the page's crypto interface, as the password check computes it.
HASH_SCRIPT = """
const done = arguments[arguments.length - 1];
crypto.subtle.digest('SHA-1', new TextEncoder().encode(arguments[0]))
  .then(d => done(Array.from(new Uint8Array(d), b => b.toString(16).padStart(2, '0')).join('').toUpperCase()),
        error => done('failed: ' + String(error)));
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """The few WebDriver requests the test needs."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=STEP_TIMEOUT):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read() or b"null")["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError(f"{method} {path}: {error.code} {error.read()[:500]!r}")

    def start(self, binary):
        value = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": []}}}})
        self.session = value["sessionId"]

    def s(self, path):
        return f"/session/{self.session}{path}"

    def script(self, source, args=()):
        return self.request("POST", self.s("/execute/sync"), {"script": source, "args": list(args)})

    def call(self, command, args=None):
        return self.request("POST", self.s("/execute/async"),
                            {"script": CALL_SCRIPT, "args": [command, args or {}]})

    def call_text(self, text):
        return self.request("POST", self.s("/execute/async"),
                            {"script": TEXT_CALL_SCRIPT, "args": [text]})

    def post_only(self, command, args=None):
        """Posts a call without waiting for its answer (a close may end the page first); the
        answer, once there, is kept in window.__answers[command]."""
        try:
            self.script("window.__answers = window.__answers || {};"
                        "window.webkit.messageHandlers.zintrel.postMessage("
                        "{command: arguments[0], args: arguments[1]})"
                        ".then(reply => { window.__answers[arguments[0]] = reply; });"
                        "return true;", [command, args or {}])
        except AssertionError:  # the page went away before the driver heard back
            pass

    def navigate(self, url):
        self.request("POST", self.s("/url"), {"url": url})

    def screenshot(self, path):
        Path(path).write_bytes(base64.b64decode(self.request("GET", self.s("/screenshot"))))

    def end(self):
        if self.session:
            try:
                self.request("DELETE", self.s(""), timeout=20)
            except Exception:  # the program may already have ended
                pass
            self.session = None


def wait_for(what, check, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            if check():
                return
        except Exception as error:  # not ready yet
            last = error
        time.sleep(0.25)
    raise AssertionError(f"timed out waiting for {what} (last error: {last})")


def process_table():
    """(pid, parent pid, short name) of every process."""
    table = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:  # ended meanwhile
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        table.append((int(entry.name), ppid, comm))
    return table


def descendants(root):
    """`root` and every process below it."""
    children = {}
    for pid, ppid, _ in process_table():
        children.setdefault(ppid, []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def program_pids(root, name):
    """Processes called `name` below `root`."""
    below = set(descendants(root)[1:])
    return [pid for pid, _, comm in process_table() if pid in below and comm == name[:15]]


def alive(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except OSError:
        return False


class OtherOrigin(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><title>elsewhere</title><p>another origin</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Run:
    """One start of the program on its own simulated PC and data folder."""

    def __init__(self, zintrel, markers, root):
        root = Path(root)
        env = dict(os.environ, ZINTREL_SIM_ROOT=str(root / "sim"))
        env.pop("APPDATA", None)
        # A first, quick run seeds the simulated PC; APPDATA then names its user's roaming
        # folder, as on Windows, so both ways of finding the data folder agree.
        subprocess.run([zintrel, "--check-drift"], env=env, timeout=STEP_TIMEOUT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sim = root / "sim"
        roaming = next((root / "sim").glob("Users/*/AppData/Roaming"))
        env["APPDATA"] = str(roaming)
        self.data = roaming / BUNDLE
        self.data.mkdir(parents=True, exist_ok=True)
        for name, content in markers.items():
            (self.data / name).write_text(content)
        # The driver starts the program through a script that keeps its exit code.
        self.exit_file = root / "exit-code"
        recorder = root / "record-exit"
        recorder.write_text(f'#!/bin/sh\n"{zintrel}" "$@"\necho $? > "{self.exit_file}"\n')
        recorder.chmod(0o755)
        port = free_port()
        # The driver's output holds the program's and its web processes' too.
        self.log = root / "webdriver.log"
        with open(self.log, "wb") as log:
            self.driver_process = subprocess.Popen(
                ["WebKitWebDriver", f"--port={port}"], env=env, stdout=log, stderr=log)
        self.driver = Driver(port)
        self.pid = None
        try:
            wait_for("the WebDriver",
                     lambda: self.driver.request("GET", "/status", timeout=5) is not None)
            self.driver.start(str(recorder))
            pids = []
            wait_for("the program",
                     lambda: pids.extend(program_pids(self.driver_process.pid, "zintrel")) or pids)
            self.pid = pids[0]
            wait_for("the main page", lambda: self.driver.script(
                "return document.readyState === 'complete' && location.href") == APP_PAGE)
        except BaseException:
            self.report_start()
            if self.pid is None:
                self.pid = next(iter(program_pids(self.driver_process.pid, "zintrel")), None)
            self.close()
            raise

    def report_start(self):
        """Prints what a start that did not finish left behind: the processes under the
        driver, where each thread of the program stands, and the driver's output."""
        names = {pid: comm for pid, _, comm in process_table()}
        found = [(pid, names.get(pid)) for pid in descendants(self.driver_process.pid)[1:]]
        print(f"processes under the driver: {found}", file=sys.stderr)
        for pid, comm in found:
            if comm == "zintrel" and shutil.which("gdb"):
                try:
                    stacks = subprocess.run(
                        ["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 30"],
                        capture_output=True, text=True, timeout=STEP_TIMEOUT).stdout
                except subprocess.TimeoutExpired:
                    stacks = "(gdb did not finish)"
                print(f"threads of {pid}:\n{stacks[-20000:]}", file=sys.stderr)
        output = self.log.read_bytes()[-20000:].decode(errors="replace")
        print(f"the driver's output:\n{output}", file=sys.stderr)

    def ended_cleanly(self, what):
        """Waits for the program to end after `what`: with 0, within END_TIMEOUT, and without a
        crash record."""
        wait_for(f"the program to end after {what}", lambda: not alive(self.pid), END_TIMEOUT)
        wait_for("its exit code", lambda: self.exit_file.read_text().strip() != "", END_TIMEOUT)
        code = self.exit_file.read_text().strip()
        expect(code == "0", f"the program ended with {code} after {what}")
        crashes = self.data / "crash-log.jsonl"
        expect(not crashes.exists(),
               f"a crash was recorded after {what}: {crashes.read_text()[:500] if crashes.exists() else ''}")

    def close(self):
        self.driver.end()
        self.driver_process.terminate()
        try:
            self.driver_process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.driver_process.kill()
        if self.pid is not None and alive(self.pid):
            os.kill(self.pid, 9)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def light_theme_value(run):
    """Every AppsUseLightTheme value of the simulated current-user hive, as type:data."""
    found = []

    def walk(key):
        for value in key.get("values", []):
            if value["name"].lower() == "appsuselighttheme":
                found.append(f"{value['type']}:{value['data']}")
        for sub in key.get("subkeys", []):
            walk(sub)

    # One file per top-level key, and one for the root's own values.
    for file in sorted((run.sim / "state" / "registry-hkcu").glob("*.json")):
        walk(json.loads(file.read_text()))
    return found


class XServer:
    """The X server's focus, and pointer input synthesised through its test extension."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x11.XOpenDisplay(None)
        expect(self.display, "cannot open the X display")
        self.x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                            ctypes.POINTER(ctypes.c_int)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def move(self, x, y):
        self.xtest.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtest.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def x_windows(title):
    """Ids of the windows whose name is `title`."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          check=True).stdout
    return [int(m.group(1), 16) for m in re.finditer(r"(0x[0-9a-f]+) \"" + re.escape(title) + r"\"", tree)]


def x_geometry(window):
    """Depth, left, top, width and height of one window."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          check=True).stdout
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return {"depth": field("Depth"), "x": field("Absolute upper-left X"),
            "y": field("Absolute upper-left Y"), "width": field("Width"), "height": field("Height")}


def x_net_wm_state(window):
    return subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], capture_output=True,
                          text=True, check=True).stdout


def overlay_window(run, artefacts):
    """The overlay as the X server sees it: a 32-bit window above the others, out of the task
    bar, that takes no focus, fits itself to its panel, lets clicks through while locked and is
    moved by a drag, which the placement file follows."""
    d = run.driver
    # GTK names a hidden leader window like the main window; the main window is the larger.
    main = x_windows("Zintrel")
    expect(main, "no main window among the X windows")
    frame = max((x_geometry(window) for window in main), key=lambda g: g["width"] * g["height"])
    centre = (frame["x"] + frame["width"] // 2, frame["y"] + frame["height"] // 2)
    # Over the middle of the main window, so that a click let through lands on its page.
    placement = run.data / "hud_placement.json"
    placement.write_text(json.dumps({"x": centre[0] - 199.0, "y": centre[1] - 42.0, "compact": False}))
    server = XServer()
    try:
        focused = server.focus()
        expect(d.call("open_hud_overlay") == {"ok": True, "value": None}, "open_hud_overlay")
        hud = []
        wait_for("the overlay's X window", lambda: hud.extend(x_windows("Zintrel HUD")) or hud)
        geometry = x_geometry(hud[0])
        expect(geometry["depth"] == 32, f"the overlay's depth: {geometry['depth']}")
        state = x_net_wm_state(hud[0])
        expect("_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state,
               f"the overlay's _NET_WM_STATE: {state!r}")
        wait_for("the overlay fitted to its panel",
                 lambda: (x_geometry(hud[0])["width"], x_geometry(hud[0])["height"]) != (398, 84))
        expect(server.focus() == focused, "opening the overlay moved the X input focus")
        expect(d.call("hud_is_open") == {"ok": True, "value": True}, "hud_is_open")
        d.screenshot(Path(artefacts) / "main-window-under-overlay.png")

        geometry = x_geometry(hud[0])
        middle = (geometry["x"] + geometry["width"] // 2, geometry["y"] + geometry["height"] // 2)
        d.script("window.__e2eClicks = []; document.addEventListener('mousedown', "
                 "event => window.__e2eClicks.push([event.screenX, event.screenY])); return true;")
        locked = d.call("set_hud_click_through", {"enabled": True})
        expect(locked == {"ok": True, "value": None}, f"locking answered {locked}")
        server.move(*middle)
        server.button(True)
        server.button(False)
        wait_for("the click on the main page", lambda: d.script("return window.__e2eClicks.length") == 1)

        expect(d.call("set_hud_click_through", {"enabled": False}) == {"ok": True, "value": None},
               "unlocking")
        time.sleep(0.5)
        grip = (geometry["x"] + 20, geometry["y"] + 20)
        server.move(*grip)
        server.button(True)
        time.sleep(1)  # the page asks for the drag on the press
        for step in range(1, 11):
            server.move(grip[0] + 8 * step, grip[1] + 4 * step)
            time.sleep(0.05)
        server.button(False)
        wait_for("the overlay moved", lambda: x_geometry(hud[0])["x"] == geometry["x"] + 80)
        moved = x_geometry(hud[0])
        expect(moved["y"] == geometry["y"] + 40, f"the overlay's place after the drag: {moved}")
        wait_for("the placement to follow", lambda: json.loads(placement.read_text()) ==
                 {"x": float(moved["x"]), "y": float(moved["y"]), "compact": False})
        expect(d.script("return window.__e2eClicks.length") == 1, "the drag reached the main page")

        expect(d.call("close_hud_overlay") == {"ok": True, "value": None}, "close_hud_overlay")
        wait_for("the overlay gone", lambda: not x_windows("Zintrel HUD"))
        expect(d.call("hud_is_open") == {"ok": True, "value": False}, "hud_is_open after closing")
    finally:
        server.close()


def switch_tweak_on_and_off(run, artefacts):
    """The main road in the real window: the dark mode card's switch on, then off again."""
    d = run.driver
    d.script("document.querySelector('.nav-entry[data-page=\"ui\"]').click(); return true;")
    card = ".tweak-card[data-tweak-id=\"dark_mode\"]"
    wait_for("the ui page's cards", lambda: d.script(f"return !!document.querySelector('{card}')"))
    before = light_theme_value(run)

    def applied():
        return d.script(f"return document.querySelector('{card}').dataset.applied")

    d.script(f"document.querySelector('{card} .toggle-switch').click(); return true;")
    wait_for("the card to read applied", lambda: applied() == "true")
    expect(light_theme_value(run) != before, "switching dark mode on left the registry unchanged")
    d.screenshot(Path(artefacts) / "main-window-tweak-applied.png")
    d.script(f"document.querySelector('{card} .toggle-switch').click(); return true;")
    wait_for("the card to read off", lambda: applied() == "false")
    expect(light_theme_value(run) == before, "switching dark mode off did not restore the registry")


def background_on(zintrel, artefacts, root):
    run = Run(zintrel, {"tray-notice-seen": "seen"}, root)
    try:
        d = run.driver
        wait_for("the first render", lambda: d.script("return document.body.childElementCount > 0"))
        d.screenshot(Path(artefacts) / "main-window.png")
        d.script("localStorage.setItem('e2e-probe', 'kept'); return true;")

        tweaks = d.call("list_tweaks")
        expect(tweaks.get("ok") is True and isinstance(tweaks["value"], list) and tweaks["value"],
               f"list_tweaks answered {str(tweaks)[:300]}")
        refused = d.call("plugin:window|maximize")
        expect(refused == {"ok": False, "value": "Command plugin:window|maximize not allowed by ACL"},
               f"maximize answered {refused}")
        expect(d.call("plugin:window|is_maximized") == {"ok": True, "value": False},
               "is_maximized")
        # A call posted as text keeps an integer no JavaScript number holds: the mask reaches the
        # command as sent (and matches no die of the simulated processor).
        exact = d.call_text('{"command":"x3d_align","args":{"pid":1,"mask":18446744073709551615}}')
        expect(exact == '{"ok":false,"value":"that affinity mask does not match any die on this '
               'processor"}', f"a call posted as text answered {exact}")
        switch_tweak_on_and_off(run, artefacts)
        overlay_window(run, artefacts)

        # The window's scheme is a secure context, so the password check can hash in the page,
        # and the page is handed the built-in account service.
        digest = d.request("POST", d.s("/execute/async"), {"script": HASH_SCRIPT, "args": ["password"]})
        expect(digest == "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8", f"the page hashed {digest!r}")
        service = d.script("return document.querySelector('meta[name=zintrel-account-service]').content")
        expect(service == "https://apis.zintrel.test", f"the page's account service: {service!r}")

        # A page of another origin shown in the same window can call nothing.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), OtherOrigin)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            d.navigate(f"http://127.0.0.1:{server.server_address[1]}/")
            elsewhere = d.call("list_tweaks")
            expect(elsewhere == {"ok": False, "value": "Command list_tweaks not allowed by ACL"},
                   f"the other origin's call answered {elsewhere}")
        finally:
            server.shutdown()
        d.navigate(APP_PAGE)

        # Closing hides the window and the program goes on.
        d.post_only("plugin:window|close")
        wait_for("the hidden page", lambda: d.script("return document.visibilityState") == "hidden")
        time.sleep(1)
        expect(alive(run.pid), "the program ended although background mode is on")
        expect(not (run.data / "background-mode-disabled").exists(), "background marker appeared")
    finally:
        run.close()


def first_close_ever(zintrel, root):
    run = Run(zintrel, {}, root)
    try:
        run.driver.post_only("plugin:window|close")
        notice = run.data / "tray-notice-seen"
        wait_for("the notice marker", lambda: notice.read_text() == "seen")
        expect(alive(run.pid), "the program ended although background mode is on")
    finally:
        run.close()


def closing_main_ends(zintrel, root, what, before_close):
    """With background mode off, closing the main window ends the program cleanly, once
    `before_close` has set the scene."""
    run = Run(zintrel, {"background-mode-disabled": "disabled"}, root)
    try:
        before_close(run)
        run.driver.post_only("plugin:window|close")
        run.ended_cleanly(f"closing the main window{what}")
    finally:
        run.close()


def background_off(zintrel, root):
    """Runs on the data folder of background_on: the page's storage is still there."""
    def storage_kept(run):
        kept = run.driver.script("return localStorage.getItem('e2e-probe')")
        expect(kept == "kept", f"local storage after a restart: {kept!r}")

    closing_main_ends(zintrel, root, "", storage_kept)


def background_off_with_overlay(zintrel, root):
    """Closing the main window ends the program though the overlay is still open."""
    def overlay_open(run):
        expect(run.driver.call("open_hud_overlay") == {"ok": True, "value": None},
               "open_hud_overlay")
        wait_for("the overlay's X window", lambda: x_windows("Zintrel HUD"))

    closing_main_ends(zintrel, root, " with the overlay open", overlay_open)


def background_off_during_scan(zintrel, root):
    """Closing the main window ends the program while a duplicate scan still reads its files."""
    def scan_running(run):
        # Equal sizes, so the scan reads every byte of them; sparse, so they take no disk.
        files = Path(root) / "large-files"
        files.mkdir()
        for index in range(100):
            with open(files / f"part-{index:03}.bin", "wb") as part:
                part.truncate(500_000_000)
        run.driver.post_only("scan_duplicates", {"root": str(files)})
        time.sleep(1)
        expect(run.driver.script("return (window.__answers || {}).scan_duplicates === undefined"),
               "the scan ended before the window closed")

    closing_main_ends(zintrel, root, " during a duplicate scan", scan_running)


def main():
    zintrel, artefacts = sys.argv[1], sys.argv[2]
    Path(artefacts).mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zintrel-e2e-") as kept, \
            tempfile.TemporaryDirectory(prefix="zintrel-e2e-") as fresh, \
            tempfile.TemporaryDirectory(prefix="zintrel-e2e-") as overlay, \
            tempfile.TemporaryDirectory(prefix="zintrel-e2e-") as scan:
        background_on(zintrel, artefacts, kept)
        print("background mode on: window hidden, program running")
        first_close_ever(zintrel, fresh)
        print("first close: notice recorded")
        background_off(zintrel, kept)
        print("background mode off: storage kept, program ended")
        background_off_with_overlay(zintrel, overlay)
        print("background mode off, overlay open: program ended")
        background_off_during_scan(zintrel, scan)
        print("background mode off, scan running: program ended")


if __name__ == "__main__":
    main()
