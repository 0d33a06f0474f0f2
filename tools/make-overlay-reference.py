#!/usr/bin/env python3
"""Writes "OverlayRenderingReference.pdf", the designer's reference for gauge authors who edit
a gauge file (.cwg) by hand, into resources/ (or the file given with --out). The pages are
drawn through Cairo's PDF surface (the system's libcairo, reached with ctypes) in A4 with the
PDF base fonts. Run from the repository root."""
import argparse
import ctypes
import ctypes.util
import os
import sys

WIDTH, HEIGHT = 595.0, 842.0  # A4 in points
MARGIN = 56.0

TITLE = "Dialwright \u2013 Gauge File Reference"

# (kind, text): "h" heading, "p" paragraph, "c" code line, "k" key and meaning (key|meaning).
CONTENT = [
    ("p", "A gauge is a UTF-8 JSON file with the extension .cwg. Its pictures lie in the gauge's "
          "folder (usually in its \"images\" folder) and are named relative to the file. The designer "
          "edits the common properties; every other property is edited here, in the file itself. "
          "The designer watches the file: when it changes, the gauge is reloaded (with unsaved "
          "edits in the designer, you are asked first)."),
    ("h", "The gauge"),
    ("k", "frame|The gauge's rectangle: {\"x\", \"y\", \"width\", \"height\"} in points."),
    ("k", "supportedTypes|The value types the gauge shows (\"speed\", \"altitude\", ...)."),
    ("k", "unsupportedTypes|Value types the gauge is never offered for."),
    ("k", "thumbnailPath|A picture shown for the gauge in lists."),
    ("k", "components|The elements, drawn in order: the first lies at the bottom."),
    ("h", "Every element"),
    ("k", "type|\"text\", \"image\", \"trackLine\", \"graphLine\" or \"group\"."),
    ("k", "frame|The element's rectangle within the gauge."),
    ("k", "auxiliaryType|The value type the element shows; none: the gauge's own."),
    ("k", "colorStyle|\"background\", \"accent\", \"accent2\", \"autoForeground\" or \"custom\"."),
    ("k", "color|The colour of the custom style."),
    ("k", "manipulation, manipulations|How the value moves, turns or scales the element."),
    ("k", "hideWhenUnknown|true: the element is hidden while its value is unknown."),
    ("h", "Texts"),
    ("k", "textValue|The text of a custom text."),
    ("k", "autoTextType|An automatic text: \"value\", \"unit\", \"label\", \"labelAndValue\", "
          "\"labelAndUnit\", \"valueAndUnit\", \"labelValueUnit\" or \"intervalMarking\"."),
    ("k", "fontFamily, fontSize|The font (a family such as \"sans-serif\" or an installed font) "
          "and its size in points."),
    ("k", "horizontalAlign, verticalAlign|The text's alignment at its anchor."),
    ("k", "valuePrecision|The number of decimals of a value."),
    ("h", "Interval markings"),
    ("p", "The texts of kind \"intervalMarking\" that are direct children of one group are its "
          "markings. They are numbered in order and each shows the value of its step of the range: "
          "the range of the group's manipulations, else \"minValue\" and \"maxValue\" of the group, "
          "else the range of the value itself. \"minInterval\" is the smallest step."),
    ("h", "Pictures"),
    ("k", "imagePath|The picture file, relative to the gauge's folder (no \"..\")."),
    ("k", "autoImageType|\"icon\": the icon of the value type instead of a file."),
    ("k", "isLogo|true: the picture is the gauge's logo."),
    ("h", "Track and graph lines"),
    ("k", "padding, thickness, trackColor|The track line's margin, width and colour."),
    ("k", "trackKnobComponents|The elements drawn at the current position of the track."),
    ("k", "lineWidth, lineColor, bottomFillColor|The graph line and the area below it."),
    ("k", "xAxisMarkerComponent, yAxisMarkerComponent, lineMarkerComponent|Elements drawn at the "
          "graph's current value."),
    ("h", "Groups"),
    ("k", "components|The group's own elements, drawn in order."),
    ("k", "minValue, maxValue|The range of the group's interval markings."),
    ("h", "An example"),
    ("c", "{"),
    ("c", "  \"frame\": {\"x\": 0, \"y\": 0, \"width\": 300, \"height\": 120},"),
    ("c", "  \"supportedTypes\": [\"speed\"],"),
    ("c", "  \"components\": ["),
    ("c", "    {\"type\": \"text\", \"autoTextType\": \"valueAndUnit\","),
    ("c", "     \"frame\": {\"x\": 10, \"y\": 10, \"width\": 200, \"height\": 40},"),
    ("c", "     \"fontFamily\": \"sans-serif\", \"fontSize\": 28, \"colorStyle\": \"accent\"},"),
    ("c", "    {\"type\": \"image\", \"imagePath\": \"images/dial.png\","),
    ("c", "     \"frame\": {\"x\": 220, \"y\": 10, \"width\": 80, \"height\": 80}}"),
    ("c", "  ]"),
    ("c", "}"),
]


class Cairo:
    def __init__(self):
        name = ctypes.util.find_library("cairo") or "libcairo.so.2"
        self.lib = ctypes.CDLL(name)
        lib = self.lib
        lib.cairo_pdf_surface_create.restype = ctypes.c_void_p
        lib.cairo_pdf_surface_create.argtypes = [ctypes.c_char_p, ctypes.c_double, ctypes.c_double]
        lib.cairo_create.restype = ctypes.c_void_p
        lib.cairo_create.argtypes = [ctypes.c_void_p]
        for fn, args in {
            "cairo_destroy": [ctypes.c_void_p],
            "cairo_surface_destroy": [ctypes.c_void_p],
            "cairo_surface_finish": [ctypes.c_void_p],
            "cairo_show_page": [ctypes.c_void_p],
            "cairo_move_to": [ctypes.c_void_p, ctypes.c_double, ctypes.c_double],
            "cairo_line_to": [ctypes.c_void_p, ctypes.c_double, ctypes.c_double],
            "cairo_rectangle": [ctypes.c_void_p] + [ctypes.c_double] * 4,
            "cairo_fill": [ctypes.c_void_p],
            "cairo_stroke": [ctypes.c_void_p],
            "cairo_set_line_width": [ctypes.c_void_p, ctypes.c_double],
            "cairo_set_source_rgb": [ctypes.c_void_p] + [ctypes.c_double] * 3,
            "cairo_select_font_face": [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int],
            "cairo_set_font_size": [ctypes.c_void_p, ctypes.c_double],
            "cairo_show_text": [ctypes.c_void_p, ctypes.c_char_p],
            "cairo_text_extents": [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p],
        }.items():
            getattr(lib, fn).argtypes = args
            getattr(lib, fn).restype = None
        lib.cairo_surface_status.restype = ctypes.c_int
        lib.cairo_surface_status.argtypes = [ctypes.c_void_p]


class Extents(ctypes.Structure):
    _fields_ = [(n, ctypes.c_double) for n in ("x_bearing", "y_bearing", "width", "height", "x_advance", "y_advance")]


class Writer:
    def __init__(self, cairo, path):
        self.c = cairo.lib
        self.surface = self.c.cairo_pdf_surface_create(path.encode(), WIDTH, HEIGHT)
        self.cr = self.c.cairo_create(self.surface)
        self.cairo = cairo
        self.page = 0
        self.new_page()

    def font(self, family, bold, size):
        self.c.cairo_select_font_face(self.cr, family.encode(), 0, 1 if bold else 0)
        self.c.cairo_set_font_size(self.cr, size)

    def width_of(self, text):
        e = Extents()
        self.c.cairo_text_extents(self.cr, text.encode(), ctypes.byref(e))
        return e.x_advance

    def text(self, x, y, text, rgb=(0.1, 0.1, 0.1)):
        self.c.cairo_set_source_rgb(self.cr, *rgb)
        self.c.cairo_move_to(self.cr, x, y)
        self.c.cairo_show_text(self.cr, text.encode())

    def new_page(self):
        if self.page:
            self.footer()
            self.c.cairo_show_page(self.cr)
        self.page += 1
        self.y = MARGIN
        if self.page == 1:
            self.c.cairo_set_source_rgb(self.cr, 0.13, 0.33, 0.6)
            self.c.cairo_rectangle(self.cr, 0, 0, WIDTH, 92)
            self.c.cairo_fill(self.cr)
            self.font("sans-serif", True, 22)
            self.text(MARGIN, 56, TITLE, (1, 1, 1))
            self.y = 128

    def footer(self):
        self.font("sans-serif", False, 8)
        self.text(MARGIN, HEIGHT - 28, "Talvex Dialwright \u00b7 page %d" % self.page, (0.45, 0.45, 0.45))

    def need(self, height):
        if self.y + height > HEIGHT - MARGIN:
            self.new_page()

    def wrap(self, text, width, separator=" "):
        lines, line = [], ""
        for word in text.split(separator):
            candidate = word if not line else line + separator + word
            if self.width_of(candidate) <= width or not line:
                line = candidate
            else:
                lines.append(line)
                line = word
        if line:
            lines.append(line)
        return lines

    def heading(self, text):
        self.need(40)
        self.y += 12
        self.font("sans-serif", True, 13)
        self.text(MARGIN, self.y, text, (0.13, 0.33, 0.6))
        self.c.cairo_set_source_rgb(self.cr, 0.75, 0.8, 0.88)
        self.c.cairo_set_line_width(self.cr, 0.6)
        self.c.cairo_move_to(self.cr, MARGIN, self.y + 5)
        self.c.cairo_line_to(self.cr, WIDTH - MARGIN, self.y + 5)
        self.c.cairo_stroke(self.cr)
        self.y += 20

    def paragraph(self, text):
        self.font("serif", False, 10.5)
        for line in self.wrap(text, WIDTH - 2 * MARGIN):
            self.need(14)
            self.text(MARGIN, self.y, line)
            self.y += 14
        self.y += 6

    def key(self, key, meaning):
        column = 190.0
        self.font("monospace", True, 9)
        keys = self.wrap(key, column - 12, ", ")
        keys = [k + "," for k in keys[:-1]] + keys[-1:]
        self.font("serif", False, 10)
        lines = self.wrap(meaning, WIDTH - MARGIN - (MARGIN + column))
        rows = max(len(keys), len(lines))
        self.need(rows * 13 + 4)
        self.font("monospace", True, 9)
        for i, k in enumerate(keys):
            self.text(MARGIN, self.y + i * 13, k, (0.3, 0.15, 0.05))
        self.font("serif", False, 10)
        for i, line in enumerate(lines):
            self.text(MARGIN + column, self.y + i * 13, line)
        self.y += rows * 13 + 4

    def code(self, line):
        self.need(12)
        self.c.cairo_set_source_rgb(self.cr, 0.95, 0.95, 0.93)
        self.c.cairo_rectangle(self.cr, MARGIN, self.y - 9, WIDTH - 2 * MARGIN, 12)
        self.c.cairo_fill(self.cr)
        self.font("monospace", False, 8.5)
        self.text(MARGIN + 6, self.y, line, (0.15, 0.15, 0.15))
        self.y += 12

    def close(self):
        self.footer()
        self.c.cairo_show_page(self.cr)
        self.c.cairo_destroy(self.cr)
        self.c.cairo_surface_finish(self.surface)
        status = self.c.cairo_surface_status(self.surface)
        self.c.cairo_surface_destroy(self.surface)
        return status


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join("resources", "OverlayRenderingReference.pdf"),
                        help="the PDF file to write")
    args = parser.parse_args()
    writer = Writer(Cairo(), args.out)
    for kind, text in CONTENT:
        if kind == "h":
            writer.heading(text)
        elif kind == "p":
            writer.paragraph(text)
        elif kind == "k":
            key, meaning = text.split("|", 1)
            writer.key(key, meaning)
        else:
            writer.code(text)
    status = writer.close()
    if status != 0:
        print("cairo could not write %s (status %d)" % (args.out, status), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
