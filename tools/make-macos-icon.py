#!/usr/bin/python3
"""Makes host/macos/Quillmere.icns, the bundle's icon, from the desktop icon's SVG.

    tools/make-macos-icon.py            (needs rsvg-convert: Debian's librsvg2-bin)

The icon file is committed, so that a Mac builds without this tool; run it again when the SVG
changes. A macOS icon sits on a 1,024-point grid whose rounded body is 824 points wide (Apple's
Human Interface Guidelines, "App icons"): the SVG's card, 112 of 128 units, is drawn with a margin
to that size. Each entry is a PNG (the icns types that hold PNG data, macOS 10.7 and later)."""
import pathlib
import re
import struct
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "packaging/linux/org.quillmere.Quillmere.svg"
TARGET = ROOT / "host/macos/Quillmere.icns"

# icns type: edge in pixels (the @2x types hold the larger picture of a smaller size).
ENTRIES = [("icp4", 16), ("ic11", 32), ("icp5", 32), ("ic12", 64), ("ic07", 128),
           ("ic13", 256), ("ic08", 256), ("ic14", 512), ("ic09", 512), ("ic10", 1024)]
BODY_SHARE = 824 / 1024


def padded_svg(text: str) -> str:
    match = re.search(r'viewBox="0 0 (\d+) (\d+)"', text)
    if not match or match.group(1) != match.group(2):
        sys.exit("the SVG has no square viewBox starting at 0 0")
    edge = int(match.group(1))
    body = 112 * edge / 128
    grown = body / BODY_SHARE
    margin = (grown - edge) / 2
    return text.replace(match.group(0), f'viewBox="{-margin:.3f} {-margin:.3f} {grown:.3f} {grown:.3f}"', 1)


def render(svg: pathlib.Path, edge: int) -> bytes:
    return subprocess.run(["rsvg-convert", "-w", str(edge), "-h", str(edge), str(svg)],
                          check=True, capture_output=True).stdout


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        svg = pathlib.Path(folder) / "icon.svg"
        svg.write_text(padded_svg(SOURCE.read_text(encoding="utf-8")), encoding="utf-8")
        pictures = {edge: render(svg, edge) for edge in {edge for _, edge in ENTRIES}}
    body = b"".join(kind.encode("ascii") + struct.pack(">I", 8 + len(pictures[edge])) + pictures[edge]
                    for kind, edge in ENTRIES)
    TARGET.write_bytes(b"icns" + struct.pack(">I", 8 + len(body)) + body)
    print(f"{TARGET.relative_to(ROOT)}: {8 + len(body)} bytes, {len(ENTRIES)} pictures")


if __name__ == "__main__":
    main()
