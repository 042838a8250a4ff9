#!/usr/bin/env python3
"""Writes src/app/short_modes.ld: the functions the program's two short modes run, laid out side
by side at the front of its code.

A short mode (the drift check, an elevated instance) runs for a few milliseconds, and on a
machine where a page fault is dear most of that time is faults: the kernel maps code 64 KB at a
time around each fault, and the functions a short mode runs were spread over the whole program.
Gathered in one place they fault in a few such stretches.

Run by hand from the repository after larger changes to what the short modes run, with a Linux
build of the program configured without the order (valgrind names no function outside the plain
code section); an optimised one lists the clones the optimiser makes:
    cmake -S . -B build/unordered -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DZINTREL_SHORT_MODES_ORDER=OFF
    cmake --build build/unordered --target zintrel
    tools/code_order/order_short_modes.py build/unordered/bin/zintrel
It runs both modes under callgrind (valgrind) on a fresh simulated PC and lists every function of
the program they entered. A function the list misses, or one renamed since, only lands in the
ordinary order; a name the list holds that the program lacks matches nothing.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "src" / "app" / "short_modes.ld"
sys.path.insert(0, str(ROOT / "benchmarks"))
# The runs the start-up benchmark measures, in its environment.
from window_host_startup import SHORT_MODES, zintrel_env  # noqa: E402


def entered_functions(program, profile):
    """Names (as the symbol table spells them) of the functions of `program` the profile holds."""
    objects, functions, names, current = {}, {}, set(), None
    for line in Path(profile).read_text().splitlines():
        if m := re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line):
            if m.group(3):
                objects[m.group(2)] = m.group(3)
            if m.group(1) == "ob":
                current = objects.get(m.group(2))
        elif m := re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line):
            if m.group(3):
                functions[m.group(2)] = m.group(3)
            if m.group(1) == "fn" and current == program:
                # callgrind marks a function's recursion depth with a quote
                names.add(functions[m.group(2)].split("'")[0])
    return names


def symbols_by_address(program):
    by_address, address_of = {}, {}
    listing = subprocess.run(["nm", "--defined-only", program], check=True, capture_output=True,
                             text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwWi":
            address = int(parts[0], 16)
            by_address.setdefault(address, set()).add(parts[2])
            address_of.setdefault(parts[2], address)
    return by_address, address_of


# The start files' code, which every start runs and which keeps its few functions in one plain
# section per file: the program's entry, and the frame and clone registration before `main`.
START_FILE_SECTIONS = ["*crt1.o(.text)", "*crtbeginS.o(.text)"]


def input_sections(names, program):
    """The compiler names a function's own section after one of the symbols at its address (a
    constructor's section after its base-object name, for instance), so every alias is listed."""
    by_address, address_of = symbols_by_address(program)
    sections = set(START_FILE_SECTIONS)
    for name in names:
        if name not in address_of:
            continue
        for alias in by_address[address_of[name]]:
            if not re.fullmatch(r"[A-Za-z_.$][A-Za-z0-9_.$]*", alias):
                continue
            prefix = ".text.startup." if alias.startswith("_GLOBAL__sub_I_") or alias == "main" \
                else ".text."
            sections.add(prefix + alias)
    return sorted(sections)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = str(Path(sys.argv[1]).resolve())
    headers = subprocess.run(["readelf", "-SW", program], check=True, capture_output=True,
                             text=True).stdout
    if ".text.short_modes" in headers:
        sys.exit(f"{program} is built with the order in place; build it with "
                 "-DZINTREL_SHORT_MODES_ORDER=OFF")
    with tempfile.TemporaryDirectory(prefix="zintrel-order-") as folder:
        env = zintrel_env(folder)
        subprocess.run([program, "--check-drift"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # seeds the PC
        names = set()
        for number, (_, mode) in enumerate(SHORT_MODES):
            profile = Path(folder) / f"callgrind.{number}"
            subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                            f"--callgrind-out-file={profile}", program, *mode], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            names |= entered_functions(program, profile)
    sections = input_sections(names, program)
    if not sections:
        sys.exit("no function of the program was seen running; is valgrind installed?")
    lines = ["/* Written by tools/code_order/order_short_modes.py: the functions the short modes",
             "   run, first in the program's code. Regenerate rather than edit. */",
             "SECTIONS", "{", "  .text.short_modes :", "  {"]
    lines += [f"    {s}" if s.startswith("*") else f"    *({s})" for s in sections]
    lines += ["  }", "}", "INSERT BEFORE .text;", ""]
    OUTPUT.write_text("\n".join(lines))
    print(f"{OUTPUT.relative_to(ROOT)}: {len(sections)} sections of {len(names)} functions")


if __name__ == "__main__":
    main()
