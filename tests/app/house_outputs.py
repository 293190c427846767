"""Reads back what the shipped house journal leaves in its folder: the pages' pixels (a PNG
reader of its own, over zlib) and the drawing file's lines (ezdxf's strict read and audit).

  house_outputs.py page PNG              the page's size and the box of its dark pixels
  house_outputs.py lines PNG X1 Y1 X2 Y2 ...
                                          the share of points along each segment (pixels)
                                          that have a dark pixel within two pixels
  house_outputs.py colours PNG X Y ...   the colour at each point
  house_outputs.py dxf DXF               the audit's findings, then each LINE's layer and ends
  house_outputs.py rows HTML             each table row of a page (a browser's DOM), its cells'
                                          texts joined by '|'

Prints one line per answer, for the shell test to compare; exits 1 on a file it cannot read.
"""
import struct
import sys
import zlib


class Png:
    """An 8-bit grey, RGB or RGBA picture without interlace, its rows unfiltered bytes."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(path + " is not a PNG file")
        at, idat, header = 8, [], None
        while at + 12 <= len(data):
            (length,) = struct.unpack(">I", data[at:at + 4])
            kind = data[at + 4:at + 8]
            body = data[at + 8:at + 8 + length]
            if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
                raise ValueError(path + ": a damaged " + kind.decode("latin-1") + " chunk")
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                break
            at += 12 + length
        if header is None:
            raise ValueError(path + ": no header")
        self.width, self.height, depth, colour, _, _, interlace = header
        self.channels = {0: 1, 2: 3, 6: 4}.get(colour)
        if depth != 8 or self.channels is None or interlace:
            raise ValueError(path + ": only 8-bit grey, RGB and RGBA without interlace are read")
        raw = zlib.decompress(b"".join(idat))
        n = self.channels
        stride = self.width * n
        low = int.from_bytes(b"\x7f" * stride, "big")
        high = int.from_bytes(b"\x80" * stride, "big")
        self.rows, previous = [], bytes(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], raw[start + 1:start + 1 + stride]
            if kind == 2:
                # Bytewise sums without carries between bytes: the whole row at once.
                a, b = int.from_bytes(line, "big"), int.from_bytes(previous, "big")
                line = (((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(stride, "big")
            elif kind in (1, 3, 4):
                line = bytearray(line)
                for i in range(stride):
                    a = line[i - n] if i >= n else 0
                    b = previous[i]
                    if kind == 1:
                        line[i] = (line[i] + a) & 255
                    elif kind == 3:
                        line[i] = (line[i] + (a + b) // 2) & 255
                    else:
                        c = previous[i - n] if i >= n else 0
                        p = a + b - c
                        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                        line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
                line = bytes(line)
            elif kind != 0:
                raise ValueError(path + ": an unknown row filter")
            self.rows.append(line)
            previous = line

    def at(self, x, y):
        row, i = self.rows[y], x * self.channels
        if self.channels == 1:
            return (row[i], row[i], row[i])
        return (row[i], row[i + 1], row[i + 2])

    def dark(self, x, y):
        r, g, b = self.at(x, y)
        return (r * 3 + g * 6 + b) // 10 < 128


def page(path):
    png = Png(path)
    xs, ys = [], []
    for y, row in enumerate(png.rows):
        if min(row) >= 128:
            continue  # no channel dark enough for a dark pixel
        for x in range(png.width):
            if png.dark(x, y):
                xs.append(x)
                ys.append(y)
    print("size", png.width, png.height)
    if xs:
        print("dark", len(xs), "box", min(xs), min(ys), max(xs), max(ys))
    else:
        print("dark 0")


def lines(path, numbers):
    png = Png(path)

    def dark_near(x, y):
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                if 0 <= x + dx < png.width and 0 <= y + dy < png.height and png.dark(x + dx, y + dy):
                    return True
        return False

    for i in range(0, len(numbers) - 3, 4):
        x1, y1, x2, y2 = numbers[i:i + 4]
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        hits = sum(dark_near(round(x1 + (x2 - x1) * s / steps), round(y1 + (y2 - y1) * s / steps))
                   for s in range(steps + 1))
        print("segment", x1, y1, x2, y2, "covered %.2f" % (hits / (steps + 1)))


def colours(path, numbers):
    png = Png(path)
    for i in range(0, len(numbers) - 1, 2):
        x, y = numbers[i:i + 2]
        print("colour", x, y, *png.at(x, y))


def dxf(path):
    import ezdxf
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for finding in list(auditor.errors) + list(auditor.fixes):
        print("finding", finding.message)
    for entity in doc.modelspace():
        if entity.dxftype() == "LINE":
            s, e = entity.dxf.start, entity.dxf.end
            print("line %s %.3f %.3f %.3f %.3f" % (entity.dxf.layer, s.x, s.y, e.x, e.y))
        else:
            print("entity", entity.dxftype(), entity.dxf.layer)


def rows(path):
    from html.parser import HTMLParser

    class Rows(HTMLParser):
        def __init__(self):
            super().__init__()
            self.rows, self.cell = [], None

        def handle_starttag(self, tag, attrs):
            if tag == "tr":
                self.rows.append([])
            elif tag == "td" and self.rows:
                self.cell = ""

        def handle_endtag(self, tag):
            if tag == "td" and self.cell is not None:
                self.rows[-1].append(self.cell)
                self.cell = None

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data

    parser = Rows()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    for row in parser.rows:
        print("row", "|".join(row))


def main():
    what, path, numbers = sys.argv[1], sys.argv[2], [int(n) for n in sys.argv[3:]] if sys.argv[1] in ("lines", "colours") else []
    try:
        {"page": lambda: page(path), "lines": lambda: lines(path, numbers), "colours": lambda: colours(path, numbers),
         "dxf": lambda: dxf(path), "rows": lambda: rows(path)}[what]()
    except (OSError, ValueError, KeyError, IndexError) as error:
        print("house_outputs:", error, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
