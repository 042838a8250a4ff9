#!/usr/bin/env python3
"""Recovery of a game session's preset by the real program, run under a virtual display.

A first run starts a session for a listed game and is then killed (SIGKILL) while the preset is
applied under its owner token. A second run started meanwhile leaves the preset alone: its owner
still lives. The next run, with game sessions switched off, takes the preset over about 3 s after
its start, restores it through the elevated instance and drops the owner record.

Usage: game_session_recovery_test.py <zintrel>
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BUNDLE = "com.oskel.zintrel-app"
WAIT = 60  # seconds for any one wait; a busy CI machine starts GTK slowly
FOO = {"id": 6100, "name": "Foo.exe", "working_set_bytes": 1 << 30,
       "image_path": "C:\\Games\\Foo.exe", "start_time": 1_700_000_000}


def read_json(path, default):
    try:
        return json.loads(Path(path).read_text())
    except (OSError, ValueError):
        return default


def write_json(path, value):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_suffix(".tmp")
    temporary.write_text(json.dumps(value))
    temporary.replace(path)


def read_hive(folder):
    """A simulated registry hive as one tree, from its folder: the root's values and one file per
    top-level key."""
    hive = {"values": [], "subkeys": []}
    for file in sorted(Path(folder).glob("*.json")):
        piece = read_json(file, {})
        if file.name == "%root.json":
            hive["values"] = piece.get("values", [])
        elif "name" in piece:
            hive["subkeys"].append(piece)
    return hive


def hive_value(hive, key_path, name):
    """The value `name` of a key of a simulated registry hive, or None."""
    key = hive
    for part in key_path.split("\\"):
        key = next((k for k in key.get("subkeys", []) if k["name"].lower() == part.lower()), None)
        if key is None:
            return None
    return next((v for v in key.get("values", []) if v["name"].lower() == name.lower()), None)


class Pc:
    def __init__(self, zintrel, root):
        self.zintrel = zintrel
        self.sim = Path(root) / "sim"
        self.env = dict(os.environ, ZINTREL_SIM_ROOT=str(self.sim))
        self.env.pop("APPDATA", None)
        # A quick run seeds the simulated PC; APPDATA then names its user's roaming folder.
        subprocess.run([zintrel, "--check-drift"], env=self.env, timeout=WAIT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        roaming = next(self.sim.glob("Users/*/AppData/Roaming"))
        self.env["APPDATA"] = str(roaming)
        self.data = roaming / BUNDLE
        (self.sim / "Games").mkdir(parents=True, exist_ok=True)
        (self.sim / "Games" / "Foo.exe").write_text("MZ")

    def set_games(self, enabled):
        write_json(self.data / "game_sessions.json",
                   {"enabled": enabled, "games": [{"path": "C:\\Games\\Foo.exe", "name": "Foo"}]})

    def set_processes(self, processes):
        write_json(self.sim / "state" / "system-info.json", {
            "processors": {"brand": "x", "logical": 4, "physical_cores": 2, "load_percent": 10},
            "memory": {"total_bytes": 16 << 30, "available_bytes": 8 << 30},
            "uptime_ms": 1000, "processes": processes, "trim_growth_bytes": 0,
            "purge": {"status": None, "freed_bytes": 0}})

    def start(self):
        return subprocess.Popen([self.zintrel], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)

    def owner(self):
        store = read_json(self.data / "rollback_store.json", {})
        return store.get("owners", {}).get("turbo_gaming")

    def preset_values(self):
        hkcu = read_hive(self.sim / "state" / "registry-hkcu")
        hklm = read_hive(self.sim / "state" / "registry-hklm")
        return (hive_value(hkcu, "System\\GameConfigStore", "GameDVR_Enabled"),
                hive_value(hklm, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                           "Win32PrioritySeparation"),
                hive_value(hklm, "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes",
                           "ActivePowerScheme"))

    def restore_points(self):
        log = self.data / "audit-log.jsonl"
        lines = log.read_text().splitlines() if log.exists() else []
        return sum(1 for line in lines if json.loads(line).get("action") == "restore-point")


def wait_for(what, check, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def stop(process, sig=signal.SIGTERM):
    if process.poll() is None:
        process.send_signal(sig)
    process.wait(timeout=WAIT)


def main():
    zintrel = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="zintrel-e2e-") as root:
        pc = Pc(zintrel, root)
        pc.set_games(True)
        pc.set_processes([FOO])
        before = pc.preset_values()

        first = pc.start()
        token = wait_for("the first run's session", pc.owner)
        assert token.startswith(f"gs-{first.pid}-"), token
        # The owner is recorded before the preset's values are written.
        wait_for("the preset's values", lambda: pc.preset_values() != before)
        print(f"session started: {token}")

        # A second run, while the owner lives, takes nothing over and starts no session.
        second = pc.start()
        time.sleep(8)
        assert pc.owner() == token, pc.owner()
        assert pc.restore_points() == 1, pc.restore_points()
        stop(second)
        print("a second run left the live owner's preset alone")

        stop(first, signal.SIGKILL)
        pc.set_games(False)
        started = time.monotonic()
        third = pc.start()
        wait_for("the takeover's restore", lambda: pc.owner() is None)
        print(f"preset taken over and restored {time.monotonic() - started:.1f} s after start")
        assert pc.preset_values() == before, (pc.preset_values(), before)
        store = read_json(pc.data / "rollback_store.json", {})
        assert "turbo_gaming" not in store.get("snapshots", {}), store
        stop(third)


if __name__ == "__main__":
    main()
