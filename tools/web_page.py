#!/usr/bin/env python3
"""Makes the site's index.html from its source in platform/web/site: the
style and the page's script inline, so that nothing but the page itself
stands between the address and the first frame, and beside them the
program's first frame in each language (made by valm_web_title), which
the script draws before the program has loaded. With BUILD, the page asks
for the program's files as "valm.js?build=BUILD" and so on, so that the
service worker gives each page the files of the build it came with.

  tools/web_page.py SOURCE_DIR TITLE.json OUT.html [BUILD]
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
    if len(sys.argv) > 4:
        build = sys.argv[4]
        if not re.fullmatch(r"[0-9a-f]+", build):
            sys.exit("a build is named by hexadecimal digits")
        for name in PROGRAM_FILES:
            page = named_with_build(page, name, build)
        if "<html " not in page:
            sys.exit("index.html has no <html> tag to carry the build")
        page = page.replace("<html ", '<html data-build="%s" ' % build, 1)
    out.write_text(page, encoding="utf-8")


# The program's files, named in the page as href="..." or src="...".
PROGRAM_FILES = ("valm.js", "valm.wasm", "valm.data")


def named_with_build(page, name, build):
    quoted = re.compile(r'((?:href|src)=")%s"' % re.escape(name))
    if not quoted.search(page):
        sys.exit("index.html no longer names %s as this tool expects" % name)
    return quoted.sub(r'\g<1>%s?build=%s"' % (name, build), page)


if __name__ == "__main__":
    main()
