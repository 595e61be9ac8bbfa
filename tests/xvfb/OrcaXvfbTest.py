# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's Orca screen reader against the real program, as a blind user meets it: what Orca
spoke is read from its debug log. At start no grid row is read; the minimum age field is announced
with its label; the card, opened on a row, with that player's name; About to the game's name.
Orca speaks through speech-dispatcher's generic module into a file, with libao's null driver for
sound, in a home of its own.
Usage: OrcaXvfbTest.py PATH-TO-Mercat MARKET-LIST (under OnXvfb.sh and AtSpiSession.sh)"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from AtSpiProgram import Program, descendants, find  # noqa: E402

ORCA = "/usr/bin/orca"
# Orca writes its debug log through a file buffer, which it empties only as it logs on: opened a
# line at a time, what it spoke is in the log when it has spoken it, not when it speaks again.
LINE_BUFFERED_LOG = """
import builtins, runpy, sys
sys.argv = sys.argv[1:]
log, plain_open = sys.argv[sys.argv.index("--debug-file") + 1], builtins.open
def line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if file == log and "w" in mode:
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_buffered_open
runpy.run_path(sys.argv[0], run_name="__main__")
"""

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def orca_home(home):
    """A home whose speech goes to a file and whose sound goes nowhere."""
    config = os.path.join(home, ".config")
    spoken = os.path.join(home, "spoken.txt")
    write(os.path.join(home, ".libao"), "default_driver=null\n")
    write(os.path.join(config, "speech-dispatcher", "speechd.conf"),
          'AudioOutputMethod "libao"\n'
          'AddModule "generic" "sd_generic" "generic.conf"\n'
          'DefaultModule generic\n'
          'LanguageDefaultModule "ru" "generic"\n'
          'Include "/etc/speech-dispatcher/clients/*.conf"\n')
    write(os.path.join(config, "speech-dispatcher", "modules", "generic.conf"),
          f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {spoken}"\n'
          'GenericLanguage "ru" "ru" "utf-8"\n'
          'AddVoice "ru" "MALE1" "ru"\n')
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"))
    return environment


def alone():
    """A process namespace of its own where the machine allows one: Orca gives way to any other
    Orca of its user, such as one of another test run on the machine, and there it sees none."""
    command = ["unshare", "--user", "--map-current-user", "--pid", "--fork", "--mount-proc",
               "--kill-child"]
    try:
        subprocess.run(command + ["true"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return []
    return command


class Orca:
    def __init__(self, home):
        self.log = os.path.join(home, "orca-debug.txt")
        self.read_to = 0
        # Debian's Python, whose pyatspi Orca runs on.
        self.namespace = alone()
        self.process = subprocess.Popen(
            self.namespace + ["/usr/bin/python3", "-c", LINE_BUFFERED_LOG, ORCA, "--debug-file",
                              self.log],
            env=orca_home(home),
            stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)

    def ready(self):
        """Whether Orca has started listening on the accessibility bus."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as file:
                return "ATSPI registry initialized" in file.read()
        except FileNotFoundError:
            return False

    def spoken(self):
        """What Orca spoke since the last call."""
        # Read as bytes: the log holds messages of other libraries in other encodings, over
        # which a text file's position would not come back to where it was.
        try:
            with open(self.log, "rb") as file:
                file.seek(self.read_to)
                data = file.read()
        except FileNotFoundError:
            return []
        # Up to the last whole line, so that no line is read in two halves.
        data = data[:data.rfind(b"\n") + 1]
        self.read_to += len(data)
        text = data.decode("utf-8", errors="replace")
        return re.findall(r"SPEECH OUTPUT: '(.*)'(?:\{.*\})?$", text, re.MULTILINE)

    def end(self):
        if self.process.poll() is None:
            # unshare holds a SIGTERM back from Orca, and ended it ends Orca (--kill-child).
            if self.namespace:
                self.process.kill()
            else:
                self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def main():
    if not os.path.exists(ORCA) or not shutil.which("speech-dispatcher"):
        print("SKIP: orca or speech-dispatcher not found")
        sys.exit(77)
    executable, market = sys.argv[1:3]
    home = tempfile.mkdtemp()
    log = tempfile.TemporaryFile()
    orca = Orca(home)
    program = None
    try:
        program = start(orca, executable, market, log)
        run(orca, program)
    finally:
        if program:
            program.end()
        orca.end()
        if failures:
            log.seek(0)
            sys.stdout.write(log.read().decode(errors="replace"))
        shutil.rmtree(home, ignore_errors=True)
    sys.exit(1 if failures else 0)


def start(orca, executable, market, log):
    deadline = time.monotonic() + 60
    while not orca.ready():
        if orca.process.poll() is not None or time.monotonic() > deadline:
            raise SystemExit("FAIL: Orca did not start")
        time.sleep(0.2)
    orca.spoken()
    return Program([executable, market], log)


def hear(orca, program, until=None, seconds=10):
    """What Orca speaks in the next seconds, or until it has said the words looked for."""
    said = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        program.pump(0.25)
        said += orca.spoken()
        if until and until in " ".join(said):
            break
    print("Orca:", said)
    return " ".join(said)


def run(orca, program):
    window = program.window("Меркат")
    program.wait_for(lambda: next((o for o in descendants(window) if o.getRoleName() == "table"
                                   and o.queryTable().nRows > 1), None), 30, "the list")
    # The start is heard whole: the window's title, and no row of the grid, which has no focus.
    said = hear(orca, program, seconds=5)
    check("Меркат" in said, f"the window's title was not read at start: {said!r}")
    check("Рууд Кляйнберг" not in said and "ЦФ" not in said,
          f"a grid row was read at start: {said!r}")

    program.click(find(window, "spin button", "Возраст, минимум"))
    said = hear(orca, program, "Возраст")
    check("Возраст" in said, f"the minimum age field was announced as {said!r}")

    # A search from the field: the field keeps the focus, and no row is read.
    program.key("F7")
    said = hear(orca, program, seconds=3)
    check("Рууд Кляйнберг" not in said, f"a grid row was read after F7: {said!r}")

    grid = find(window, "table", "Игроки")
    program.click(grid.queryTable().getAccessibleAt(0, 2))
    hear(orca, program, "Рууд Кляйнберг")
    program.key("Return")
    program.window("Информация")
    said = hear(orca, program, "OK")
    check("Рууд Кляйнберг" in said and "Германия" in said, f"the card was read as {said!r}")
    program.key("Return")
    hear(orca, program, "Меркат")

    program.key("F1")
    program.window("О программе")
    said = hear(orca, program, "Торнео")
    check("Торнео" in said, f"About was read as {said!r}")
    program.key("Return")
    hear(orca, program, "Меркат")

if __name__ == "__main__":
    main()
