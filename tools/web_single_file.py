#!/usr/bin/env python3
"""Makes the browser edition as one HTML file from a built site (whose page
has its style and script inline already): the program's script inline, the
WebAssembly module and the program's files as base64 in the page, so that
it runs opened from a disk (file://), with no server and nothing else
beside it.

  tools/web_single_file.py SITE_DIR OUT.html
"""
import base64
import pathlib
import re
import sys

from web_page import inline_script


def main():
    site, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    page = (site / "index.html").read_text(encoding="utf-8")
    icon = base64.b64encode((site / "icon-192.png").read_bytes()).decode()
    embedded = ("window.valmEmbedded = {wasm: '%s', data: '%s'};" % (
        base64.b64encode((site / "valm.wasm").read_bytes()).decode(),
        base64.b64encode((site / "valm.data").read_bytes()).decode()))

    # Nothing to fetch: no preloads, manifest or worker; the icon inline.
    page = re.sub(r'<link rel="(preload|manifest|apple-touch-icon)"[^>]*>\n', "", page)
    page = page.replace('href="icon-192.png"', 'href="data:image/png;base64,%s"' % icon)
    # The files before the page's script, which hands them to the runtime.
    page = page.replace("</head>", inline_script(embedded, "the files") + "\n</head>", 1)
    program = re.compile(r'<script src="valm\.js(\?build=[0-9a-f]+)?" async></script>')
    if not program.search(page):
        sys.exit("the built index.html no longer names valm.js as this tool expects")
    script = inline_script((site / "valm.js").read_text(encoding="utf-8"), "valm.js")
    page = program.sub(lambda _: script, page, count=1)
    if 'src="' in page or 'href="page' in page:
        sys.exit("index.html refers to a file the single file does not carry")
    out.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
