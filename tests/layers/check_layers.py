"""Checks that every include of one of our headers runs down the layers:
a source in src/<layer> may include headers of its own layer and of the
layers below it, never of one above. Prints each offending line; exits 1
when there is one."""

import os
import re
import sys

ORDER = ["math", "image", "draw", "render", "model", "view", "app"]  # bottom to top
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"')


def main(src):
    bad = []
    for layer in ORDER:
        allowed = set(ORDER[:ORDER.index(layer) + 1])
        for root, _, files in os.walk(os.path.join(src, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in ORDER and m.group(1) not in allowed:
                            bad.append("%s:%d: %s includes %s, a layer above it"
                                       % (os.path.relpath(path, src), number, layer, m.group(1)))
    for line in bad:
        print(line)
    if not bad:
        print("includes run downward in all %d layers" % len(ORDER))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
