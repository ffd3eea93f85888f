#!/usr/bin/env python3
"""Writes the sample files of the reading scenario: a small EPUB book
(sample.epub, three chapters and a contents file), the same book as EPUB 3
writes it (navigation.epub: no contents file, a navigation document with a
nested list instead), the first book with every element of its container,
package and contents files under a prefix (prefixed.epub), the first book as
some converters write it (converted.epub: its contents file beside the package
folder, named "../toc.ncx"), a two-page PDF book
(guide.pdf), and into the sample bundle the simple PDF screen's document
(ZIVIRI7369[5].pdf) and the page-turn sound (button20.mp3, a few silent
frames). Run it from this folder when the samples need to change."""

import os
import re
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLE = os.path.join(HERE, "..", "bundle")


def chapter(n, title):
    paragraphs = "".join(
        f"<p>Paragraph {i} of chapter {n}: the reader lays this text out in pages one screen wide.</p>\n"
        for i in range(1, 4))
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            f"<head><title>{title}</title></head><body>\n<h1>{title}</h1>\n{paragraphs}</body></html>\n")


def write_zip(path, files):
    """The book's archive: the mimetype first and stored, then `files` and the
    three chapters, deflated, all dated alike so that the bytes stay the same."""
    chapters = [("OEBPS/Text/one.xhtml", chapter(1, "Beginnings")), ("OEBPS/Text/two.xhtml", chapter(2, "Middles")),
                ("OEBPS/Text/three.xhtml", chapter(3, "Endings"))]
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        for name, text in files + chapters:
            info = zipfile.ZipInfo(name, date_time=(2015, 6, 1, 12, 0, 0))
            z.writestr(info, text, compress_type=zipfile.ZIP_DEFLATED)


def with_prefix(xml, prefix, uri):
    """`xml` with every element under `prefix`, bound to `uri`, as some tools write it."""
    xml = re.sub(r"<(/?)([A-Za-z]+)", rf"<\1{prefix}:\2", xml)
    return xml.replace(f' xmlns="{uri}"', f' xmlns:{prefix}="{uri}"')


# Both books' container file: one package, OEBPS/content.opf.
CONTAINER = ('<?xml version="1.0"?>\n<container version="1.0" '
             'xmlns="urn:oasis:names:tc:opendocument:xmlns:container">\n<rootfiles>\n'
             '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>\n'
             '</rootfiles>\n</container>\n')


def write_epub(path, prefixed=False, converted=False):
    """The sample book; `converted` puts its contents file beside the package
    folder, as the package names it ("../toc.ncx"), its targets relative to it."""
    container = CONTAINER
    ncx_href = "../toc.ncx" if converted else "toc.ncx"
    package = ('<?xml version="1.0"?>\n<package xmlns="http://www.idpf.org/2007/opf" version="2.0">\n'
               '<metadata><title>Sample Book</title></metadata>\n<manifest>\n'
               f'<item id="ncx" href="{ncx_href}" media-type="application/x-dtbncx+xml"/>\n'
               '<item id="c1" href="Text/one.xhtml" media-type="application/xhtml+xml"/>\n'
               '<item id="c2" href="Text/two.xhtml" media-type="application/xhtml+xml"/>\n'
               '<item id="c3" href="Text/three.xhtml" media-type="application/xhtml+xml"/>\n'
               '</manifest>\n<spine toc="ncx">\n'
               '<itemref idref="c1"/>\n<itemref idref="c2"/>\n<itemref idref="c3"/>\n'
               '</spine>\n</package>\n')
    points = "".join(
        f'<navPoint id="p{n}" playOrder="{n}"><navLabel><text>{title}</text></navLabel>'
        f'<content src="{"OEBPS/" if converted else ""}Text/{name}.xhtml#top"/></navPoint>\n'
        for n, (name, title) in enumerate([("one", "Beginnings"), ("two", "Middles"), ("three", "Endings")], 1))
    ncx = ('<?xml version="1.0" encoding="utf-8"?>\n<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" '
           'version="2005-1">\n<docTitle><text>Sample Book</text></docTitle>\n<navMap>\n'
           f"{points}</navMap>\n</ncx>\n")
    if prefixed:
        container = with_prefix(container, "c", "urn:oasis:names:tc:opendocument:xmlns:container")
        package = with_prefix(package, "opf", "http://www.idpf.org/2007/opf")
        ncx = with_prefix(ncx, "ncx", "http://www.daisy.org/z3986/2005/ncx/")
    ncx_entry = "toc.ncx" if converted else "OEBPS/toc.ncx"
    write_zip(path, [("META-INF/container.xml", container), ("OEBPS/content.opf", package), (ncx_entry, ncx)])


def write_epub3(path):
    package = ('<?xml version="1.0"?>\n<package xmlns="http://www.idpf.org/2007/opf" version="3.0">\n'
               '<metadata><title>Sample Book</title></metadata>\n<manifest>\n'
               '<item id="nav" href="Text/nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>\n'
               '<item id="c1" href="Text/one.xhtml" media-type="application/xhtml+xml"/>\n'
               '<item id="c2" href="Text/two.xhtml" media-type="application/xhtml+xml"/>\n'
               '<item id="c3" href="Text/three.xhtml" media-type="application/xhtml+xml"/>\n'
               '</manifest>\n<spine>\n'
               '<itemref idref="c1"/>\n<itemref idref="c2"/>\n<itemref idref="c3"/>\n'
               '</spine>\n</package>\n')
    # The links are relative to the navigation document's own folder.
    nav = ('<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml" '
           'xmlns:epub="http://www.idpf.org/2007/ops"><head><title>Contents</title></head><body>\n'
           '<nav epub:type="toc" id="toc"><h1>Contents</h1>\n<ol>\n'
           '<li><a href="one.xhtml">Beginnings</a>\n<ol><li><a href="two.xhtml#top">Middles</a></li></ol></li>\n'
           '<li><a href="three.xhtml">Endings</a></li>\n</ol></nav>\n'
           '<nav epub:type="landmarks" hidden="hidden"><ol><li><a epub:type="bodymatter" href="one.xhtml">'
           'Start</a></li></ol></nav>\n</body></html>\n')
    write_zip(path, [("META-INF/container.xml", CONTAINER), ("OEBPS/content.opf", package),
                     ("OEBPS/Text/nav.xhtml", nav)])


def write_pdf(path, pages):
    """A PDF with one page per (width, height, marks): drawn shapes only, a
    square and as many bars as `marks`, so that no font is needed to show it."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for width, height, marks in pages:
        bars = "".join(f"{40 + 30 * i} {height - 120} 20 80 re f\n" for i in range(marks))
        stream = f"0 0 0 rg 40 40 80 80 re f\n{bars}"
        objects.append(f"<< /Length {len(stream)} >>\nstream\n{stream}endstream")
        content = len(objects)
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
                       f"/Contents {content} 0 R >>")
        kids.append(f"{len(objects)} 0 R")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += "".join(f"{o:010d} 00000 n \n" for o in offsets).encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(out)


def write_silent_mp3(path, frames=8):
    # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame; an
    # all-zero side information and main data decode as silence.
    frame = bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)
    with open(path, "wb") as f:
        f.write(frame * frames)


if __name__ == "__main__":
    write_epub(os.path.join(HERE, "sample.epub"))
    write_epub3(os.path.join(HERE, "navigation.epub"))
    write_epub(os.path.join(HERE, "prefixed.epub"), prefixed=True)
    write_epub(os.path.join(HERE, "converted.epub"), converted=True)
    write_pdf(os.path.join(HERE, "guide.pdf"), [(612, 792, 1), (612, 792, 2)])
    write_pdf(os.path.join(BUNDLE, "ZIVIRI7369[5].pdf"), [(612, 792, 1)])
    write_silent_mp3(os.path.join(BUNDLE, "button20.mp3"))
