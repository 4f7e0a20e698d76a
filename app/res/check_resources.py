#!/usr/bin/env python3
"""Compiles app/stakecalc.rc and checks the compiled resources field by field.

    python3 app/res/check_resources.py [--windres PROGRAM] [--rc SCRIPT]

Run from anywhere; paths are found from this file's place. Reads the binary
.res (not windres's own decompilation), so a fault of the script and a fault
of the compiler's defaults both show. Also checks that make_icons.py still
produces the committed .ico files. Exits 1 with one line per difference.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile


HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

WS_CHILD, WS_VISIBLE, WS_POPUP = 0x40000000, 0x10000000, 0x80000000
WS_CAPTION, WS_SYSMENU, WS_BORDER = 0x00C00000, 0x00080000, 0x00800000
WS_GROUP, WS_TABSTOP = 0x00020000, 0x00010000
DS_MODALFRAME, DS_SETFONT = 0x80, 0x40
WS_EX_APPWINDOW, WS_EX_TRANSPARENT = 0x00040000, 0x20
ES_RIGHT, ES_AUTOHSCROLL, ES_READONLY, ES_NUMBER = 0x2, 0x80, 0x800, 0x2000
SS_LEFT, SS_ICON, SS_NOPREFIX, SS_CENTERIMAGE = 0x0, 0x3, 0x80, 0x200
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_GROUPBOX, BS_AUTORADIOBUTTON = 0x0, 0x1, 0x7, 0x9
BS_FLAT = 0x8000

RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 6, 14, 16, 24
LANG_EN_US, LANG_EN_AUS = 0x0409, 0x0C09
CLASS_ORDINALS = {0x80: "BUTTON", 0x81: "EDIT", 0x82: "STATIC"}

HEADER = "  TAB    Expected Div.        Outlay                Return                 Profit"
TAB_BOX = WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT
DIV_BOX = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT
FIGURE = ES_NUMBER | ES_READONLY | ES_AUTOHSCROLL | ES_RIGHT
FRAME = BS_GROUPBOX | BS_FLAT
T = WS_EX_TRANSPARENT

# The calculator window's controls in template order, as the window's
# description gives them: id name, id, class, text, styles beyond WS_CHILD |
# WS_VISIBLE, extended styles, x, y, w, h. Written out here on purpose, numbers
# included: it is the independent copy that pins the template and the id
# header (read below) to the description.
CALCULATOR_CONTROLS = [
    ("IDC_PANEL_TAB", 1036, "STATIC", "", SS_LEFT, 0, 7, 23, 23, 76),
    (None, -1, "BUTTON", "", FRAME, T, 7, 19, 23, 81),
    ("IDC_PANEL_DIV", 1037, "STATIC", "", SS_LEFT, 0, 30, 23, 50, 76),
    ("IDC_TAB1", 1017, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_RIGHT, 0, 11, 25, 16, 14),
    ("IDC_DIV1", 1018, "EDIT", "", DIV_BOX, 0, 33, 25, 43, 14),
    ("IDC_TAB2", 1023, "EDIT", "", TAB_BOX, 0, 11, 39, 16, 14),
    ("IDC_DIV2", 1019, "EDIT", "", DIV_BOX, 0, 33, 39, 43, 14),
    ("IDC_TAB3", 1024, "EDIT", "", TAB_BOX, 0, 11, 53, 16, 14),
    ("IDC_DIV3", 1020, "EDIT", "", DIV_BOX, 0, 33, 53, 43, 14),
    ("IDC_TAB4", 1025, "EDIT", "", TAB_BOX, 0, 11, 67, 16, 14),
    ("IDC_DIV4", 1021, "EDIT", "", DIV_BOX, 0, 33, 67, 43, 14),
    ("IDC_TAB5", 1026, "EDIT", "", TAB_BOX, 0, 11, 81, 16, 14),
    ("IDC_DIV5", 1022, "EDIT", "", DIV_BOX, 0, 33, 81, 43, 14),
    ("IDC_MODE_BET", 1027, "BUTTON", "Bet", WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 17, 126, 27, 10),
    ("IDC_MODE_RETURN", 1028, "BUTTON", "Return", WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 50, 126, 37, 10),
    ("IDC_MODE_PROFIT", 1029, "BUTTON", "Profit", WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 93, 126, 32, 10),
    ("IDC_AMOUNT", 1030, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 51, 138, 40, 12),
    ("IDC_CALCULATE", 1001, "BUTTON", "&Calculate", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 171, 113, 50, 14),
    ("IDC_RESET", 1002, "BUTTON", "&Reset", WS_TABSTOP | BS_PUSHBUTTON, 0, 171, 128, 50, 14),
    ("IDCANCEL", 2, "BUTTON", "Close", WS_TABSTOP | BS_PUSHBUTTON, 0, 171, 143, 50, 14),
    ("IDC_OUTLAY1", 1000, "EDIT", "", FIGURE, T, 80, 27, 41, 12),
    ("IDC_OUTLAY2", 1003, "EDIT", "", FIGURE, T, 80, 41, 41, 12),
    ("IDC_OUTLAY3", 1004, "EDIT", "", FIGURE, T, 80, 55, 41, 12),
    ("IDC_OUTLAY4", 1005, "EDIT", "", FIGURE, T, 80, 69, 41, 12),
    ("IDC_OUTLAY5", 1006, "EDIT", "", FIGURE, T, 80, 83, 41, 12),
    ("IDC_RETURN1", 1007, "EDIT", "", FIGURE, T, 123, 27, 47, 12),
    ("IDC_RETURN2", 1008, "EDIT", "", FIGURE, T, 123, 41, 47, 12),
    ("IDC_RETURN3", 1009, "EDIT", "", FIGURE, T, 123, 55, 47, 12),
    ("IDC_RETURN4", 1010, "EDIT", "", FIGURE, T, 123, 69, 47, 12),
    ("IDC_RETURN5", 1011, "EDIT", "", FIGURE, T, 123, 83, 47, 12),
    ("IDC_PROFIT1", 1012, "EDIT", "", FIGURE, T, 173, 27, 48, 12),
    ("IDC_PROFIT2", 1013, "EDIT", "", FIGURE, T, 173, 41, 48, 12),
    ("IDC_PROFIT3", 1014, "EDIT", "", FIGURE, T, 173, 55, 48, 12),
    ("IDC_PROFIT4", 1015, "EDIT", "", FIGURE, T, 173, 69, 48, 12),
    ("IDC_PROFIT5", 1016, "EDIT", "", FIGURE, T, 173, 83, 48, 12),
    (None, -1, "STATIC", "Amount $", WS_GROUP | SS_LEFT, 0, 17, 140, 31, 8),
    (None, -1, "BUTTON", "Options", BS_GROUPBOX, 0, 7, 116, 122, 41),
    ("IDC_TOTAL_OUTLAY", 1031, "EDIT", "", ES_NUMBER | ES_READONLY | ES_RIGHT, T, 71, 101, 48, 12),
    ("IDC_TOTAL_LABEL", 1033, "STATIC", " Total Outlay", WS_GROUP | SS_LEFT | SS_CENTERIMAGE, 0, 7, 99, 114, 15),
    ("IDC_HEADER", 1034, "STATIC", HEADER, WS_GROUP | SS_LEFT | SS_CENTERIMAGE, 0, 7, 10, 214, 13),
    ("IDC_PANEL_OUTLAY", 1038, "STATIC", "", SS_LEFT, 0, 80, 23, 42, 76),
    ("IDC_PANEL_RETURN", 1039, "STATIC", "", SS_LEFT, 0, 121, 23, 52, 76),
    ("IDC_PANEL_PROFIT", 1041, "STATIC", "", SS_LEFT, 0, 173, 23, 48, 76),
    (None, -1, "BUTTON", "", FRAME, T, 30, 19, 49, 81),
]

# The credit's wording is ours; only its shape (two lines) is fixed.
CREDIT = object()
ABOUT_CONTROLS = [
    (-1, "STATIC", 128, SS_ICON, 0, 11, 17, 20, 20),
    (-1, "STATIC", "Corvane Version 1.0", WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 40, 10, 119, 8),
    (-1, "STATIC", CREDIT, WS_GROUP | SS_LEFT, 0, 40, 25, 130, 23),
    (1, "BUTTON", "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 14),
]

VERSION_STRINGS_FIXED = {
    "CompanyName": "",
    "LegalTrademarks": "",
    "FileVersion": "1, 0, 0, 1",
    "ProductVersion": "1, 0, 0, 1",
    "InternalName": "stakecalc",
    "OriginalFilename": "stakecalc.exe",
}
VERSION_STRINGS_OURS = ("FileDescription", "ProductName", "LegalCopyright")

problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: got {actual!r}, expected {wanted!r}")


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def align(self, n=4, base=0):
        self.pos += (-(self.pos - base)) % n

    def text(self):
        end = self.pos
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.pos:end].decode("utf-16-le")
        self.pos = end + 2
        return value

    def name_or_ordinal(self):
        if self.take("H") == 0xFFFF:
            return self.take("H")
        self.pos -= 2
        return self.text()

    def optional_name(self):
        first = self.take("H")
        if first == 0:
            return None
        self.pos -= 2
        return self.name_or_ordinal()


def read_res(data):
    """{(type, name): (language, bytes)} of a .res file."""
    resources, r = {}, Reader(data)
    while r.pos < len(data):
        start = r.pos
        size, header_size = r.take("II")
        rtype, name = r.name_or_ordinal(), r.name_or_ordinal()
        r.align()
        r.take("IH")
        language = r.take("H")
        body = data[start + header_size:start + header_size + size]
        if size:
            resources[(rtype, name)] = (language, body)
        r.pos = start + header_size + size
        r.align()
    return resources


def class_name(value):
    return CLASS_ORDINALS.get(value, value.upper() if isinstance(value, str) else value)


def read_dialog(body):
    r = Reader(body)
    extended = r.take("HH") == (1, 0xFFFF)
    if extended:
        r.take("I")  # help id
        exstyle, style = r.take("II")
    else:
        r.pos = 0
        style, exstyle = r.take("II")
    count, x, y, w, h = r.take("Hhhhh")
    menu, wclass, title = r.name_or_ordinal(), r.name_or_ordinal(), r.text()
    font = None
    if style & DS_SETFONT:
        if extended:
            points, weight, italic, charset = r.take("HHBB")
            font = (points, r.text(), weight, italic, charset)
        else:
            font = (r.take("H"), r.text())
    controls = []
    for _ in range(count):
        r.align()
        if extended:
            _, c_exstyle, c_style = r.take("III")
            cx, cy, cw, ch = r.take("hhhh")
            cid = r.take("i")
        else:
            c_style, c_exstyle = r.take("II")
            cx, cy, cw, ch = r.take("hhhh")
            cid = r.take("h")
        cclass = class_name(r.name_or_ordinal())
        ctext = r.name_or_ordinal()
        extra = r.take("H")
        r.pos += extra
        controls.append((cid, cclass, ctext, c_style, c_exstyle, cx, cy, cw, ch))
    return dict(extended=extended, style=style, exstyle=exstyle, rect=(x, y, w, h),
                menu=menu, wclass=wclass, title=title, font=font, controls=controls)


def check_controls(dialog, got, wanted):
    expect(f"{dialog}: number of controls", len(got), len(wanted))
    for n, (g, w) in enumerate(zip(got, wanted), 1):
        cid, cclass, text, flags, exstyle, *rect = w
        where = f"{dialog} control {n} (id {cid})"
        expect(f"{where} id", g[0], cid)
        expect(f"{where} class", g[1], cclass)
        if text is CREDIT:
            lines = g[2].split("\n") if isinstance(g[2], str) else []
            expect(f"{where} credit has two non-empty lines",
                   len(lines) == 2 and all(lines), True)
        else:
            expect(f"{where} text", g[2], text)
        expect(f"{where} style", hex(g[3]), hex(WS_CHILD | WS_VISIBLE | flags))
        expect(f"{where} extended style", hex(g[4]), hex(exstyle))
        expect(f"{where} position and size", list(g[5:]), rect)


def check_id_header():
    """The id header's control ids against the names and numbers of the table."""
    path = os.path.join(ROOT, "ui", "form", "include", "stakecalc", "control_ids.h")
    with open(path) as f:
        header = {name: int(value) for name, value in
                  re.findall(r"^#define (IDC_\w+) (\d+)$", f.read(), re.M)}
    table = {c[0]: c[1] for c in CALCULATOR_CONTROLS if c[0] and c[0].startswith("IDC_")}
    for name in sorted(set(header) | set(table)):
        expect(f"id header's {name}", header.get(name), table.get(name))


def check_dialogs(res):
    language, body = res[(RT_DIALOG, 102)]
    expect("calculator dialog language", hex(language), hex(LANG_EN_US))
    d = read_dialog(body)
    expect("calculator dialog is extended", d["extended"], True)
    expect("calculator dialog style", hex(d["style"]), hex(
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT))
    expect("calculator dialog extended style", hex(d["exstyle"]), hex(WS_EX_APPWINDOW))
    expect("calculator dialog rectangle", d["rect"], (0, 0, 228, 164))
    expect("calculator dialog menu and class", (d["menu"], d["wclass"]), ("", ""))
    expect("calculator dialog title", d["title"], "QRV Corvane")
    expect("calculator dialog font", d["font"], (8, "MS Sans Serif", 400, 0, 0))
    check_controls("calculator dialog", d["controls"], [c[1:] for c in CALCULATOR_CONTROLS])
    header = next(c[2] for c in d["controls"] if c[0] == 1034)
    expect("header length", len(header), 81)

    language, body = res[(RT_DIALOG, 100)]
    expect("About box language", hex(language), hex(LANG_EN_US))
    d = read_dialog(body)
    expect("About box is classic", d["extended"], False)
    expect("About box style", hex(d["style"]),
           hex(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT))
    expect("About box extended style", d["exstyle"], 0)
    expect("About box rectangle", d["rect"], (0, 0, 235, 55))
    expect("About box title", d["title"], "About Corvane")
    expect("About box font", d["font"], (8, "MS Sans Serif"))
    check_controls("About box", d["controls"], ABOUT_CONTROLS)


def check_icon_group(res, group, wanted):
    """wanted: (size, colour count, bits) per image."""
    language, body = res[(RT_GROUP_ICON, group)]
    expect(f"icon group {group} language", hex(language), hex(LANG_EN_AUS))
    r = Reader(body)
    expect(f"icon group {group} header", r.take("HH"), (0, 1))
    count = r.take("H")
    expect(f"icon group {group} image count", count, len(wanted))
    images = []
    for _ in range(count):
        w, h, colours, _, planes, bits, size, image_id = r.take("BBBBHHIH")
        images.append(((w, h, colours, planes, bits), image_id))
    for n, ((got, image_id), (size, colours, bits)) in enumerate(zip(images, wanted), 1):
        expect(f"icon group {group} image {n}", got, (size, size, colours, 1, bits))
        icon_language, image = res[(RT_ICON, image_id)]
        expect(f"icon {image_id} language", hex(icon_language), hex(LANG_EN_AUS))
        expect(f"icon {image_id} header", struct.unpack_from("<IiiHH", image),
               (40, size, 2 * size, 1, bits))
        yield image_id, image, size, bits


def check_icons(res):
    for image_id, image, size, bits in check_icon_group(
            res, 128, [(32, 16, 4), (16, 16, 4), (32, 0, 8)]):
        pixels_at = 40 + 4 * (1 << bits)
        xor_size = (size * bits + 31) // 32 * 4 * size
        and_size = (size + 31) // 32 * 4 * size
        expect(f"icon {image_id} size", len(image), pixels_at + xor_size + and_size)
        xor, mask = image[pixels_at:pixels_at + xor_size], image[pixels_at + xor_size:]
        expect(f"icon {image_id} XOR bits all 0", set(xor), {0})
        # Only the pixels' bits count; each row is padded to 32 bits.
        stride = and_size // size
        pixel_bits = b"".join(mask[row * stride:row * stride + size // 8] for row in range(size))
        expect(f"icon {image_id} AND mask all 1", set(pixel_bits), {0xFF})
    list(check_icon_group(res, 129, [(32, 16, 4)]))


def check_string_table(res):
    # Strings are stored in blocks of 16; block n + 1 holds ids 16n to 16n + 15.
    expect("string blocks", sorted(k[1] for k in res if k[0] == RT_STRING), [101 // 16 + 1])
    language, body = res[(RT_STRING, 101 // 16 + 1)]
    expect("string table language", hex(language), hex(LANG_EN_US))
    r, strings = Reader(body), []
    for _ in range(16):
        length = r.take("H")
        strings.append(body[r.pos:r.pos + 2 * length].decode("utf-16-le"))
        r.pos += 2 * length
    expect("IDS_ABOUTBOX", strings[101 % 16], "&About Corvane...")
    expect("other strings", [s for i, s in enumerate(strings) if i != 101 % 16], [""] * 15)


def read_version_node(data, pos):
    """(key, value, children, end) of one node of a version resource."""
    r = Reader(data, pos)
    length, value_length, is_text = r.take("HHH")
    key = r.text()
    r.align(4)
    if is_text:
        value = data[r.pos:r.pos + 2 * value_length].decode("utf-16-le").rstrip("\0")
        r.pos += 2 * value_length
    else:
        value = data[r.pos:r.pos + value_length]
        r.pos += value_length
    children, end = [], pos + length
    r.align(4)
    while r.pos < end:
        child = read_version_node(data, r.pos)
        children.append(child)
        r.pos = child[3]
        r.align(4)
    return key, value, children, end


def check_version(res):
    language, body = res[(RT_VERSION, 1)]
    expect("version language", hex(language), hex(LANG_EN_US))
    key, fixed, children, _ = read_version_node(body, 0)
    expect("version root", key, "VS_VERSION_INFO")
    fields = struct.unpack("<13I", fixed)
    expect("fixed info signature", hex(fields[0]), "0xfeef04bd")
    expect("file version", fields[2:4], (0x00010000, 0x00000001))
    expect("product version", fields[4:6], (0x00010000, 0x00000001))
    expect("flags mask, flags", fields[6:8], (0x3F, 0))
    expect("os, type, subtype", fields[8:11], (0x00000004, 1, 0))
    expect("file date", fields[11:13], (0, 0))
    blocks = {c[0]: c for c in children}
    expect("version blocks", sorted(blocks), ["StringFileInfo", "VarFileInfo"])
    tables = blocks["StringFileInfo"][2]
    expect("version string tables", [t[0].upper() for t in tables], ["040904B0"])
    strings = {c[0]: c[1] for c in tables[0][2]}
    for name, value in VERSION_STRINGS_FIXED.items():
        expect(f"version string {name}", strings.get(name), value)
    for name in VERSION_STRINGS_OURS:
        expect(f"version string {name} given", bool(strings.get(name)), True)
    for name in ("FileDescription", "ProductName"):
        expect(f"version string {name} names stakecalc", "stakecalc" in strings.get(name, ""),
               True)
    translation = blocks["VarFileInfo"][2]
    expect("translation", [(t[0], struct.unpack("<HH", t[1])) for t in translation],
           [("Translation", (0x0409, 1200))])


def check_icon_files():
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, os.path.join(HERE, "make_icons.py"), fresh], check=True)
        for name in ("stakecalc.ico", "logo.ico"):
            with open(os.path.join(fresh, name), "rb") as a, \
                    open(os.path.join(HERE, name), "rb") as b:
                expect(f"committed {name} matches make_icons.py", a.read() == b.read(), True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windres", default="x86_64-w64-mingw32-windres")
    parser.add_argument("--rc", default=os.path.join(ROOT, "app", "stakecalc.rc"))
    # Where the build wrote stakecalc/version.h, which the script includes.
    parser.add_argument("--generated", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "stakecalc.res")
        subprocess.run([args.windres, "-I", os.path.join(ROOT, "ui", "form", "include"),
                        "-I", args.generated,
                        args.rc, "-O", "res", "-o", out],
                       check=True)
        with open(out, "rb") as f:
            res = read_res(f.read())
    expect("resources", sorted(map(str, res)), sorted(map(str, [
        (RT_DIALOG, 100), (RT_DIALOG, 102), (RT_GROUP_ICON, 128), (RT_GROUP_ICON, 129),
        (RT_STRING, 7), (RT_VERSION, 1), (RT_MANIFEST, 1), (RT_ICON, 1), (RT_ICON, 2), (RT_ICON, 3),
        (RT_ICON, 4)])))
    for check in (check_dialogs, check_icons, check_string_table, check_version):
        try:
            check(res)
        except (KeyError, struct.error, StopIteration) as e:
            problems.append(f"{check.__name__}: missing or malformed resource ({e!r})")
    check_id_header()
    check_icon_files()
    for p in problems:
        print(p)
    print("resources: OK" if not problems else f"resources: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
