#!/usr/bin/env python3
"""Reads the resources back from a built stakecalc.exe and checks what the
resource script cannot show by itself: that the linked program carries the
manifest and the version it should.

    python3 app/res/check_executable.py EXE [--version X.Y.Z.W] [--print-manifest]
                                            [--command-line]

The manifest must name Windows Vista to 11 as supported, run as the invoker,
and depend on no assembly (no Common Controls 6, so the controls keep their
classic look). The window's must ask for GDI scaling of a DPI-unaware
program; the command line's (--command-line) must ask for UTF-8 as its code
page, so that its arguments arrive as typed. The version resource must carry
the version given. Exits 1 with one line per difference.
"""

import argparse
import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SETTINGS_2017 = "http://schemas.microsoft.com/SMI/2017/WindowsSettings"
SETTINGS_2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings"

problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: got {actual!r}, expected {wanted!r}")


def read_resources(image):
    """{(type, id): (language, bytes)} of a PE file's resource section."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
    table = optional + optional_size
    spans = []
    for n in range(sections):
        size, rva, raw_size, raw = struct.unpack_from("<IIII", image, table + 40 * n + 8)
        spans.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} lies in no section")

    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", image, base + directory)
        for n in range(named + numbered):
            name, target = struct.unpack_from("<II", image, base + directory + 16 + 8 * n)
            yield name, target

    found = {}
    for rtype, types in entries(0):
        for rid, ids in entries(types & 0x7FFFFFFF):
            for language, leaf in entries(ids & 0x7FFFFFFF):
                data_rva, size = struct.unpack_from("<II", image, base + leaf)
                start = offset(data_rva)
                found[(rtype, rid)] = (language, image[start:start + size])
    return found


def check_manifest(text, command_line):
    root = ET.fromstring(text)
    expect("manifest root", root.tag, f"{{{ASM_V1}}}assembly")
    supported = [e.get("Id") for e in root.iter(f"{{{COMPATIBILITY}}}supportedOS")]
    expect("supported Windows versions", sorted(SUPPORTED_OS[i] if i in SUPPORTED_OS else i
                                                for i in supported),
           sorted(SUPPORTED_OS.values()))
    settings = {e.tag: (e.text or "").strip().lower()
                for s in root.iter(f"{{{ASM_V3}}}windowsSettings") for e in s}
    if command_line:
        expect("active code page", settings.get(f"{{{SETTINGS_2019}}}activeCodePage"), "utf-8")
    else:
        expect("GDI scaling", settings.get(f"{{{SETTINGS_2017}}}gdiScaling"), "true")
        # GDI scaling serves programs that are not DPI aware; an aware one
        # would lay its window out anew.
        expect("DPI awareness", settings.get(f"{{{SETTINGS_2005}}}dpiAware", "false"), "false")
        expect("DPI awareness (Windows 10)", settings.get(f"{{{SETTINGS_2016}}}dpiAwareness"),
               None)
    dependencies = [identity.get("name")
                    for dependency in root.iter(f"{{{ASM_V1}}}dependentAssembly")
                    for identity in dependency.iter(f"{{{ASM_V1}}}assemblyIdentity")]
    expect("assemblies depended on (Common Controls 6 would restyle the controls)",
           dependencies, [])
    levels = [e.get("level") for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    expect("execution level", levels, ["asInvoker"])


def read_version(body):
    """(fixed file version fields, {name: string}) of a version resource."""
    def node(pos):
        length, value_length, is_text = struct.unpack_from("<HHH", body, pos)
        end_key = pos + 6
        while body[end_key:end_key + 2] != b"\0\0":
            end_key += 2
        key = body[pos + 6:end_key].decode("utf-16-le")
        value_at = (end_key + 2 + 3) & ~3
        size = 2 * value_length if is_text else value_length
        value = body[value_at:value_at + size]
        children, child = [], (value_at + size + 3) & ~3
        while child < pos + length:
            children.append(node(child))
            child = (children[-1][3] + 3) & ~3
        return key, value, children, pos + length

    key, fixed, children, _ = node(0)
    expect("version root", key, "VS_VERSION_INFO")
    fields = struct.unpack("<13I", fixed)
    strings = {}
    for block in children:
        if block[0] == "StringFileInfo":
            for table in block[2]:
                for name, value, _, _ in table[2]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return fields, strings


def check_version(body, version):
    parts = [int(p) for p in (version.split(".") + ["0"] * 4)[:4]]
    fields, strings = read_version(body)
    numbers = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    expect("fixed file version", fields[2:4], numbers)
    expect("fixed product version", fields[4:6], numbers)
    text = ", ".join(map(str, parts))
    expect("FileVersion", strings.get("FileVersion"), text)
    expect("ProductVersion", strings.get("ProductVersion"), text)
    copyright_line = strings.get("LegalCopyright", "")
    expect("LegalCopyright names the authors of the MIT licence",
           copyright_line.startswith("Copyright (c) ") and
           copyright_line.endswith(" the stakecalc authors"), True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--version", help="the version the resource must carry")
    parser.add_argument("--print-manifest", action="store_true")
    parser.add_argument("--command-line", action="store_true",
                        help="the console program's manifest rather than the window's")
    args = parser.parse_args()
    with open(args.exe, "rb") as f:
        resources = read_resources(f.read())
    manifest = resources.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append("no manifest (RT_MANIFEST 1)")
    else:
        if args.print_manifest:
            print(manifest[1].decode("utf-8"))
        check_manifest(manifest[1], args.command_line)
    if args.version:
        version = resources.get((RT_VERSION, 1))
        if version is None:
            problems.append("no version resource")
        else:
            check_version(version[1], args.version)
    for p in problems:
        print(p)
    print(f"{args.exe}: OK" if not problems else f"{args.exe}: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
