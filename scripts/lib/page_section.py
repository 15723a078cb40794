"""The tables that scripts/bench writes into docs/performance.md: each between
markers of its own, put in place of what was between them."""

import os


def replace_section(page, begin, end, block, place_new):
    """Writes `block` (from its `begin` marker to its `end` marker) in place of
    the page's section between those markers; on a page without them,
    `place_new(text, block)` gives the page's new text."""
    text = ""
    if os.path.exists(page):
        with open(page) as f:
            text = f.read()
    if begin in text and end in text:
        text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    else:
        text = place_new(text, block)
    with open(page, "w") as f:
        f.write(text)
