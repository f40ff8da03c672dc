#!/usr/bin/env python3
"""Writes resources/CAT_EnOcean/eep.xml from the profile descriptions in profiles.py.

    python3 scripts/eep/generate.py           # check the descriptions, write the file, check the file
    python3 scripts/eep/generate.py --check   # only verify that the shipped file is current and sound

The file is indented for review; the reader ignores whitespace between elements.
Numbers are written without blanks ("0xA5", "28"): the reader takes "28 " as 0.
"""

import argparse
import os
import re
import sys
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from eepdef import DataCondition, Field, StatusCondition, fmt_num, info_text  # noqa: E402
from profiles import CATALOGUE  # noqa: E402
import check  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TARGET = os.path.join(ROOT, "resources", "CAT_EnOcean", "eep.xml")


def hex_number(n: int) -> str:
    return f"0x{n:02X}"


def escape(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Writer:
    def __init__(self):
        self.lines: List[str] = []
        self.depth = 0

    def open(self, tag: str):
        self.lines.append("  " * self.depth + f"<{tag}>")
        self.depth += 1

    def close(self, tag: str):
        self.depth -= 1
        self.lines.append("  " * self.depth + f"</{tag}>")

    def leaf(self, tag: str, text: str):
        if text == "":
            self.lines.append("  " * self.depth + f"<{tag}/>")
        else:
            self.lines.append("  " * self.depth + f"<{tag}>{escape(text)}</{tag}>")


def raw_values(text: str):
    """The raw values an enumeration entry names ("0x1E", "0..127", "0b11X0XXXX")."""
    text = text.strip()
    if re.fullmatch(r"0b[01X]+", text):
        return [int(text[2:].replace("X", "1"), 2)], len(text) - 2
    parts = text.split("..")
    return [int(p, 0) for p in parts], None


def validate_model() -> List[str]:
    """Checks on the compact description that the XML alone cannot show."""
    problems = []
    for rorg in CATALOGUE:
        for func in rorg.funcs:
            for typ in func.types:
                for case in typ.cases:
                    where = f"{rorg.number:02X}-{func.number:02X}-{typ.number:02X} '{case.title}'"
                    for f in case.fields:
                        if f.reserved:
                            continue
                        limit = (1 << f.size) - 1
                        if f.valid is not None:
                            for v in f.valid:
                                if not 0 <= int(v) <= limit:
                                    problems.append(f"{where}: {f.shortcut} range value {v} does not fit "
                                                    f"in {f.size} bits")
                        for value, _meaning in f.enum:
                            nums, width = raw_values(value)
                            if width is not None and width != f.size:
                                problems.append(f"{where}: {f.shortcut} bit pattern {value} is not {f.size} bits")
                            for v in nums:
                                if not 0 <= v <= limit:
                                    problems.append(f"{where}: {f.shortcut} value {value} does not fit "
                                                    f"in {f.size} bits")
                    cond = case.condition
                    if isinstance(cond, DataCondition):
                        cmd = [f for f in case.fields if not f.reserved and f.offs == cond.offs
                               and f.size == cond.size and f.shortcut in ("CMD", "COM")]
                        if not cmd:
                            problems.append(f"{where}: condition does not name the command field")
                        elif not any(raw_values(v)[0] == [cond.value] for v, _ in cmd[0].enum):
                            problems.append(f"{where}: condition value {cond.value} is not the command's value")
    return problems


def write_field(w: Writer, f: Field, length):
    w.open("datafield")
    if f.reserved:
        w.leaf("reserved", "")
    else:
        w.leaf("data", f.data)
        w.leaf("shortcut", f.shortcut)
        w.leaf("description", f.description)
        w.leaf("info", info_text(f, length))
    w.leaf("bitoffs", str(f.offs))
    w.leaf("bitsize", str(f.size))
    if not f.reserved:
        write_engineering(w, f)
    w.close("datafield")


def write_engineering(w: Writer, f: Field):
    """What the raw value means: valid range, the scaled range it maps to
    linearly, the unit and the enumeration entries (read by the program for
    the engineering values of `decode`)."""
    if f.valid is not None:
        w.open("range")
        w.leaf("min", fmt_num(f.valid[0]))
        w.leaf("max", fmt_num(f.valid[1]))
        w.close("range")
        if f.scale is not None:
            w.open("scale")
            w.leaf("min", fmt_num(f.scale[0]))
            w.leaf("max", fmt_num(f.scale[1]))
            w.close("scale")
    if f.unit:
        w.leaf("unit", f.unit)
    if f.enum:
        w.open("enum")
        for value, meaning in f.enum:
            w.open("item")
            w.leaf("value", value.strip())
            w.leaf("description", meaning)
            w.close("item")
        w.close("enum")


def build() -> str:
    w = Writer()
    w.lines.append('<?xml version="1.0" encoding="UTF-8"?>')
    w.lines.append("<!-- EnOcean Equipment Profiles offered by the configurator. Generated by "
                   "scripts/eep/generate.py from scripts/eep/profiles.py: edit the descriptions there. -->")
    w.open("profile")
    for rorg in CATALOGUE:
        w.open("rorg")
        w.leaf("number", hex_number(rorg.number))
        w.leaf("title", rorg.title)
        for func in rorg.funcs:
            w.open("func")
            w.leaf("number", hex_number(func.number))
            w.leaf("title", func.title)
            for typ in func.types:
                w.open("type")
                w.leaf("number", hex_number(typ.number))
                w.leaf("title", typ.title)
                if typ.description:
                    w.leaf("description", typ.description)
                for case in typ.cases:
                    w.open("case")
                    w.leaf("title", case.title)
                    if case.description:
                        w.leaf("description", case.description)
                    cond = case.condition
                    if isinstance(cond, StatusCondition):
                        w.open("condition")
                        for name, offs, value in (("T21", 2, cond.t21), ("NU", 3, cond.nu)):
                            w.open("statusfield")
                            w.leaf("data", name)
                            w.leaf("bitoffs", str(offs))
                            w.leaf("bitsize", "1")
                            w.leaf("value", str(value))
                            w.close("statusfield")
                        w.close("condition")
                    elif isinstance(cond, DataCondition):
                        w.open("condition")
                        w.open("datafield")
                        w.leaf("bitoffs", str(cond.offs))
                        w.leaf("bitsize", str(cond.size))
                        w.leaf("value", hex_number(cond.value))
                        w.close("datafield")
                        w.close("condition")
                    length = rorg.length if rorg.length is not None else case.length
                    for f in sorted(case.fields, key=lambda x: x.offs):
                        write_field(w, f, length if rorg.length is not None else None)
                    w.close("case")
                w.close("type")
            w.close("func")
        w.close("rorg")
    w.close("profile")
    return "\n".join(w.lines) + "\n"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="verify the shipped file only")
    parser.add_argument("--output", default=TARGET)
    args = parser.parse_args()

    problems = validate_model()
    text = build()
    if args.check:
        with open(args.output, encoding="utf-8") as fh:
            if fh.read() != text:
                problems.append(f"{args.output} is not what generate.py writes; run it again")
    else:
        tmp = args.output + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as fh:
            fh.write(text)
        os.replace(tmp, args.output)
    problems += check.check_file(args.output)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(f"{args.output}: {check.summary(args.output)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
