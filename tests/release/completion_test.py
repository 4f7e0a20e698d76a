#!/usr/bin/env python3
"""The bash completion of stakecalc-cli as a person meets it: an interactive
bash in a pseudo-terminal, with bash's own COMP_WORDBREAKS (which splits words
at '='), the completion file loaded and keys typed, TAB among them.

    python3 tests/release/completion_test.py COMPLETION_FILE

stakecalc-cli is a shell function there that prints its arguments, one in
brackets each, so that Enter shows the line the completion left. Exits 1 with
one line per difference.
"""

import os
import pty
import re
import select
import sys
import tempfile
import time

# What is typed after "stakecalc-cli ", and what must then be shown.
CASES = [
    ("--format=c\t\n", ["[--format=csv]"]),
    ("--format c\t\n", ["[--format][csv]"]),
    ("--form=j\t\n", ["[--form=json]"]),
    ("--f\tj\t\n", ["[--format=json]"]),
    ("--format=csv b\t\n", ["[--format=csv][bet]"]),
    ("--format json p\t\n", ["[--format][json][profit]"]),
    ("-- r\t\n", ["[--][return]"]),
    ("--ba\t\n", ["[--batch]"]),
    ("--batch shee\t\n", ["[--batch][sheets.txt]"]),
    ("--batch --format=t\t- shee\t\n", ["[--batch][--format=text][-][sheets.txt]"]),
    ("--format=\t\t\n", ["csv", "json", "text", "[--format=]"]),
    ("-\t\t\n", ["--batch", "--format=", "--help", "--version", "[--]"]),
    ("\t\t\n", ["bet", "profit", "return", "[]"]),
]

DONE = "::done::"
ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[=>]|\x07|\r")


def main():
    completion = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp()
    open(os.path.join(folder, "sheets.txt"), "w").close()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "TERM": "dumb",
           "INPUTRC": "/dev/null", "PS1": "$ ", "LC_ALL": "C"}
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)

    output = []

    def read_until(marker, timeout=10.0):
        end = time.time() + timeout
        text = ""
        while time.time() < end:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(fd, 4096).decode("utf-8", "replace")
                except OSError:
                    break
                text += chunk
                if marker in ESCAPES.sub("", text):
                    break
        output.append(text)
        return ESCAPES.sub("", text)

    def send(keys):
        for key in keys:  # one at a time, as typed
            os.write(fd, key.encode())
            time.sleep(0.02 if key != "\t" else 0.3)

    send("bind 'set enable-bracketed-paste off'; bind 'set show-all-if-ambiguous on'; "
         "bind 'set completion-query-items 0'; bind 'set page-completions off'; "
         f"source '{completion}'; stakecalc-cli() {{ printf '[%s]' \"$@\"; echo; }}; "
         f"echo {DONE}\n")
    read_until("\n" + DONE + "\n")
    problems = []
    for typed, wanted in CASES:
        send("stakecalc-cli " + typed)
        send(f"echo {DONE}\n")
        shown = read_until("\n" + DONE + "\n")
        for part in wanted:
            if part not in shown:
                problems.append(f"after typing {typed!r}: {part!r} not shown in {shown!r}")
    os.write(fd, b"exit\n")
    os.waitpid(pid, 0)
    for problem in problems:
        print(problem)
    print("completion: OK" if not problems else f"completion: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
