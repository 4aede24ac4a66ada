"""Minimal PNG reading and writing for the scene tools (8-bit RGB or RGBA, standard library only)."""
import struct
import zlib


def read_png(path):
    """Returns (width, height, bytearray of straight RGBA)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos = 8
    idat = bytearray()
    w = h = ctype = depth = 0
    palette = None
    trns = None
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace:
                raise ValueError("%s: only 8-bit, non-interlaced PNGs" % path)
        elif tag == b"PLTE":
            palette = body
        elif tag == b"tRNS":
            trns = body
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    bpp = {6: 4, 2: 3, 0: 1, 4: 2, 3: 1}[ctype]
    raw = zlib.decompress(bytes(idat))
    stride = w * bpp
    prev = bytearray(stride)
    px = bytearray(w * h * 4)
    o = 0
    for y in range(h):
        ft = raw[o]
        line = bytearray(raw[o + 1:o + 1 + stride])
        o += 1 + stride
        if ft == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ft == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ft == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif ft == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        prev = line
        q = y * w * 4
        for x in range(w):
            s = x * bpp
            if ctype == 6:
                px[q:q + 4] = line[s:s + 4]
            elif ctype == 2:
                px[q:q + 4] = bytes((line[s], line[s + 1], line[s + 2], 255))
            elif ctype == 0:
                px[q:q + 4] = bytes((line[s], line[s], line[s], 255))
            elif ctype == 4:
                px[q:q + 4] = bytes((line[s], line[s], line[s], line[s + 1]))
            else:
                k = line[s]
                a = trns[k] if trns is not None and k < len(trns) else 255
                px[q:q + 4] = bytes((palette[3 * k], palette[3 * k + 1], palette[3 * k + 2], a))
            q += 4
    return w, h, px


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def write_png(path, w, h, pixels, channels=4):
    """pixels: straight RGBA (channels=4) or RGB (channels=3), rows top first. Each row is stored with the
    "up" filter, which roughly halves the size of screenshots and costs nothing on flat art."""
    raw = bytearray()
    stride = w * channels
    prev = bytes(stride)
    for y in range(h):
        line = pixels[y * stride:(y + 1) * stride]
        raw.append(2)
        raw += bytes((a - b) & 255 for a, b in zip(line, prev))
        prev = line

    def chunk(tag, body):
        c = struct.pack(">I", len(body)) + tag + body
        return c + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    ctype = {4: 6, 3: 2}[channels]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
