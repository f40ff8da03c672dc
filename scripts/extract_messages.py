#!/usr/bin/env python3
"""Collects the English message texts quoted with their index in a text document.

Recognised forms: `N "text"` (N an index 0..2099, not part of a larger number or name)
and `"text" (N)` as used in column tables. A closing quote is one followed by the end of
the line, punctuation, a table bar, an opening parenthesis or a connecting word; a quote
inside a text (as in `variable "Analog Input" must`) is kept.
Prints `index<TAB>text<TAB>line` per occurrence, so conflicts can be reviewed by hand.
"""
import re
import sys

CLOSERS = re.compile(r'"(?=$|[,;.:)|]|\s+(?:\(|\||and\b|or\b|as\b|directly\b|followed\b|when\b|'
                     r'with\b|if\b|in\b|for\b|on\b|then\b|reads\b|at\b|to\b|is\b|\.\.\.|…|'
                     r'\(|[0-9]+\b))')

def texts(line):
    out = []
    for m in re.finditer(r'(?<![\w.$\-/:"])(\d{1,4})\s+"', line):
        idx = int(m.group(1))
        start = m.end()
        c = CLOSERS.search(line, start)
        if c is None:
            continue
        out.append((idx, line[start:c.start()]))
    for m in re.finditer(r'"([^"]*)"\s+\((\d{1,4})\)', line):
        out.append((int(m.group(2)), m.group(1)))
    return [(i, t) for i, t in out if 0 <= i < 2100]

def main(path):
    with open(path, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            for idx, t in texts(line.rstrip('\n')):
                print(f'{idx}\t{t}\t{no}')

if __name__ == '__main__':
    main(sys.argv[1])
