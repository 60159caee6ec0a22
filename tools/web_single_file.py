#!/usr/bin/env python3
"""Makes the browser edition as one HTML file from a built site: the style
and scripts inline, the WebAssembly module and the program's files as
base64 in the page, so that it runs opened from a disk (file://), with no
server and nothing else beside it.

  tools/web_single_file.py SITE_DIR OUT.html
"""
import base64
import pathlib
import re
import sys


def inline_script(text, name):
    # An inline script ends at the first "</script"; the build's scripts
    # never hold one, and a build where they do must not pass silently.
    if re.search(r"</script", text, re.IGNORECASE):
        sys.exit(f"{name} holds </script and cannot be put inline")
    return "<script>" + text + "</script>"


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
    page = page.replace('<link rel="stylesheet" href="page.css">',
                        "<style>" + (site / "page.css").read_text(encoding="utf-8") + "</style>")
    scripts = (inline_script(embedded, "the files") + "\n" +
               inline_script((site / "page.js").read_text(encoding="utf-8"), "page.js") + "\n" +
               inline_script((site / "valm.js").read_text(encoding="utf-8"), "valm.js"))
    page = page.replace('<script src="page.js"></script>\n<script src="valm.js" async></script>',
                        scripts)
    if 'src="' in page or 'href="page' in page:
        sys.exit("index.html refers to a file the single file does not carry")
    out.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
