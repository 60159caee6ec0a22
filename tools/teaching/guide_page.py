#!/usr/bin/env python3
"""Makes the site's printable "For teachers" page from the teacher's guide.

    guide_page.py GUIDE.md OUT.html [LANGUAGE [PROGRAM.html]]

LANGUAGE (en, the default, or es) is the guide's: the page's lang, its way
back to the program in that language, and the words of its navigation.
PROGRAM.html is the program's page beside it (index.html, the default, on
the site; the one-file edition's own name beside that file).

The guide is written in a small part of Markdown, and only that part is
read: "# " and "## " headings, paragraphs, "- " and "1. " lists whose items
go on on lines indented under them, **bold** and *italic*. HTML comments
(the figures the tests check) are left out. The page needs no script, links
back to the program, and prints each lesson and the worksheet on pages of
their own.
"""
import html
import re
import sys
import urllib.parse

STYLE = """body{font:16px/1.45 Georgia,serif;max-width:46em;margin:2em auto;padding:0 1em;color:#111}
h1{font-size:1.8em}h2{font-size:1.3em;margin-top:1.6em}li{margin:.3em 0}
nav{font-family:sans-serif;margin-bottom:1em}
@media print{nav{display:none}body{margin:0;max-width:none}h2{break-before:page}
h2.first{break-before:auto}}"""

# The page's own words, and how the program's address asks for the same
# language.
NAV = {
    "en": ("", "Back to the program", "print this page for the class"),
    "es": ("?lang=es", "Volver al programa", "imprima esta página para la clase"),
}


def inline(text):
    text = html.escape(text, quote=False)
    text = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", text)
    return re.sub(r"\*(.+?)\*", r"<em>\1</em>", text)


def blocks(lines):
    """Yields (kind, lines): heading1, heading2, para, ul or ol items."""
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("# "):
            yield "h1", line[2:]
            i += 1
        elif line.startswith("## "):
            yield "h2", line[3:]
            i += 1
        elif re.match(r"(- |\d+\. )", line):
            kind = "ul" if line.startswith("- ") else "ol"
            items = []
            while i < len(lines) and re.match(r"(- |\d+\. )", lines[i]):
                item = [re.sub(r"^(- |\d+\. )", "", lines[i])]
                i += 1
                while i < len(lines) and (
                    lines[i].startswith("  ")
                    or (not lines[i].strip() and i + 1 < len(lines) and lines[i + 1].startswith("  "))
                ):
                    item.append(lines[i].strip())
                    i += 1
                items.append(item)
                while i < len(lines) and not lines[i].strip() and i + 1 < len(lines) and re.match(
                    r"(- |\d+\. )", lines[i + 1]
                ):
                    i += 1
            yield kind, items
        else:
            para = []
            while i < len(lines) and lines[i].strip() and not re.match(r"(#|- |\d+\. )", lines[i]):
                para.append(lines[i].strip())
                i += 1
            yield "p", para


def item_html(item):
    paragraphs = [[]]
    for line in item:
        if line:
            paragraphs[-1].append(line)
        else:
            paragraphs.append([])
    parts = [inline(" ".join(p)) for p in paragraphs if p]
    return "<br>".join(parts)


def page(markdown, language="en", program="index.html"):
    text = re.sub(r"^[ \t]*<!--.*?-->[ \t]*\n", "", markdown, flags=re.S | re.M)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    lines = [line.rstrip() for line in text.split("\n")]
    out, title, description, first = [], "", "", True
    for kind, body in blocks(lines):
        if kind == "h1":
            title = body
            out.append(f"<h1>{inline(body)}</h1>")
        elif kind == "h2":
            out.append(f'<h2{" class=first" if first else ""}>{inline(body)}</h2>')
            first = False
        elif kind == "p":
            if not description:
                # The guide's first sentence says what it is, for search
                # engines and link previews.
                plain = re.sub(r"\*+", "", " ".join(body))
                description = re.split(r"(?<=\.)\s", plain, maxsplit=1)[0]
            out.append(f"<p>{inline(' '.join(body))}</p>")
        else:
            out.append(f"<{kind}>" + "".join(f"<li>{item_html(i)}</li>" for i in body) + f"</{kind}>")
    query, back_words, print_words = NAV[language]
    back = urllib.parse.quote(program) + query
    return (
        f"<!DOCTYPE html>\n<html lang={language}>\n<meta charset=utf-8>\n"
        '<meta name=viewport content="width=device-width, initial-scale=1">\n'
        f"<title>{html.escape(title)}</title>\n"
        f'<meta name=description content="{html.escape(description)}">\n'
        # No icon of its own: without this the browser asks for /favicon.ico,
        # which no copy of the site has.
        '<link rel=icon href="data:,">\n'
        f"<style>{STYLE}</style>\n"
        f'<nav><a href="{html.escape(back)}">{back_words}</a> | {print_words}</nav>\n'
        "<main>\n" + "\n".join(out) + "\n</main>\n"
    )


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4, 5) or (len(sys.argv) >= 4 and sys.argv[3] not in NAV):
        sys.exit("usage: guide_page.py GUIDE.md OUT.html [en|es [PROGRAM.html]]")
    with open(sys.argv[1], encoding="utf-8") as f:
        result = page(
            f.read(),
            sys.argv[3] if len(sys.argv) >= 4 else "en",
            sys.argv[4] if len(sys.argv) == 5 else "index.html",
        )
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(result)
