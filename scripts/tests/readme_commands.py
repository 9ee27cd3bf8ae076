"""Runs the command blocks of README.md as a reader would, and checks the output the README shows for them.

Every block fenced as ```sh is run, in order, by one bash (so what a block exports holds for the next ones), from a
copy of the source tree's top level whose "build" is the build folder under test, with a home and a registry of
its own, made afresh in WORK_DIR at each run. A ```text block right after a ```sh block is what that block prints
(standard output and error): it must match, times (hh:mm:ss) and trailing blank space aside.
    readme_commands.py README SOURCE_DIR BUILD_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

MARK = "@@ readme block {} @@"


def blocks(text):
    """The [commands, expected output or None] pairs of the README, in order."""
    found, end = [], -1
    for fence in re.finditer(r"^```(\w*)\n(.*?)^```\n", text, re.S | re.M):
        kind, body = fence.groups()
        if kind == "sh":
            found.append([body, None])
        elif kind == "text" and found and found[-1][1] is None and not text[end:fence.start()].strip():
            found[-1][1] = body
        end = fence.end()
    return found


def masked(text):
    lines = [re.sub(r"\b\d\d:\d\d:\d\d\b", "hh:mm:ss", line).rstrip() for line in text.strip("\n").split("\n")]
    return "\n".join(lines)


def main(readme, source, build, work):
    shutil.rmtree(work, ignore_errors=True)
    home, registry, work = (os.path.join(work, part) for part in ("home", "registry", "tree"))
    for folder in (home, registry, work):
        os.makedirs(folder)
    for entry in os.listdir(source):
        if entry not in ("build", ".git"):
            os.symlink(os.path.join(source, entry), os.path.join(work, entry))
    os.symlink(build, os.path.join(work, "build"))

    with open(readme, encoding="utf-8") as f:
        found = blocks(f.read())
    if not found:
        print("no ```sh block in " + readme)
        return 1
    script = "set -eo pipefail\n"
    for k, (commands, _) in enumerate(found):
        script += "printf '\\n%s\\n' '" + MARK.format(k) + "'\n" + commands
    env = dict(os.environ, HOME=home, VX_REGISTRY_DIR=registry, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"))
    preload = env.get("VX_ODBC_PRELOAD")
    if preload:  # a sanitized driver needs its runtime loaded first in isql and Python
        env["LD_PRELOAD"] = preload
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    run = subprocess.run(["bash", "-c", script], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True)
    parts = re.split(r"\n@@ readme block (\d+) @@\n", run.stdout)
    outputs = dict(zip((int(n) for n in parts[1::2]), parts[2::2]))
    failed = False
    if run.returncode != 0:
        last = max(outputs) if outputs else 0
        print("block {} failed (exit {}):\n{}\noutput:\n{}".format(last, run.returncode, found[last][0],
                                                                outputs.get(last, run.stdout)))
        failed = True
    for k, (commands, expected) in enumerate(found):
        if expected is None or k not in outputs:
            continue
        if masked(outputs[k]) != masked(expected):
            print("block {} printed something else:\n{}\nexpected:\n{}\nprinted:\n{}".format(
                k, commands, expected, outputs[k]))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
