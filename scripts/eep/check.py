#!/usr/bin/env python3
"""Structural checks of an EEP catalogue file (eep.xml), read as the configurator reads it.

    python3 scripts/eep/check.py [FILE]

Checks: the profiles the product promises are present; numbers are plain
("0xA5", "28": no blanks, readable by the integer conversion); no number repeats
at any level; every TYPE has cases and every case data fields; all fields,
reserved bits included, lie inside the telegram and tile it without gap or
overlap; data names and shortcuts are unique within a case; every 4BS case
carries the LRN bit; RPS cases are told apart by T21/NU and VLD cases by their
command field.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET
from typing import Dict, List, Optional, Tuple

# Data length in bits of fixed length telegrams.
FIXED_LENGTH = {0xF6: 8, 0xD5: 8, 0xA5: 32}

# Longest message, in bits, of the VLD profiles (command with most data bytes).
VLD_MAX_LENGTH = {(0x01, t): 56 for t in range(0x00, 0x13)}
VLD_MAX_LENGTH.update({(0x05, 0x00): 40, (0x32, 0x00): 24, (0x32, 0x01): 32, (0x32, 0x02): 48})


def _range(rorg, func, first, last):
    return [(rorg, func, t) for t in range(first, last + 1)]


REQUIRED = (
    [(0xF6, 0x02, 0x01), (0xF6, 0x02, 0x02), (0xF6, 0x03, 0x01), (0xF6, 0x03, 0x02),
     (0xF6, 0x04, 0x01), (0xF6, 0x05, 0x01), (0xF6, 0x10, 0x00), (0xD5, 0x00, 0x01)]
    + _range(0xA5, 0x02, 0x01, 0x0B) + _range(0xA5, 0x02, 0x10, 0x1B)
    + [(0xA5, 0x02, 0x20), (0xA5, 0x02, 0x30)]
    + _range(0xA5, 0x04, 0x01, 0x03) + _range(0xA5, 0x06, 0x01, 0x03) + _range(0xA5, 0x07, 0x01, 0x03)
    + _range(0xA5, 0x08, 0x01, 0x03) + [(0xA5, 0x09, 0x04)] + _range(0xA5, 0x10, 0x01, 0x0D)
    + _range(0xA5, 0x12, 0x00, 0x03) + [(0xA5, 0x13, 0x01)] + _range(0xA5, 0x14, 0x01, 0x06)
    + [(0xA5, 0x20, 0x01), (0xA5, 0x30, 0x01), (0xA5, 0x38, 0x08)]
    + _range(0xD2, 0x01, 0x00, 0x12) + [(0xD2, 0x05, 0x00)] + _range(0xD2, 0x32, 0x00, 0x02)
)

NUMBER = re.compile(r"(0x[0-9A-F]+|[0-9]+)")


def number(elem: Optional[ET.Element], where: str, problems: List[str]) -> Optional[int]:
    if elem is None:
        problems.append(f"{where}: missing")
        return None
    text = elem.text or ""
    if not NUMBER.fullmatch(text):
        problems.append(f"{where}: '{text}' is not a plain number")
        return None
    return int(text, 0)


def plain_text(elem: Optional[ET.Element], where: str, problems: List[str]) -> str:
    if elem is None:
        return ""
    if len(elem):
        problems.append(f"{where}: holds elements, the reader cannot take it")
    text = elem.text or ""
    if text != text.strip() or "\n" in text:
        problems.append(f"{where}: text has surrounding blanks or line breaks")
    return text


def case_id_rps(cond: ET.Element, where: str, problems: List[str]) -> int:
    """T21/NU case identifier the way the reader computes it."""
    seen = {}
    cid = 0
    for sf in cond.findall("statusfield"):
        offs = number(sf.find("bitoffs"), f"{where} statusfield bitoffs", problems)
        size = number(sf.find("bitsize"), f"{where} statusfield bitsize", problems)
        value = number(sf.find("value"), f"{where} statusfield value", problems)
        if None in (offs, size, value):
            continue
        if offs not in (2, 3) or size != 1 or value not in (0, 1):
            problems.append(f"{where}: statusfield must be T21 (bitoffs 2) or NU (bitoffs 3), size 1, value 0/1")
            continue
        seen[offs] = value
        cid += value << (7 - offs)
    if set(seen) != {2, 3}:
        problems.append(f"{where}: condition must give both T21 and NU")
    return cid


def check_file(path: str) -> List[str]:
    problems: List[str] = []
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        return [f"{path}: {e}"]
    if root.tag != "profile":
        return [f"{path}: document element is <{root.tag}>, not <profile>"]

    found = set()
    rorg_numbers = set()
    for rorg in root.findall("rorg"):
        rn = number(rorg.find("number"), "rorg number", problems)
        if rn is None:
            continue
        if rn in rorg_numbers:
            problems.append(f"RORG 0x{rn:02X} appears twice")
        rorg_numbers.add(rn)
        plain_text(rorg.find("title"), f"RORG 0x{rn:02X} title", problems)
        func_numbers = set()
        for func in rorg.findall("func"):
            fn = number(func.find("number"), f"0x{rn:02X} func number", problems)
            if fn is None:
                continue
            if fn in func_numbers:
                problems.append(f"FUNC {rn:02X}-{fn:02X} appears twice")
            func_numbers.add(fn)
            type_numbers = set()
            for typ in func.findall("type"):
                tn = number(typ.find("number"), f"{rn:02X}-{fn:02X} type number", problems)
                if tn is None:
                    continue
                eep = f"{rn:02X}-{fn:02X}-{tn:02X}"
                if tn in type_numbers:
                    problems.append(f"TYPE {eep} appears twice")
                type_numbers.add(tn)
                found.add((rn, fn, tn))
                if not plain_text(typ.find("title"), f"{eep} title", problems):
                    problems.append(f"{eep}: no title")
                cases = typ.findall("case")
                if not cases:
                    problems.append(f"{eep}: no cases")
                check_cases(rn, fn, tn, eep, cases, problems)
    missing = [t for t in REQUIRED if t not in found]
    for rn, fn, tn in missing:
        problems.append(f"{rn:02X}-{fn:02X}-{tn:02X}: missing")
    return problems


def check_cases(rn: int, fn: int, tn: int, eep: str, cases: List[ET.Element], problems: List[str]):
    ids: Dict[Tuple[int, int, int], str] = {}
    for index, case in enumerate(cases, start=1):
        title = plain_text(case.find("title"), f"{eep} case {index} title", problems)
        where = f"{eep} case {index} '{title}'"
        if not title:
            problems.append(f"{where}: no title")
        if rn == 0xD2:
            length = VLD_MAX_LENGTH.get((fn, tn))
            if length is None:
                problems.append(f"{where}: no maximum length known for this VLD profile")
                length = 14 * 8
        else:
            length = FIXED_LENGTH.get(rn)
            if length is None:
                problems.append(f"{where}: unknown telegram length")
                continue

        spans = []
        names, shortcuts = set(), set()
        fields = {}
        for df in case.findall("datafield"):
            offs = number(df.find("bitoffs"), f"{where} bitoffs", problems)
            size = number(df.find("bitsize"), f"{where} bitsize", problems)
            if offs is None or size is None:
                continue
            reserved = df.find("reserved") is not None
            label = "reserved" if reserved else (df.findtext("data") or "")
            if size <= 0:
                problems.append(f"{where}: {label} has bit size {size}")
            if offs + size > length:
                problems.append(f"{where}: {label} ({offs}, {size}) lies outside the {length} bit telegram")
            spans.append((offs, size, label))
            if reserved:
                continue
            data = plain_text(df.find("data"), f"{where} data", problems)
            shortcut = plain_text(df.find("shortcut"), f"{where} shortcut", problems)
            for tag in ("description", "info"):
                elem = df.find(tag)
                if elem is not None and (len(elem) or "<" in (elem.text or "") or "&" in (elem.text or "")):
                    problems.append(f"{where}: {data} {tag} is not plain text")
            if not data or not shortcut:
                problems.append(f"{where}: field at {offs} lacks data name or shortcut")
            if data in names:
                problems.append(f"{where}: data name '{data}' repeats")
            if shortcut in shortcuts:
                problems.append(f"{where}: shortcut '{shortcut}' repeats")
            names.add(data)
            shortcuts.add(shortcut)
            fields[(offs, size)] = (data, shortcut)
        if not names:
            problems.append(f"{where}: no data fields")

        # Fields, reserved bits included, tile the telegram from bit 0 without gap or overlap.
        end = 0
        for offs, size, label in sorted(spans):
            if offs < end:
                problems.append(f"{where}: {label} at {offs} overlaps the field before it")
            elif offs > end:
                problems.append(f"{where}: bits {end} to {offs - 1} are not described")
            end = max(end, offs + size)
        if rn in FIXED_LENGTH and end != length:
            problems.append(f"{where}: fields end at bit {end}, telegram has {length}")
        if rn == 0xD2 and end % 8:
            problems.append(f"{where}: fields end at bit {end}, not at a byte boundary")

        if rn == 0xA5 and fields.get((28, 1), ("", ""))[1] != "LRNB":
            problems.append(f"{where}: LRN bit (offset 28, size 1) missing")

        cond = case.find("condition")
        if rn == 0xF6:
            if cond is None:
                problems.append(f"{where}: RPS case without T21/NU condition")
                continue
            key = (case_id_rps(cond, where, problems), 0, 0)
        elif rn == 0xD2:
            if cond is None or cond.find("datafield") is None:
                if len(cases) > 1:
                    problems.append(f"{where}: VLD case without command condition")
                continue
            cdf = cond.find("datafield")
            value = number(cdf.find("value"), f"{where} condition value", problems)
            offs = number(cdf.find("bitoffs"), f"{where} condition bitoffs", problems)
            size = number(cdf.find("bitsize"), f"{where} condition bitsize", problems)
            if None in (value, offs, size):
                continue
            if fields.get((offs, size), ("", ""))[1] != "CMD":
                problems.append(f"{where}: condition ({offs}, {size}) is not the command field")
            if value >= 1 << size:
                problems.append(f"{where}: condition value {value} does not fit {size} bits")
            key = (value, offs, size)
        else:
            continue
        if key in ids:
            problems.append(f"{where}: case identifier {key} equals that of '{ids[key]}'")
        ids[key] = title


def summary(path: str) -> str:
    root = ET.parse(path).getroot()
    types = root.findall("rorg/func/type")
    cases = root.findall("rorg/func/type/case")
    fields = [d for d in root.findall("rorg/func/type/case/datafield") if d.find("reserved") is None]
    return f"{len(types)} profiles, {len(cases)} cases, {len(fields)} data fields"


def main() -> int:
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "CAT_EnOcean",
                                                              "eep.xml")
    problems = check_file(path)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(f"{path}: {summary(path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
