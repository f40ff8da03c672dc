"""Building blocks for the EEP catalogue description.

A profile is described once, compactly, in profiles.py; this module turns
that description into the tree the configurator reads from
CAT_EnOcean/eep.xml (rorg > func > type > case > datafield).

Bit offsets count from the most significant bit of the first data byte, as
in the profile tables of the EnOcean Equipment Profiles: for a 4BS telegram
DB_3.BIT_7 is offset 0 and DB_0.BIT_0 is offset 31.
"""

from dataclasses import dataclass, field
from typing import List, Optional, Sequence, Tuple, Union

Number = Union[int, float, str]


@dataclass
class Field:
    """One data field (or a run of reserved bits) of a case."""

    offs: int
    size: int
    data: str = ""
    shortcut: str = ""
    description: str = ""
    # Linear values: raw valid range and the scaled range it maps to.
    valid: Optional[Tuple[Number, Number]] = None
    scale: Optional[Tuple[Number, Number]] = None
    unit: str = ""
    # Enumerated values: (raw value or "lo..hi", meaning).
    enum: Sequence[Tuple[str, str]] = ()
    note: str = ""
    reserved: bool = False


@dataclass
class StatusCondition:
    """RPS case selection by the status bits T21 and NU."""

    t21: int
    nu: int


@dataclass
class DataCondition:
    """VLD (and command based 4BS) case selection by a command field."""

    value: int
    offs: int
    size: int


@dataclass
class Case:
    title: str
    fields: List[Field]
    condition: Optional[Union[StatusCondition, DataCondition]] = None
    description: str = ""
    # Data length of this case in bits; None means the telegram's fixed length.
    length: Optional[int] = None


@dataclass
class Type:
    number: int
    title: str
    cases: List[Case]
    description: str = ""


@dataclass
class Func:
    number: int
    title: str
    types: List[Type] = field(default_factory=list)


@dataclass
class Rorg:
    number: int
    title: str
    # Data length in bits of the telegram; None for variable length (VLD).
    length: Optional[int]
    funcs: List[Func] = field(default_factory=list)


def R(offs: int, size: int) -> Field:
    """Reserved bits."""
    return Field(offs, size, reserved=True)


def F(data: str, shortcut: str, description: str, offs: int, size: int, **kw) -> Field:
    return Field(offs, size, data, shortcut, description, **kw)


def LRN() -> Field:
    """The teach-in bit DB_0.BIT_3 of every 4BS telegram."""
    return F("LRN Bit", "LRNB", "LRN Bit", 28, 1,
             enum=[("0", "Teach-in telegram"), ("1", "Data telegram")])


def fmt_num(v: Number) -> str:
    if isinstance(v, float):
        text = f"{v:.6g}"
    else:
        text = str(v)
    return text


def byte_position(offs: int, size: int, length: Optional[int]) -> str:
    """Position of a field in the EEP's DB_n.BIT_m notation (fixed length telegrams)."""
    if length is None or length % 8 != 0:
        return ""
    nbytes = length // 8

    def at(bit: int) -> str:
        return f"DB_{nbytes - 1 - bit // 8}.BIT_{7 - bit % 8}"

    first, last = at(offs), at(offs + size - 1)
    return first if first == last else f"{first} to {last}"


def info_text(f: Field, length: Optional[int]) -> str:
    """The info line of a data field: where it sits, how its raw value reads."""
    parts = []
    pos = byte_position(f.offs, f.size, length)
    if pos:
        parts.append(pos)
    if f.valid is not None:
        parts.append(f"valid range {fmt_num(f.valid[0])} to {fmt_num(f.valid[1])}")
    if f.scale is not None:
        parts.append(f"scale {fmt_num(f.scale[0])} to {fmt_num(f.scale[1])}")
    if f.unit:
        parts.append(f"unit {f.unit}")
    if f.enum:
        parts.append(", ".join(f"{v} = {m}" for v, m in f.enum))
    if f.note:
        parts.append(f.note)
    return "; ".join(parts)
