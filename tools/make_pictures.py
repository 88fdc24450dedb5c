#!/usr/bin/python3
"""Makes the built-in pictures and the application icon under assets/.

    /usr/bin/python3 tools/make_pictures.py

Needs Debian's python3-numpy, python3-pil and python3-skimage (the source
photograph comes from the last one). The outputs are committed; the build never
runs this. Running it again gives the same bytes.
"""

import hashlib
import pathlib
import struct
import sys

import numpy as np
from PIL import Image

PHOTO = pathlib.Path("/usr/lib/python3/dist-packages/skimage/data/astronaut.png")
ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"

WIDTH, HEIGHT = 500, 375
LOW, HIGH = 18, 245
# Fewer levels than LOW..HIGH holds; spread evenly, the missing ones are not visible.
LEVEL_COUNT = 206
TEAL = (0, 128, 128)  # red, green, blue

# Triangular noise (sum of two uniforms) of up to this many level steps either
# way: coarse enough that a 5 x 5 mean visibly removes it, fine enough that the
# face stays a face.
NOISE_HALF_WIDTH = 30
NOISE_SEED = 0x5EED_2024


def hash_noise(shape, seed):
    """Uniform floats in [0, 1) from a per-position integer hash.

    A hash of (x, y, seed) instead of a library generator, so the texture does
    not depend on which numpy draws it.
    """
    ys, xs = np.indices(shape, dtype=np.uint64)
    with np.errstate(over="ignore"):
        h = (ys * np.uint64(0x9E3779B97F4A7C15)) ^ (xs * np.uint64(0xC2B2AE3D27D4EB4F))
        h ^= np.uint64(seed)
        # splitmix64 finaliser
        h ^= h >> np.uint64(30)
        h *= np.uint64(0xBF58476D1CE4E5B9)
        h ^= h >> np.uint64(27)
        h *= np.uint64(0x94D049BB133111EB)
        h ^= h >> np.uint64(31)
    return (h >> np.uint64(11)).astype(np.float64) / float(1 << 53)


def source_levels():
    """The source photograph as a HEIGHT x WIDTH array of levels, row 0 at the top."""
    rgb = np.asarray(Image.open(PHOTO).convert("RGB"), dtype=np.float64)
    luma = rgb @ np.array([0.299, 0.587, 0.114])
    # 512 x 512 to 4:3: keep the rows from just above the hair down past the patch.
    photo = Image.fromarray(luma.astype(np.float32), mode="F")
    photo = photo.resize((WIDTH, HEIGHT), Image.Resampling.LANCZOS, box=(0, 8, 512, 392))
    base = np.asarray(photo, dtype=np.float64)

    # Stretch into the level indices with room left for the noise at both ends;
    # the darkest and brightest areas still clip, so both extremes occur.
    top = LEVEL_COUNT - 1
    lo, hi = np.percentile(base, [0.5, 99.5])
    base = 10 + (base - lo) * (top - 20) / (hi - lo)

    noise = (hash_noise(base.shape, NOISE_SEED) + hash_noise(base.shape, NOISE_SEED + 1) - 1.0)
    index = np.clip(np.rint(base + noise * NOISE_HALF_WIDTH), 0, top).astype(np.int64)

    levels = np.rint(np.linspace(LOW, HIGH, LEVEL_COUNT)).astype(np.uint8)
    return levels[index]


def bmp_bytes(rgb):
    """A 24-bit bottom-up BMP of an H x W x 3 array (row 0 at the top, red first)."""
    height, width, _ = rgb.shape
    row_size = (width * 3 + 3) & ~3
    image_size = row_size * height
    offset = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size,
                              2835, 2835, 0, 0)
    pad = bytes(row_size - width * 3)
    rows = [rgb[y, :, ::-1].tobytes() + pad for y in range(height - 1, -1, -1)]
    return file_header + info_header + b"".join(rows)


def read_bmp(data):
    """Reads back exactly the BMP that bmp_bytes writes, checking every field."""
    (sig, size, r1, r2, offset, hsize, width, height, planes, bpp, comp, isize, xres, yres,
     used, important) = struct.unpack_from("<2sIHHIIiiHHIIiiII", data)
    expected = (b"BM", len(data), 0, 0, 54, 40, WIDTH, HEIGHT, 1, 24, 0, WIDTH * HEIGHT * 3,
                2835, 2835, 0, 0)
    got = (sig, size, r1, r2, offset, hsize, width, height, planes, bpp, comp, isize, xres,
           yres, used, important)
    assert got == expected, (got, expected)
    assert len(data) == 54 + WIDTH * HEIGHT * 3
    bgr = np.frombuffer(data, dtype=np.uint8, offset=54).reshape(HEIGHT, WIDTH, 3)
    return bgr[::-1, :, ::-1]


def rounded_square_mask(size, radius):
    c = np.arange(size) + 0.5
    x, y = np.meshgrid(c, c)
    dx = np.maximum(np.maximum(radius - x, x - (size - radius)), 0)
    dy = np.maximum(np.maximum(radius - y, y - (size - radius)), 0)
    return (dx * dx + dy * dy) <= radius * radius


def icon_image():
    """256 x 256 RGBA: a rounded square, noisy gray above the diagonal, smooth below.

    Drawn at 4x and reduced, for smooth edges. The noise is in cells of 32
    pixels and the frame is thick, so both still read when scaled to 16 x 16.
    """
    scale, size = 4, 256
    big = size * scale
    c = np.arange(big) + 0.5
    x, y = np.meshgrid(c, c)

    outer = rounded_square_mask(big, 48 * scale)
    border = 18 * scale
    inner = np.zeros_like(outer)
    inner[border:-border, border:-border] = rounded_square_mask(big - 2 * border,
                                                                (48 - 18) * scale)

    cells = hash_noise((8, 8), 0x1C0) * 0.7 + hash_noise((8, 8), 0x1C1) * 0.3
    noisy = 30 + 215 * cells
    noisy = np.kron(noisy, np.ones((32 * scale, 32 * scale)))
    smooth = 110 + 90 * (x + y) / (2 * big)
    upper_left = (x + y) < big
    gray = np.where(upper_left, noisy, smooth)

    rgb = np.stack([gray, gray, gray], axis=-1)
    # A dark teal frame and diagonal tie the icon to the result picture's colour.
    frame = np.array([0, 90, 90], dtype=np.float64)
    diagonal = np.abs(x + y - big) < 13 * scale
    rgb[outer & ~inner] = frame
    rgb[inner & diagonal] = frame
    alpha = np.where(outer, 255.0, 0.0)

    rgba = np.concatenate([rgb * (alpha[..., None] / 255.0), alpha[..., None]], axis=-1)
    # Reduce premultiplied so the transparent corners do not bleed black.
    small = rgba.reshape(size, scale, size, scale, 4).mean(axis=(1, 3))
    a = small[..., 3:4]
    colour = np.where(a > 0, small[..., :3] * 255.0 / np.maximum(a, 1e-9), 0)
    out = np.concatenate([colour, a], axis=-1)
    return Image.fromarray(np.clip(np.rint(out), 0, 255).astype(np.uint8), mode="RGBA")


def main():
    levels = source_levels()
    source = np.repeat(levels[..., None], 3, axis=-1)
    result = np.broadcast_to(np.array(TEAL, dtype=np.uint8), (HEIGHT, WIDTH, 3))

    distinct = np.unique(levels)
    assert levels.min() == LOW and levels.max() == HIGH, (levels.min(), levels.max())
    assert len(distinct) == LEVEL_COUNT, len(distinct)

    ASSETS.mkdir(exist_ok=True)
    for name, picture in (("source.bmp", source), ("result.bmp", result)):
        data = bmp_bytes(np.ascontiguousarray(picture))
        assert np.array_equal(read_bmp(data), picture), name
        (ASSETS / name).write_bytes(data)

    icon = icon_image()
    # No time or software chunks, so the file depends only on its pixels.
    icon.save(ASSETS / "icon.png", optimize=True)

    for name in ("source.bmp", "result.bmp", "icon.png"):
        data = (ASSETS / name).read_bytes()
        print(f"{name}: {len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()}")
    print(f"source levels: {levels.min()}..{levels.max()}, {len(distinct)} distinct")
    return 0


if __name__ == "__main__":
    sys.exit(main())
