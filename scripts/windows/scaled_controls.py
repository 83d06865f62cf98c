#!/usr/bin/env python3
"""scaled_controls.py BASE.ppm SCALED.ppm FACTOR [CONTROLS CAPTIONS]: whether the editor's
window in SCALED (a picture taken at FACTOR times the dots per inch of BASE, 96) shows every
control of BASE in proportion, as a user would see it.

The controls are found in the pictures themselves, by what a user sees: the pickers, text boxes,
lists, bands and the test area each have a fill of their own colour (the yellow event picker,
the green category pickers, the dark red effect pickers, the cyan value boxes, the blue item list
and band, the black band, the dark grey test area), and the buttons have their edges. For each
control found in BASE the one at the same place in SCALED must be there, FACTOR times as far from
the window's first control and FACTOR times as large, within a pixel or two of rounding; the
text drawn inside it (its ink) must be FACTOR times as wide and as high, so that the fonts keep
their point sizes and nothing is cut off that was whole at 96; and no caption may touch its
control's edge. The captions drawn on the window's face (headings, check boxes, the sets'
labels) are found as lines of glyphs of their colours and compared the same way. BASE must show
at least CONTROLS controls and CAPTIONS captions, so that a change of the style's colours cannot
quietly leave some out. Prints one line per control and caption and exits 1 on any miss, 2 on a
picture it cannot read. Python's standard library only: the Wine stage has no imaging module.
"""

import sys


class Picture:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        at = 0
        # P6: magic, width, height, maximum, each separated by white space, then the pixels.
        while len(fields) < 4:
            while data[at : at + 1].isspace():
                at += 1
            if data[at : at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end : end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"{path} is not an 8-bit PPM picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1 : at + 1 + self.width * self.height * 3]
        if len(self.pixels) != self.width * self.height * 3:
            raise ValueError(f"{path} is cut short")

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]


# The fills by which the controls are told apart, each with the colour family its pixels fall in
# (the Fusion style shades a picker's fill, so a family is a range, not one value).
def yellow(r, g, b):
    # Its edge is a darker olive, its fill shaded towards white.
    return r > 150 and abs(r - g) < 15 and b < r - 30


def green(r, g, b):
    return g > r + 40 and g > b + 40 and abs(r - b) < 40


def dark_red(r, g, b):
    return r > g + 60 and r > b + 60 and abs(g - b) < 40 and g < 120


def cyan(r, g, b):
    return r < 80 and g > 200 and b > 200


def blue(r, g, b):
    # The item list's picked row is a lighter blue inside the list's own.
    return b > 200 and r < 90 and g < 170


def black(r, g, b):
    return r < 40 and g < 40 and b < 40


def dark_grey(r, g, b):
    # The test area's own grey (64); its scroll bars' grooves are a lighter shade.
    return 56 <= r <= 72 and abs(r - g) < 6 and abs(r - b) < 6


FILLS = [
    ("yellow", yellow),
    ("green", green),
    ("dark red", dark_red),
    ("cyan", cyan),
    ("blue", blue),
    ("black", black),
    ("dark grey", dark_grey),
]


class Box:
    def __init__(self, kind, left, top, right, bottom):
        self.kind = kind
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    @property
    def width(self):
        return self.right - self.left + 1

    @property
    def height(self):
        return self.bottom - self.top + 1

    def __repr__(self):
        return f"{self.kind} {self.width}x{self.height} at {self.left},{self.top}"


def filled_boxes(picture, kind, family, scale):
    """The solid areas of FAMILY: connected runs of its pixels that fill most of their bounding
    box and are larger than any glyph of text drawn in that colour."""
    w, h = picture.width, picture.height
    member = bytearray(w * h)
    px = picture.pixels
    for i in range(w * h):
        if family(px[3 * i], px[3 * i + 1], px[3 * i + 2]):
            member[i] = 1
    seen = bytearray(w * h)
    boxes = []
    least_side = 10 * scale
    for start in range(w * h):
        if not member[start] or seen[start]:
            continue
        seen[start] = 1
        stack = [start]
        pixels = []
        while stack:
            i = stack.pop()
            pixels.append(i)
            x = i % w
            for j in (i - 1 if x > 0 else -1, i + 1 if x + 1 < w else -1, i - w, i + w):
                if 0 <= j < w * h and member[j] and not seen[j]:
                    seen[j] = 1
                    stack.append(j)
        if len(pixels) < least_side * least_side * 4:
            continue
        box = solid_part(kind, pixels, w, scale)
        if box and box.width >= 4 * least_side and box.height >= least_side:
            boxes.append(box)
    return boxes


def solid_part(kind, pixels, w, scale):
    """The control an area of one fill is: its bounding box cut down to the widest band of rows,
    then of columns, then of rows again, that the area fills by a twelfth or more (text may
    cover the rest of a band's column), a gap of a glyph's stroke bridged. At a fractional scale
    a style may leave a sliver of a widget's background showing beside its scroll bar, or in the
    corner between two; it joins the area only through an edge line, across the scroll bar's
    width, and is no part of what the user takes for the control."""
    points = [divmod(i, w) for i in pixels]  # (y, x)
    top, bottom = min(y for y, _ in points), max(y for y, _ in points)
    left, right = min(x for _, x in points), max(x for _, x in points)

    def widest(counts, first, last, across):
        bands = []
        for k in range(first, last + 1):
            if counts.get(k, 0) * 12 >= across:
                if bands and k - bands[-1][1] <= 1 + 4 * scale:
                    bands[-1][1] = k
                else:
                    bands.append([k, k])
        return max(bands, key=lambda band: band[1] - band[0], default=None)

    for turn in range(3):
        counts = {}
        for y, x in points:
            if top <= y <= bottom and left <= x <= right:
                k = x if turn == 1 else y
                counts[k] = counts.get(k, 0) + 1
        if turn == 1:
            band = widest(counts, left, right, bottom - top + 1)
        else:
            band = widest(counts, top, bottom, right - left + 1)
        if band is None:
            return None
        if turn == 1:
            left, right = band
        else:
            top, bottom = band
    return Box(kind, left, top, right, bottom)


def button_boxes(picture, scale):
    """The push buttons: a top and a bottom edge of the style's mid grey, as long as each other,
    one above the other, at least a hundred pixels wide at 96 dots per inch. An edge drawn at a
    fractional place may cover two rows."""
    w, h = picture.width, picture.height
    least = int(100 * scale)
    edges = []  # [first row, last row, left, right]
    for y in range(h):
        x = 0
        while x < w:
            r, g, b = picture.rgb(x, y)
            if 150 <= r <= 200 and r == g == b:
                start = x
                while x < w and picture.rgb(x, y) == (r, g, b):
                    x += 1
                if x - start >= least:
                    for edge in edges:
                        if edge[1] == y - 1 and abs(edge[2] - start) <= 1 and abs(edge[3] - (x - 1)) <= 1:
                            edge[1] = y
                            break
                    else:
                        edges.append([y, y, start, x - 1])
            else:
                x += 1
    boxes = []
    used = set()
    for i, (top, _, left, right) in enumerate(edges):
        if i in used:
            continue
        for j in range(i + 1, len(edges)):
            first, bottom, left2, right2 = edges[j]
            if j in used or abs(left2 - left) > 2 or abs(right2 - right) > 2:
                continue
            if first - top > 40 * scale:
                break
            if first - top >= 12 * scale:
                used.update((i, j))
                # The rounded corners leave the edges a pixel short of the sides.
                boxes.append(Box("button", min(left, left2) - 1, top, max(right, right2) + 1, bottom))
                break
    return boxes


# The text colour of each kind of control, told from its fill: blue on the event picker, black on
# the category pickers, the value boxes and the buttons, light yellow on the effect pickers,
# light yellow or light red on the blue list and band, red on the black band, pink on the test
# area. Pixels half way between (anti-aliasing) count as neither, so that the ink's extent does
# not hang on how a renderer smooths an edge.
INK = {
    "yellow": lambda r, g, b: b > r + 80,
    "green": lambda r, g, b: g < 120,
    "dark red": lambda r, g, b: g > 150,
    "cyan": lambda r, g, b: g < 120,
    "blue": lambda r, g, b: r > 150,
    "black": lambda r, g, b: r > 120,
    "dark grey": lambda r, g, b: r > 150,
    "button": lambda r, g, b: max(r, g, b) < 120,
}

# Kinds whose caption is centred in the control: one that touches either side is cut off.
CENTRED = ("black", "button")


def ink(picture, box, scale):
    """Where the first line of text is drawn inside BOX, well inside its edges and left of a
    picker's arrow: (left, top, right, bottom, touches a side), or None."""
    margin = max(2, round(2 * scale))
    left_end, right_end = box.left + margin, box.right - margin
    if box.kind in ("yellow", "green", "dark red"):
        right_end = box.right - round(17 * scale)
    stands_out = INK[box.kind]
    rows = {}
    for y in range(box.top + margin, box.bottom - margin + 1):
        xs = [x for x in range(left_end, right_end + 1) if stands_out(*picture.rgb(x, y))]
        if xs:
            rows[y] = (xs[0], xs[-1])
    if not rows:
        return None
    # The first line of text only: the item list's lines are rows of the list, whose heights
    # round at each scale on their own.
    top = bottom = min(rows)
    while bottom + 1 in rows:
        bottom += 1
    left = min(rows[y][0] for y in range(top, bottom + 1))
    right = max(rows[y][1] for y in range(top, bottom + 1))
    return left, top, right, bottom, left <= left_end or right >= right_end


def controls(picture, scale):
    found = []
    for kind, family in FILLS:
        found.extend(filled_boxes(picture, kind, family, scale))
    found.extend(button_boxes(picture, scale))
    # Wine's title bar is blue too, and the frame is none of the editor's.
    return [box for box in found if box.width < 0.9 * picture.width]


# The captions drawn straight on the window's face, by their colours: the black headings and
# check boxes, the blue and red labels of the sets.
FACE_INKS = [
    ("black caption", lambda r, g, b: max(r, g, b) < 90),
    ("blue caption", lambda r, g, b: b > 180 and r < 100 and g < 100),
    ("red caption", lambda r, g, b: r > 180 and g < 100 and b < 100),
]


def on_face(c):
    """Whether colour C is the window's face: a light grey, shaded a little near the top and the
    group's edge, never the white of the text areas."""
    r, g, b = c
    return 200 <= r <= 250 and abs(r - g) <= 3 and abs(r - b) <= 3


def face_captions(picture, found, scale):
    """The lines of text on the window's face, each the box of its glyphs, joined across the
    gaps between glyphs. Only what lies among the controls found counts: not the menu bar or
    the frame's caption above them, not the note right of the original area and below its band
    (its lines wrap by each glyph's width, which the fonts set differently at each size), not
    text inside a control; and a line counts only where the face surrounds it."""
    w, h = picture.width, picture.height
    top = min(b.top for b in found) - round(6 * scale)
    bottom = max(b.bottom for b in found)
    left = min(b.left for b in found)
    # The set's labels reach further right than any control.
    right = w - 1
    band = next((b for b in found if b.kind == "black"), None)
    if band is None:
        # Without the band the note cannot be told from the captions; the band's own miss says
        # what is wrong.
        return []
    inside = bytearray(w * h)
    for b in found:
        for y in range(max(0, b.top - 2), min(h, b.bottom + 3)):
            inside[y * w + max(0, b.left - 2) : y * w + min(w, b.right + 3)] = b"\1" * (
                min(w, b.right + 3) - max(0, b.left - 2))
    # As wide as a glyph: a caption's words are set apart by a space at most.
    join = round(14 * scale)
    lines = []
    for kind, family in FACE_INKS:
        # Ink pixels, each widened by the join to the right and a pixel down, so that the glyphs
        # of one line meet.
        mask = bytearray(w * h)
        for y in range(max(0, top), min(h - 1, bottom + 1)):
            # The note: right of the original area's band, from the band down.
            end_x = band.right if y >= band.top else right
            for x in range(left, end_x + 1):
                i = y * w + x
                if not inside[i] and family(*picture.rgb(x, y)):
                    end = min(right, x + join)
                    mask[i : y * w + end + 1] = b"\1" * (end - x + 1)
                    mask[i + w] = 1
        seen = bytearray(w * h)
        for start in range(w * h):
            if not mask[start] or seen[start]:
                continue
            seen[start] = 1
            stack = [start]
            x0, y0, x1, y1 = w, h, -1, -1
            while stack:
                i = stack.pop()
                y, x = divmod(i, w)
                x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
                for j in (i - 1, i + 1, i - w, i + w):
                    if 0 <= j < w * h and mask[j] and not seen[j]:
                        seen[j] = 1
                        stack.append(j)
            # Back from the widening to the glyphs themselves.
            box = Box(kind, x0, y0, x1, y1)
            glyphs = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
                      if not inside[y * w + x] and family(*picture.rgb(x, y))]
            if not glyphs:
                continue
            box = Box(kind, min(x for x, _ in glyphs), min(y for _, y in glyphs),
                      max(x for x, _ in glyphs), max(y for _, y in glyphs))
            # One line of text, not a frame or a scroll bar's dark edge.
            if not 6 * scale <= box.height <= 24 * scale or box.width < 10 * scale:
                continue
            ring = [picture.rgb(x, y) for x in range(box.left - 2, box.right + 3)
                    for y in (box.top - 2, box.bottom + 2) if 0 <= x < w and 0 <= y < h]
            ring += [picture.rgb(x, y) for y in range(box.top - 2, box.bottom + 3)
                     for x in (box.left - 2, box.right + 2) if 0 <= x < w and 0 <= y < h]
            if ring and sum(1 for c in ring if on_face(c)) >= 0.8 * len(ring):
                lines.append(box)
    return lines


def compare_captions(base, scaled, base_found, scaled_found, factor, misses):
    """Each caption on the face at 96 must be at its place scaled, as high within a pixel or two
    and as wide within a tenth (see the text of the controls), aligned on its left, its right or
    its middle; the same captions and no others. A glyph's side bearing, drawn from a bitmap at
    96 and from the outline above, may move a caption's ink by a few pixels more than a control
    moves."""
    slack = 3 + 2 * factor
    base_lines = face_captions(base, base_found, 1.0)
    scaled_lines = face_captions(scaled, scaled_found, factor)
    base_x, base_y = min(b.left for b in base_found), min(b.top for b in base_found)
    scaled_x, scaled_y = min(b.left for b in scaled_found), min(b.top for b in scaled_found)
    remaining = list(scaled_lines)
    fitted = 0
    for line in base_lines:
        want_left = scaled_x + (line.left - base_x) * factor
        want_right = scaled_x + (line.right + 1 - base_x) * factor - 1
        want_top = scaled_y + (line.top - base_y) * factor
        want_width, want_height = line.width * factor, line.height * factor
        match = None
        for candidate in remaining:
            if candidate.kind != line.kind or abs(candidate.top - want_top) > slack + 1:
                continue
            aligned = min(abs(candidate.left - want_left), abs(candidate.right - want_right),
                          abs((candidate.left + candidate.right) - (want_left + want_right)) / 2)
            if aligned <= slack:
                match = candidate
                break
        if match is None:
            misses.append(f"{line} at 96 dpi: no such caption at {round(want_left)},"
                          f"{round(want_top)} (wanted {round(want_width)}x{round(want_height)})")
            continue
        remaining = [c for c in remaining if c is not match]
        text = f"{line} -> {match} (wanted {round(want_width)}x{round(want_height)})"
        if (abs(match.width - want_width) > 3 + 0.1 * want_width
                or abs(match.height - want_height) > 2 + factor):
            misses.append(f"{text}: not in proportion (a font not at its size, or cut off)")
            continue
        fitted += 1
        print(f"ok {text}")
    for candidate in remaining:
        misses.append(f"{candidate} at this scale has no caption at 96 dpi")
    return fitted, len(base_lines)


def main():
    if len(sys.argv) not in (4, 6):
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    try:
        base = Picture(sys.argv[1])
        scaled = Picture(sys.argv[2])
        factor = float(sys.argv[3])
        least = int(sys.argv[4]) if len(sys.argv) == 6 else 1
        least_captions = int(sys.argv[5]) if len(sys.argv) == 6 else 0
    except (OSError, ValueError) as e:
        print(f"scaled_controls: {e}", file=sys.stderr)
        return 2
    base_controls = controls(base, 1.0)
    scaled_controls = controls(scaled, factor)
    if len(base_controls) < least:
        for box in base_controls:
            print(f"found {box}")
        print(f"MISS only {len(base_controls)} controls found at 96 dpi, not {least}")
        return 1
    if not scaled_controls:
        print(f"MISS no control found at {factor:g} times 96 dpi")
        return 1

    # Where the window's controls begin in each picture: Wine's frame and menu bar scale by their
    # own rules, so positions are compared from there, not from the picture's corner.
    def origin(found):
        return min(b.left for b in found), min(b.top for b in found)

    misses = []
    # A pixel of rounding for each edge of the control, and one more where the style draws a
    # line at a fractional place.
    slack = 2 + factor
    base_x, base_y = origin(base_controls)
    scaled_x, scaled_y = origin(scaled_controls)
    remaining = list(scaled_controls)
    controls_fitted = 0
    for box in base_controls:
        want = Box(box.kind, scaled_x + round((box.left - base_x) * factor),
                   scaled_y + round((box.top - base_y) * factor),
                   scaled_x + round((box.right + 1 - base_x) * factor) - 1,
                   scaled_y + round((box.bottom + 1 - base_y) * factor) - 1)
        match = None
        for candidate in remaining:
            if (candidate.kind == box.kind and abs(candidate.left - want.left) <= slack
                    and abs(candidate.top - want.top) <= slack):
                match = candidate
                break
        if match is None:
            misses.append(f"{box} at 96 dpi: nothing of its colour at {want.left},{want.top} "
                          f"(wanted {want.width}x{want.height})")
            continue
        remaining = [c for c in remaining if c is not match]
        line = f"{box} -> {match} (wanted {want.width}x{want.height} at {want.left},{want.top})"
        if abs(match.width - want.width) > slack or abs(match.height - want.height) > slack:
            misses.append(f"{line}: not in proportion")
            continue
        base_ink = ink(base, box, 1.0)
        scaled_ink = ink(scaled, match, factor)
        if base_ink is None:
            controls_fitted += 1
            print(f"ok {line}, no text")
            continue
        if scaled_ink is None:
            misses.append(f"{line}: its text is gone")
            continue
        bw, bh = base_ink[2] - base_ink[0] + 1, base_ink[3] - base_ink[1] + 1
        sw, sh = scaled_ink[2] - scaled_ink[0] + 1, scaled_ink[3] - scaled_ink[1] + 1
        # A font's height follows its point size to the pixel; its width less so: at the small
        # sizes of 96 dpi a Japanese face draws from its bitmap strikes, wider set than its
        # outlines at 120 and 144 (seen: a caption 1.40 times as wide at 1.5 times the size).
        text_slack_w = 3 + 0.1 * bw * factor
        text_slack_h = 2 + factor
        text = f"text {bw}x{bh} -> {sw}x{sh}"
        if abs(sw - bw * factor) > text_slack_w or abs(sh - bh * factor) > text_slack_h:
            misses.append(f"{line}: {text}, not {round(bw * factor)}x{round(bh * factor)}")
            continue
        if box.kind in CENTRED and scaled_ink[4]:
            misses.append(f"{line}: {text}, its caption touches the side (cut off)")
            continue
        controls_fitted += 1
        print(f"ok {line}, {text}")
    for candidate in remaining:
        misses.append(f"{candidate} at this scale has no control at 96 dpi")
    captions, caption_count = compare_captions(base, scaled, base_controls, scaled_controls,
                                               factor, misses)
    if caption_count < least_captions:
        misses.append(f"only {caption_count} captions found at 96 dpi, not {least_captions}")
    for miss in misses:
        print(f"MISS {miss}")
    print(f"{controls_fitted} of {len(base_controls)} controls and {captions} of {caption_count} "
          f"captions in proportion at {factor:g} times 96 dpi")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
