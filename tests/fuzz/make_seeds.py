#!/usr/bin/env python3
"""Writes the fuzz harnesses' seed corpora from the built-in assets, plus small variants.

Run from anywhere; the corpora are committed, so the build never needs Python:
    tests/fuzz/make_seeds.py
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
ASSETS = HERE.parent.parent / "assets"
ITEM_MARK = b"\n#item#\n"  # the reader harness's item separator, see reader_fuzzer.cpp


def bmp(width, height, pixel, image_size=None, top_down=False):
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for stored_row in range(height):
        y = stored_row if top_down else height - 1 - stored_row
        row = b"".join(bytes(pixel(x, y)) for x in range(width))
        rows.append(row + bytes(row_bytes - len(row)))
    pixels = b"".join(rows)
    if image_size is None:
        image_size = len(pixels)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, 24, 0,
                       image_size, 2835, 2835, 0, 0)
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
    return header + info + pixels


def stored(bmp_bytes):
    return bytes([7]) + b"TBitmap" + struct.pack("<I", len(bmp_bytes)) + bmp_bytes


def gradient(x, y):
    return ((x * 37 + y * 11) & 0xFF, (x * 5) & 0xFF, (y * 71) & 0xFF)  # blue, green, red


def small_bmps():
    return {
        "1x1": bmp(1, 1, gradient),
        "2x3_padded": bmp(2, 3, gradient),
        "3x2_top_down": bmp(3, 2, gradient, top_down=True),
        "5x1_image_size_0": bmp(5, 1, gradient, image_size=0),
        "8x8_gray": bmp(8, 8, lambda x, y: ((x * y * 9) & 0xFF,) * 3),
    }


def write(folder, name, data):
    path = HERE / "corpus" / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    source = (ASSETS / "source.bmp").read_bytes()
    result = (ASSETS / "result.bmp").read_bytes()
    write("decoder", "source.picture", stored(source))
    write("decoder", "result.picture", stored(result))
    for name, data in small_bmps().items():
        write("decoder", name + ".picture", stored(data))
        write("decoder", name + ".bmp", data)

    form = ASSETS / "Unit1.form"
    if form.exists():
        text = form.read_bytes()
        write("reader", "Unit1", text + ITEM_MARK + stored(source) + ITEM_MARK + stored(result))
        tiny = small_bmps()
        write("reader", "Unit1_small_pictures",
              text + ITEM_MARK + stored(tiny["2x3_padded"]) + ITEM_MARK + stored(tiny["1x1"]))
        write("reader", "Unit1_no_pictures", text)
        # The scaling to another resolution at the limits the reader allows.
        extreme = (text.replace(b"PixelsPerInch = 96", b"PixelsPerInch = 5")
                   .replace(b"Font.Height = -11", b"Font.Height = -1000")
                   .replace(b"TextHeight = 13", b"TextHeight = 1")
                   .replace(b"Left = 424", b"Left = 32767").replace(b"Top = 504", b"Top = 32767")
                   .replace(b"Width = 129", b"Width = 32767").replace(b"Height = 33", b"Height = 32767"))
        write("reader", "Unit1_extreme_scaling",
              extreme + ITEM_MARK + stored(tiny["2x3_padded"]) + ITEM_MARK + stored(tiny["1x1"]))


if __name__ == "__main__":
    main()
