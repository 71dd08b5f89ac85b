#!/usr/bin/env python3
"""Writes the libFuzzer dictionaries tests/fixtures/fuzz/<Name>.dict.

A target's dictionary holds the names its reader looks for, taken from the
string literals of the target's source and of the sources it reaches in a
few steps of #include (a header and the .cpp files that implement it count
as one; the target's own helpers in tests/fuzz/ count as the target),
followed by the syntax of its input format. Run by `scripts/fuzz --dictionaries`; the
output depends on the sources alone, so running it twice changes nothing.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[3]
FIXTURES = ROOT / "tests" / "fixtures" / "fuzz"
# XML readers hand their child elements to the readers of other classes, a
# few includes away; the other formats' names sit close to the target.
INCLUDE_DEPTH = {"xml": 3, "json": 2, "script": 2, "formula": 2}
# The fuzz environment and the test helpers hold no reader's names.
SKIPPED_FOLDERS = ("tests/fuzz/support/", "tests/support/")

XML_SYNTAX = ['<?xml version="1.0" encoding="UTF-8"?>', "<", "</", ">", "/>", '="', '"', "='",
              "<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&lt;", "&gt;", "&quot;", "&#x"]
JSON_SYNTAX = ["{", "}", "[", "]", ":", ",", '"', "true", "false", "null", '\\"', "\\u", "\\u0000",
               "1e300", "-1", '"2.0"']
SCRIPT_SYNTAX = ["{", "}", ":", ",", "'", '"', "\\'", '\\"', "\\\\", "\\/", "\\n", "\\r", "\\u", "\\u2028",
                 "\u2028", "</", "<\\/script>"]
# The scanner's operators and special characters come from its literals.
FORMULA_SYNTAX = ["(", ")", "[", "]", "{", "}", ";", ",", "\n", '"', "1e300"]

# Targets that read JSON, event scripts or formulas; the XML targets are
# found from their sources.
NAMED_KINDS = {
    "JsonRpcRequest": "json",
    "DataEngineRequest": "json",
    "FirmwareHandlerRequest": "json",
    "EventScript": "script",
    "Formula": "formula",
    "Equation": "formula",
    # These two load the XML inside the library they drive.
    "DatasheetDatabase": "xml",
    "UpdateMetadata": "xml",
}
# A handler's methods fill its table from files of their own, which nothing
# includes: the whole folder is the reader.
READER_FOLDERS = {
    "DataEngineRequest": "src/app/engine/handler",
    "FirmwareHandlerRequest": "src/app/bridge/firmware",
}
XML_TARGET = re.compile(r"XmlInput|XmlWithFileInput|ParseElement|QDomDocument")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
LITERAL = re.compile(r'(?<![A-Za-z0-9_])(?:u8)?"((?:[^"\\\n]|\\.)*)"')
NAME = re.compile(r"[A-Za-z_!][A-Za-z0-9_.:!-]+")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", "\\": "\\", '"': '"', "'": "'"}


def implementations(header):
    """The .cpp files that implement a header: named after it (ZDataSet.cpp,
    ZDataSetXml.cpp) and including it, but not another header's own source."""
    if header.suffix != ".h" or not header.is_file():
        return []
    include = '"%s"' % header.relative_to(ROOT / header.relative_to(ROOT).parts[0]).as_posix()
    found = []
    for source in sorted(header.parent.glob(header.stem + "*.cpp")):
        if source.stem != header.stem and source.with_suffix(".h").is_file():
            continue
        if include in source.read_text(errors="replace"):
            found.append(source)
    return found


def reached_sources(target, depth):
    """The target's source and what it includes, depth steps deep."""
    seen = [target]
    frontier = [target]
    for _ in range(depth):
        found = []
        for source in frontier:
            for include in INCLUDE.findall(source.read_text(errors="replace")):
                for base in ("src", "tests"):
                    header = ROOT / base / include
                    for candidate in [header] + implementations(header):
                        relative = candidate.relative_to(ROOT).as_posix()
                        if (candidate.is_file() and candidate not in seen
                                and not relative.startswith(SKIPPED_FOLDERS)):
                            seen.append(candidate)
                            # A target's own helpers are part of the target.
                            (frontier if relative.startswith("tests/fuzz/") else found).append(candidate)
        frontier = found
    return seen


def unescape(body):
    """A C++ literal's bytes; None for literals with escapes this does not read."""
    out = bytearray()
    at = 0
    while at < len(body):
        if body[at] != "\\":
            out += body[at].encode()
            at += 1
            continue
        code = body[at + 1]
        if code == "x":
            digits = re.match(r"[0-9A-Fa-f]{1,2}", body[at + 2:])
            if not digits:
                return None
            out.append(int(digits.group(), 16))
            at += 2 + len(digits.group())
        elif code in "uU":
            width = 4 if code == "u" else 8
            digits = body[at + 2:at + 2 + width]
            if not re.fullmatch(r"[0-9A-Fa-f]{%d}" % width, digits):
                return None
            out += chr(int(digits, 16)).encode()
            at += 2 + width
        elif code in ESCAPES:
            out += ESCAPES[code].encode()
            at += 2
        else:
            return None
    return bytes(out)


def literals(sources):
    found = set()
    for source in sources:
        text = COMMENT.sub("", INCLUDE.sub("", source.read_text(errors="replace")))
        for body in LITERAL.findall(text):
            value = unescape(body)
            if value:
                found.add(value)
    return found


def is_name(value):
    """Identifier-like; "Class::Method" is a log line's prefix, not a name."""
    return len(value) <= 48 and b"::" not in value and NAME.fullmatch(value.decode("latin-1")) is not None


def is_token(value):
    """Short runs of punctuation or non-ASCII text, such as "..", "\\xE2\\x88\\x9E"."""
    return len(value) <= 8 and not any(chr(b).isalnum() or chr(b).isspace() for b in value if b < 0x80)


def entry(value):
    text = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else "\\x%02X" % b for b in value)
    return '"' + text + '"'


def dictionary(target, name, kind):
    sources = reached_sources(target, INCLUDE_DEPTH[kind])
    if name in READER_FOLDERS:
        sources += sorted((ROOT / READER_FOLDERS[name]).glob("*.[ch]*"))
    found = literals(sources)
    names = sorted(value for value in found if is_name(value))
    if kind == "json":
        words = [b'"' + word + b'"' for word in names]
    elif kind in ("script", "formula"):
        words = names + sorted(value for value in found if is_token(value))
    else:
        words = names
    syntax = {"xml": XML_SYNTAX, "json": JSON_SYNTAX, "script": SCRIPT_SYNTAX, "formula": FORMULA_SYNTAX}[kind]
    words += [token.encode() for token in syntax]
    unique = list(dict.fromkeys(words))
    lines = ["# %s: the names its reader looks for, then the %s syntax." % (name, kind),
             "# Written by scripts/fuzz --dictionaries from the reader's sources; do not edit."]
    return "\n".join(lines + [entry(word) for word in unique]) + "\n"


def main():
    written = 0
    for target in sorted(ROOT.glob("tests/fuzz/*/*Fuzz.cpp")):
        name = target.stem[:-len("Fuzz")]
        kind = NAMED_KINDS.get(name)
        if kind is None and XML_TARGET.search(target.read_text(errors="replace")):
            kind = "xml"
        if kind is None:
            continue
        (FIXTURES / (name + ".dict")).write_text(dictionary(target, name, kind))
        written += 1
    print("wrote %d dictionaries in %s" % (written, FIXTURES.relative_to(ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
