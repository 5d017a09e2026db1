#!/usr/bin/env python3
"""Draws the application icon and writes every size the build and the installers use.

The picture (a purple rounded square with a white "T" over three sound-wave bars) is drawn
once at 1024 px with ImageMagick's `convert` and scaled down; icon.ico and icon.icns are
packed here from the PNGs (PNG-compressed entries in both). Run it from anywhere:
    python3 config/icons/make-icons.py
The results are committed; the build only reads them.
"""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

DRAW = [
    # rounded square with a vertical purple gradient
    "-size", "1024x1024", "gradient:#8B5CF6-#5B21B6",
    "(", "-size", "1024x1024", "xc:none", "-fill", "white",
    "-draw", "roundrectangle 48,48 975,975 200,200", ")",
    "-compose", "DstIn", "-composite",
    # the sound wave: three bars left and right of the stem
    "-compose", "Over", "-fill", "#EDE9FE",
    "-draw", "roundrectangle 212,520 262,700 25,25",
    "-draw", "roundrectangle 302,470 352,750 25,25",
    "-draw", "roundrectangle 672,470 722,750 25,25",
    "-draw", "roundrectangle 762,520 812,700 25,25",
    # the "T"
    "-fill", "white",
    "-draw", "roundrectangle 232,232 792,352 40,40",
    "-draw", "roundrectangle 452,300 572,812 40,40",
]

PNG_SIZES = {
    "16x16.png": 16, "24x24.png": 24, "32x32.png": 32, "48x48.png": 48,
    "64x64.png": 64, "128x128.png": 128, "128x128@2x.png": 256, "256x256.png": 256,
}


def render(master, size, out):
    subprocess.run(["convert", master, "-filter", "Lanczos", "-resize", f"{size}x{size}",
                    "-strip", f"PNG32:{out}"], check=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def pack_ico(pngs):
    header = struct.pack("<HHH", 0, 1, len(pngs))
    entries, blobs = b"", b""
    offset = 6 + 16 * len(pngs)
    for size, data in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


def pack_icns(chunks):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in chunks)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main():
    with tempfile.TemporaryDirectory() as tmp:
        master = os.path.join(tmp, "master.png")
        subprocess.run(["convert", *DRAW, "-strip", f"PNG32:{master}"], check=True)
        for name, size in PNG_SIZES.items():
            render(master, size, os.path.join(HERE, name))
        extra = {}
        for size in (512, 1024):
            path = os.path.join(tmp, f"{size}.png")
            render(master, size, path)
            extra[size] = read(path)

    png = {size: read(os.path.join(HERE, name)) for name, size in PNG_SIZES.items()}
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(pack_ico([(s, png[s]) for s in (32, 16, 24, 48, 64, 256)]))
    icns = [(b"icp4", png[16]), (b"icp5", png[32]), (b"icp6", png[64]), (b"ic07", png[128]),
            (b"ic08", png[256]), (b"ic09", extra[512]), (b"ic10", extra[1024])]
    with open(os.path.join(HERE, "icon.icns"), "wb") as f:
        f.write(pack_icns(icns))


if __name__ == "__main__":
    main()
