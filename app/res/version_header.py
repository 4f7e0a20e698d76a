"""Writes stakecalc/version.h as the build does, for checks that compile the
resource script outside the build: the template cmake/stakecalc_version.h.in
filled with the version of the top CMakeLists.txt's project() and the
copyright line of LICENSE."""

import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        match = re.search(r"project\(\s*stakecalc\s+VERSION\s+([0-9.]+)", f.read())
    return match.group(1)


def write_version_header(include_dir):
    """Writes include_dir/stakecalc/version.h; returns the version."""
    version = project_version()
    parts = (version.split(".") + ["0"] * 4)[:4]
    with open(os.path.join(ROOT, "LICENSE")) as f:
        copyright_line = next(line.strip() for line in f if line.startswith("Copyright "))
    with open(os.path.join(ROOT, "cmake", "stakecalc_version.h.in")) as f:
        text = f.read()
    values = {"PROJECT_VERSION": version, "stakecalc_version_fields": ", ".join(parts),
              "stakecalc_copyright": copyright_line}
    text = re.sub(r"@(\w+)@", lambda m: values[m.group(1)], text)
    os.makedirs(os.path.join(include_dir, "stakecalc"), exist_ok=True)
    with open(os.path.join(include_dir, "stakecalc", "version.h"), "w") as f:
        f.write(text)
    return version
