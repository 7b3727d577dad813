#!/usr/bin/env python3
"""Unwraps a WOFF 1.0 font into the OpenType (sfnt) font it packs, table for table.

    tools/woff-to-sfnt.py INPUT.woff OUTPUT.otf

A WOFF file holds the tables of an ordinary font, each compressed with zlib on its own. FreeType
inflates every table each time it opens such a face, which the program did several times at start
(the font database's query, the text engine, the glyph cache); the unwrapped font is read as it is.
The tables come out byte for byte as the WOFF holds them, in tag order, 4-byte aligned, with the
font's checksum adjustment computed for the new file. Metadata and private blocks are dropped:
fonts never read them.
"""

import struct
import sys
import zlib


def checksum(data: bytes) -> int:
    padded = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(padded) // 4}I", padded)) & 0xFFFFFFFF


def unwrap(woff: bytes) -> bytes:
    (signature, flavor, length, num_tables, reserved, _total_sfnt_size, _major, _minor, _meta_offset,
     _meta_length, _meta_orig_length, _priv_offset, _priv_length) = struct.unpack(">4sIIHHIHHIIIII", woff[:44])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    if length != len(woff) or reserved != 0:
        raise ValueError("damaged WOFF header")

    tables = []
    for index in range(num_tables):
        tag, offset, comp_length, orig_length, orig_checksum = struct.unpack(
            ">4sIIII", woff[44 + 20 * index:64 + 20 * index])
        packed = woff[offset:offset + comp_length]
        if len(packed) != comp_length:
            raise ValueError(f"table {tag!r} runs past the end of the file")
        data = zlib.decompress(packed) if comp_length < orig_length else packed
        if len(data) != orig_length:
            raise ValueError(f"table {tag!r} has {len(data)} bytes, not {orig_length}")
        if tag != b"head" and checksum(data) != orig_checksum:
            raise ValueError(f"table {tag!r} does not match its checksum")
        tables.append((tag, orig_checksum, data))
    tables.sort(key=lambda table: table[0])

    power = 1
    while power * 2 <= num_tables:
        power *= 2
    search_range = power * 16
    entry_selector = power.bit_length() - 1
    header = struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                         num_tables * 16 - search_range)

    directory = b""
    body = b""
    offset = 12 + 16 * num_tables
    head_at = None
    for tag, table_checksum, data in tables:
        if tag == b"head":
            # The adjustment is set for the whole file below; the table's own checksum leaves it out.
            data = data[:8] + b"\0\0\0\0" + data[12:]
            table_checksum = checksum(data)
            head_at = offset
        directory += struct.pack(">4sIII", tag, table_checksum, offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)

    font = bytearray(header + directory + body)
    if head_at is not None:
        adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
        font[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    return bytes(font)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as source:
        font = unwrap(source.read())
    with open(sys.argv[2], "wb") as target:
        target.write(font)
    return 0


if __name__ == "__main__":
    sys.exit(main())
