#!/usr/bin/env python3
"""Makes the site's index.html from its source in platform/web/site: the
style and the page's script inline, so that nothing but the page itself
stands between the address and the first frame, and beside them the
program's first frame in each language (made by valm_web_title), which
the script draws before the program has loaded.

  tools/web_page.py SOURCE_DIR TITLE.json OUT.html
"""
import json
import pathlib
import re
import sys


def inline_script(text, name, kind=""):
    # An inline script ends at the first "</script"; the build's scripts
    # never hold one, and a build where they do must not pass silently.
    if re.search(r"</script", text, re.IGNORECASE):
        sys.exit(f"{name} holds </script and cannot be put inline")
    return "<script%s>%s</script>" % (kind, text)


def main():
    source, title, out = (pathlib.Path(a) for a in sys.argv[1:4])
    page = (source / "index.html").read_text(encoding="utf-8")
    frames = title.read_text(encoding="utf-8").strip()
    json.loads(frames)  # a broken file stops the build here, not in the browser
    style = '<link rel="stylesheet" href="page.css">'
    script = '<script src="page.js"></script>'
    if style not in page or script not in page:
        sys.exit("index.html no longer names page.css and page.js as this tool expects")
    page = page.replace(style, "<style>" + (source / "page.css").read_text(encoding="utf-8") + "</style>")
    page = page.replace(script,
                        inline_script(frames, title.name, ' type="application/json" id="title-frames"') +
                        "\n" + inline_script((source / "page.js").read_text(encoding="utf-8"), "page.js"))
    out.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
