"""Drives the real armaton program the way a person does: under its own X
server, with the mouse and keyboard (xdotool), the clipboard (xclip) and
window screenshots (ImageMagick's import).

Every test starts a Session: a private Xvfb display, a fresh temporary
working folder holding copies of bear.bmp and fish.bmp, and the program
itself, with its two windows moved apart. Leaving the session always ends
the program, the clipboard server and the display; when the test failed, a
screenshot of the whole screen and the program's standard error are kept in
the failure folder first.

Positions on screen come from the windows' fixed layout: the main window's
menu bar is 25 pixels high across the top, the control browser fills
(0, 25, 140, 300), the slider panel (145, 25, 250, 300) and its pack of
225-pixel-wide, 20-pixel-high label and slider rows; the view fills the
whole "Model" window.
"""

import argparse
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import own_display  # noqa: E402  (tests/support: the X server of a test of its own)

MAIN_TITLE = "TRN204 Armaton (VI04)"
MODEL_TITLE = "Model"
MAIN_SIZE = (395, 326)
MODEL_SIZE = (340, 296)
MAIN_AT = (0, 0)      # where the tests put the main window
MODEL_AT = (500, 0)   # and the "Model" window, clear of the menus
TIMELINE_TITLE = "Timeline"
TIMELINE_SIZE = (520, 112)
TIMELINE_AT = (0, 360)  # the "Timeline" window, when a flow shows it: below the main window

# The menu table: titles, and under each the items in order (dividers are
# not items: the keyboard skips them).
MENUS = {
    "File": ["Save Raytracer File", "Save Bitmap File", "Open Position File",
             "Save Position File", "Exit"],
    "View": ["Normal", "Flat Shaded", "Wireframe", "High Quality",
             "Medium Quality", "Low Quality", "Poor Quality"],
    "Animate": ["Enable"],
    "Pose": ["Undo", "Redo", "Reset Pose", "Reset Camera", "Mirror Pose",
             "Save Pose to Library...", "Pose Library..."],
    "Export": ["Export glTF Scene...", "Export PNG Picture..."],
    "Render": ["Render View"],
    "Keys": ["Set Key", "Delete Key", "Move Key...", "Smooth Interpolation", "Linear Interpolation",
             "Step Interpolation", "Camera Keyed", "Auto Key", "Ghosts", "Previous Key", "Next Key",
             "First Key", "Last Key", "Play", "Stop", "Show Timeline", "Open Animation...",
             "Save Animation..."],
}
MENU_ORDER = ["File", "View", "Animate", "Pose", "Export", "Render", "Keys"]
FILE_TITLE_AT = (20, 12)  # inside "File", the first title of the 25-pixel bar
# Where each title's pull-down may start (its left edge sits under the
# title): "File" at the bar's left end, then "View" (at 44), "Animate" (at
# 94), "Pose" (at 170), "Export" (at 219), "Render" (at 281) and "Keys" (at 349).
MENU_TITLE_SPANS = [(0, 30), (30, 80), (80, 150), (150, 210), (210, 270), (270, 330), (330, 395)]

# The "Render" window (Render > Render View): the picture at its top left, at
# the Model window's size; under it a 5-pixel margin, the 20-pixel status
# line and a row of 25-pixel-high buttons, which ends 5 pixels above the
# window's bottom. The window is at least as wide as the buttons need.
RENDER_TITLE = "Render"
RENDER_AT = (860, 0)  # where the tests put it, clear of the other two
RENDER_BAR_H = 55     # the window's height less the picture's
RENDER_BUTTONS = {"Save PNG...": (5, 95), "Stop": (105, 60), "Render Again": (170, 105)}  # x, width
RENDER_BUTTON_H = 25

# The "Timeline" window: its strip across the top (52 pixels high) shows
# frames 0 to 500 while no key or frame is later, frame f at x = 10 + f;
# the ruler's ticks are above y = 24 and the keys' marks between y = 26 and
# 44. The Frame field is at (228, 56), 62 x 24.
TIMELINE_STRIP_AT = (4, 48)  # a pixel of the strip's white ground, below the marks
TIMELINE_RULER_Y = 10
TIMELINE_KEY_Y = 35
TIMELINE_FIELD_AT = (228 + 31, 56 + 12)


def timeline_x(frame):
    """Where the strip shows `frame` (frames 0 to 500)."""
    return 10 + frame


# Slider panel: the pack starts at (145, 25) and is 225 wide; each label and
# each slider is a 20-pixel row. A horizontal value slider shows its value in
# a 35-pixel box at its left and its track in the rest.
PACK_X, PACK_Y, PACK_W, ROW_H = 145, 25, 225, 20
PANEL_H = 300
VALUE_BOX_W = 35

# The control browser's lines start inside its 2-pixel frame.
BROWSER_TOP, BROWSER_BOTTOM = 25 + 2, 325 - 2


# The file chooser's Filename field, in chooser window coordinates: the
# toolkit's chooser puts a 365 x 35 input at (115, 300), whose lower 25
# pixels are the text box.
CHOOSER_FILENAME_BOX = (115, 300, 365, 35)  # x, y, w, h
CHOOSER_FILENAME_AT = (115 + 365 // 2, 300 + 35 - 12)
CHOOSER_LIST_BOX = (12, 47, 290, 220)  # x, y, w, h: inside the frame of its list of files
CHOOSER_OK_AT = (355, 357)      # the middle of its OK button
CHOOSER_CANCEL_AT = (445, 357)  # and of its Cancel button

TIMEOUT = 20.0  # seconds, for any single wait; the machine may be busy
TYPING_DELAY_MS = 40  # between the keys of a typed file name, as a quick typist

CONFIG = argparse.Namespace(armaton=None, exporter=None, question=None, pose_tool=None, pose_at=None, assets=None,
                            failures=None)


# ---------------------------------------------------------------- images

class Image:
    """RGB pixels, top row first, 3 bytes per pixel."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3, "pixel data does not match the size"
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def __eq__(self, other):
        return (isinstance(other, Image) and self.width == other.width
                and self.height == other.height and self.rgb == other.rgb)

    def __hash__(self):
        return hash((self.width, self.height, self.rgb))

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.rgb)


def parse_ppm(data):
    """A binary PPM (P6, maxval 255), as ImageMagick writes it."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pos += 1  # the single whitespace byte after maxval
    return Image(width, height, data[pos:pos + width * height * 3])


def read_bmp(path):
    """An uncompressed 24-bit BMP, as any viewer would read it: checks the
    headers, honours the row padding and the bottom-up row order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError("%s: no BM signature" % path)
    file_size, _, offset = struct.unpack_from("<IIi", data, 2)
    header_size, width, height, planes, bpp, compression, image_size = \
        struct.unpack_from("<IiiHHII", data, 14)
    if file_size != len(data):
        raise ValueError("%s: size field %d, file %d bytes" % (path, file_size, len(data)))
    if header_size < 40 or planes != 1 or bpp != 24 or compression != 0:
        raise ValueError("%s: not an uncompressed 24-bit BMP" % path)
    bottom_up = height > 0
    height = abs(height)
    stride = (width * 3 + 3) // 4 * 4
    if offset + stride * height > len(data):
        raise ValueError("%s: pixel data is cut short" % path)
    rows = []
    for r in range(height):
        src = offset + stride * ((height - 1 - r) if bottom_up else r)
        bgr = data[src:src + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    return Image(width, height, b"".join(rows))


def difference(a, b):
    """None when equal, else a short description of where they differ."""
    if (a.width, a.height) != (b.width, b.height):
        return "sizes differ: %dx%d and %dx%d" % (a.width, a.height, b.width, b.height)
    if a.rgb == b.rgb:
        return None
    count, largest = 0, 0
    x0, y0, x1, y1 = a.width, a.height, -1, -1
    for i in range(0, len(a.rgb), 3):
        d = max(abs(a.rgb[i + k] - b.rgb[i + k]) for k in range(3))
        if d:
            count += 1
            largest = max(largest, d)
            x, y = (i // 3) % a.width, (i // 3) // a.width
            x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
    return ("%d pixels differ (largest channel difference %d) within x %d..%d, y %d..%d"
            % (count, largest, x0, x1, y0, y1))


def scene_pixels(image):
    """(x, y) of every pixel that is not the black background."""
    rgb, w = image.rgb, image.width
    return [((i // 3) % w, (i // 3) // w) for i in range(0, len(rgb), 3)
            if rgb[i] or rgb[i + 1] or rgb[i + 2]]


def coverage(image):
    """How many pixels show the scene rather than the background."""
    return len(scene_pixels(image))


def centroid(image):
    """Mean position of the scene's pixels."""
    points = scene_pixels(image)
    assert points, "the view shows nothing"
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def browser_line_pitch(main):
    """Height of a browser line (it follows the font), measured on the
    screen: each of the first lines starts a run of rows with dark text."""
    starts, inside = [], False
    for y in range(BROWSER_TOP, BROWSER_BOTTOM):
        dark = any(max(main.pixel(x, y)) < 100 for x in range(4, 100))
        if dark and not inside:
            starts.append(y)
        inside = dark
    if len(starts) < 3:
        raise AssertionError("no lines of text in the control browser")
    return starts[1] - starts[0]


def highlighted_item(popup, items):
    """Which item of an open pull-down (a column of equally high items) is
    highlighted in the selection colour, a dark blue; None if none is."""
    rows = [y for y in range(popup.height)
            if sum(1 for x in range(popup.width) if is_selection_blue(popup.pixel(x, y)))
            > popup.width // 2]
    if not rows:
        return None
    centre = (rows[0] + rows[-1]) / 2
    return int(centre * items / popup.height)


def greyed_items(popup, items):
    """For each item of an open pull-down (a column of equally high items),
    whether it is greyed out: its label drawn in grey, with no dark pixel
    in the middle of its row (a divider is drawn at the bottom of a row,
    outside the part looked at)."""
    greyed = []
    for index in range(items):
        top, bottom = index * popup.height // items, (index + 1) * popup.height // items
        darkest = min(max(popup.pixel(x, y)) for y in range(top + 4, bottom - 4)
                      for x in range(3, popup.width - 3))
        greyed.append(darkest >= 100)
    return greyed


def is_selection_blue(rgb):
    r, g, b = rgb
    return b >= 100 and r < 60 and g < 60


# -------------------------------------------------------------- files

def read_position(path):
    """(camera numbers, {control index: value}) of a saved position file."""
    with open(path) as f:
        lines = f.read().split("\n")
    camera = [float(v) for v in lines[0].split(" ")]
    controls = {}
    for line in lines[1:]:
        if line:
            index, value = line.split(" ")
            controls[int(index)] = float(value)
    return camera, controls


ELEVATION, AZIMUTH, DOLLY, TWIST, LOOK_X, LOOK_Y, LOOK_Z = range(7)
DEFAULT_CAMERA = "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000"


# -------------------------------------------------------------- waiting

def wait_for(what, probe, timeout=TIMEOUT, interval=0.05):
    """Polls probe() until it returns something true; returns that value.
    Fails the test with `what` when the timeout runs out."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def escape_title(title):
    """xdotool takes a regular expression: match the title exactly."""
    return "^" + re.escape(title) + "$"


# -------------------------------------------------------------- session

class Session:
    """One run of the program on its own display; use it with `with`."""

    def __init__(self, name, textures=True, arguments=(), environment=None, one_core=False):
        """textures=False starts the program in an empty working folder
        (it then uses the images installed with it, or the build tree's);
        `arguments` go on its command line, `environment` (a dict) into
        its environment; one_core=True lets it run on one core only (the
        last this test may use), as on the smallest machine: its own
        threads and a render's then share that core."""
        self.name = name
        self.arguments = list(arguments)
        self.environment = dict(environment or {})
        self.one_core = one_core
        self.render = None  # the Render window, once open_render_window found it
        self.xvfb = self.app = self.clipboard = self.stderr_file = None
        self.timeline = None  # the "Timeline" window, once shown and placed
        # the working folder holds the textures and what the test saves;
        # standard error and other scratch files live beside it
        self.root = tempfile.mkdtemp(prefix="armaton-e2e-")
        self.workdir = os.path.join(self.root, "work")
        os.mkdir(self.workdir)
        if textures:
            for texture in ("bear.bmp", "fish.bmp"):
                shutil.copy(os.path.join(CONFIG.assets, texture), self.workdir)
        self.stderr_path = os.path.join(self.root, "stderr.txt")
        # evidence of an earlier failed run of this test would only mislead
        for old in (".ppm", ".stderr.txt"):
            stale = os.path.join(CONFIG.failures, name + old)
            if os.path.exists(stale):
                os.remove(stale)

    # ---- life cycle

    def __enter__(self):
        try:
            self._start_display()
            self._start_program()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, value, trace):
        try:
            if kind is not None and self.xvfb is not None:
                self.keep_failure_evidence()
        finally:
            for proc in (self.app, self.clipboard, self.xvfb):
                stop(proc)
            if self.stderr_file is not None:
                self.stderr_file.close()
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _start_display(self):
        # An X server of its own on a free display (own_display.py), so
        # that tests running side by side never collide.
        self.xvfb, display = own_display.start_server()
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("XAUTHORITY", None)
        self.env.update(self.environment)

    def _start_program(self):
        self.stderr_file = open(self.stderr_path, "wb")
        prefix = ["taskset", "-c", str(max(os.sched_getaffinity(0)))] if self.one_core else []
        self.app = subprocess.Popen(prefix + [CONFIG.armaton] + self.arguments, cwd=self.workdir, env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=self.stderr_file)
        self.main = self.find_window(MAIN_TITLE)
        self.model = self.find_window(MODEL_TITLE)
        self.move(self.main, *MAIN_AT)
        self.move(self.model, *MODEL_AT)
        self.wait_drawn()

    def wait_drawn(self):
        """Until both windows have drawn themselves: a freshly mapped window
        is plain grey, the drawn view has a black background and the menu bar
        dark title text."""
        wait_for("the view to draw the scene", lambda: self.view().pixel(0, 0) == (0, 0, 0))
        def menu_drawn():
            bar = self.capture(self.main).crop(0, 0, 120, 25)
            return any(max(bar.pixel(x, y)) < 64 for y in range(25) for x in range(120))
        wait_for("the menu bar to draw", menu_drawn)
        self.sync()

    def keep_failure_evidence(self):
        os.makedirs(CONFIG.failures, exist_ok=True)
        stem = os.path.join(CONFIG.failures, self.name)
        try:
            self.capture("root").save_ppm(stem + ".ppm")
        except Exception as error:  # the evidence must not hide the failure
            print("no failure screenshot: %s" % error, file=sys.stderr)
        shutil.copy(self.stderr_path, stem + ".stderr.txt")
        print("failure screenshot: %s.ppm" % stem, file=sys.stderr)

    def stderr(self):
        """What the program wrote to standard error, without the list of
        suppressions that a sanitizer build's leak checker adds at exit."""
        self.stderr_file.flush()
        with open(self.stderr_path) as f:
            text = f.read()
        return without_suppressions(text)

    def path(self, name):
        return os.path.join(self.workdir, name)

    def files(self):
        return sorted(os.listdir(self.workdir))

    # ---- X tools

    def x(self, *args, check=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError("xdotool %s: %s" % (" ".join(map(str, args)),
                                                     result.stderr.decode().strip()))
        return result.stdout.decode()

    def visible_windows(self, title):
        out = self.x("search", "--onlyvisible", "--name", escape_title(title), check=False)
        return [int(w) for w in out.split()]

    def find_window(self, title):
        return wait_for("a window titled %r" % title, lambda: self.visible_windows(title))[0]

    def wait_window_gone(self, window):
        wait_for("window %d to close" % window, lambda: not self.is_viewable(window))

    def is_viewable(self, window):
        result = subprocess.run(["xwininfo", "-id", str(window)], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        return result.returncode == 0 and b"IsViewable" in result.stdout

    def top_windows(self):
        """Ids of the viewable top-level windows, in stacking order."""
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env,
                             stdout=subprocess.PIPE, timeout=TIMEOUT).stdout.decode()
        ids = [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]
        return [w for w in ids if self.is_viewable(w)]

    def geometry(self, window, missing_ok=False):
        """(x, y, width, height) of a window on the screen; None for a
        window that has gone when missing_ok (menus come and go)."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             timeout=TIMEOUT).stdout.decode()
        found = [re.search(label + r":\s+(-?\d+)", out) for label in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        if not all(found):
            if missing_ok:
                return None
            raise AssertionError("window %d has no geometry: it has gone" % window)
        return tuple(int(m.group(1)) for m in found)

    def move(self, window, x, y):
        self.x("windowmove", window, x, y)
        wait_for("window %d at %d,%d" % (window, x, y),
                 lambda: self.geometry(window)[:2] == (x, y))

    def resize(self, window, width, height):
        self.x("windowsize", window, width, height)
        wait_for("window %d to be %dx%d" % (window, width, height),
                 lambda: self.geometry(window)[2:] == (width, height))

    # ---- input: keys go to the window under the pointer

    def click(self, window, x, y, button=1, modifiers=()):
        args = ["mousemove", "--window", window, x, y]
        for m in modifiers:
            args += ["keydown", m]
        args += ["click", button]
        for m in reversed(modifiers):
            args += ["keyup", m]
        self.x(*args)

    def keys(self, window, *keys, x=None, y=None):
        if x is None:
            _, _, w, h = self.geometry(window)
            x, y = w // 2, h // 2
        self.x("mousemove", "--window", window, x, y, "key", *keys)

    def press(self, *keys):
        """Keys to the window under the pointer, without moving it."""
        self.x("key", *keys)

    def drag(self, window, button, start, end, steps=4):
        """Press at start, move to end in a few steps, release at end; every
        step must move the picture in the view (camera drags and slider drags
        both do).

        The toolkit merges the motion events it reads in one batch into a
        single move that it handles after the batch, so a release in the
        same batch as the last motion ends the drag before that motion
        counts. Each step therefore waits until the view shows its effect,
        and the release goes out only then."""
        (x0, y0), (x1, y1) = start, end
        picture = self.view()
        self.x("mousemove", "--window", window, x0, y0, "mousedown", button)
        for i in range(1, steps + 1):
            self.x("mousemove", "--window", window,
                   x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            picture = self._changed(picture, "drag step %d of %d" % (i, steps))
        self.x("mouseup", button)

    def _changed(self, before, what):
        found = [None]
        def probe():
            found[0] = self.view()
            return found[0] != before
        wait_for("the view to show %s" % what, probe)
        return found[0]

    # ---- control browser

    def select_controls(self, lines, ctrl=False):
        """Clicks browser lines (counted from 1), with ctrl held when asked
        (the multi-selection gesture); returns the main window once its
        slider panel has changed and settled."""
        before = self.capture(self.main)
        pitch = browser_line_pitch(before)
        for line in lines:
            y = BROWSER_TOP + int((line - 0.5) * pitch)
            self.click(self.main, 60, y, modifiers=("ctrl",) if ctrl else ())
        wait_for("the slider panel to change", lambda: self.capture(self.main) != before)
        self.sync()  # every click handled, not only the first
        return self.wait_still(self.main)

    # ---- menus

    def menu(self, title, item):
        """Opens the menu, points at the item and chooses it with `Return`
        once the pull-down shows it highlighted.

        The pointer goes onto the item rather than staying on the "File"
        title while `Down` walks the items: an open menu follows the pointer
        whenever the toolkit sees it move or re-reads where it is, and a
        pointer left on "File" then takes the highlight back to that title,
        so that a busy program (the animation running in the sanitizer
        build) sometimes closed the menu on `Return` without choosing
        anything. On the item, any such re-reading finds the item again."""
        popup = self.open_menu_window(title)
        items = MENUS[title]
        index = items.index(item)
        _, _, width, height = self.geometry(popup)
        # the items are a column of equal rows (a divider is drawn inside
        # the row above it)
        self.x("mousemove", "--window", popup, width // 2, int((index + 0.5) * height / len(items)))
        wait_for("%r to be highlighted" % item,
                 lambda: highlighted_item(self.capture(popup), len(items)) == index)
        self.press("Return")
        wait_for("the menu to close", lambda: not self.is_viewable(popup))

    def greyed_menu_items(self, title):
        """Opens the menu, reads which items are greyed out, closes it with
        Escape; returns {item: greyed}."""
        popup = self.open_menu_window(title)
        items = MENUS[title]
        greyed = greyed_items(self.capture(popup), len(items))
        self.press("Escape")
        self.wait_window_gone(popup)
        return dict(zip(items, greyed))

    def open_menu_window(self, title):
        """Opens a menu by a click on the first title, then `Right` to the
        wanted one, waiting for each pull-down before the next key. The
        pointer stays where it clicked: a motion over a title would open that
        title's menu again. Returns the pull-down."""
        self.click(self.main, *FILE_TITLE_AT)
        popup = self._pull_down(0)
        for index in range(1, MENU_ORDER.index(title) + 1):
            self.press("Right")
            popup = self._pull_down(index)
        return popup

    def _pull_down(self, index):
        """The pull-down of the index-th title: a new top-level window just
        below the 25-pixel bar, its left edge under its title."""
        lo, hi = MENU_TITLE_SPANS[index]
        def probe():
            found = [(w, self.geometry(w, missing_ok=True)) for w in self.top_windows()
                     if w not in (self.main, self.model, self.timeline)]
            return [w for w, g in found if g and lo <= g[0] < hi and g[1] >= 25]
        title = MENU_ORDER[index]
        popup = wait_for("the %s menu to open" % title, probe)[0]
        # mapped first, drawn a moment later: wait for its labels
        wait_for("the %s menu to draw" % title, lambda: min(self.capture(popup).rgb) < 60)
        self.wait_still(popup)
        return popup

    # ---- file chooser

    def set_clipboard(self, text):
        stop(self.clipboard)
        # -quiet keeps xclip in the foreground, so it can be stopped by its id
        self.clipboard = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"],
                                          env=self.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.clipboard.stdin.write(text.encode())
        self.clipboard.stdin.close()
        wait_for("the clipboard to hold the name", lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, timeout=TIMEOUT).stdout.decode() == text)

    def choose_file(self, chooser_title, name):
        """Types `name` into the open chooser's Filename field key by key, as
        a person does, and confirms it with Return. A relative name is
        relative to the folder the chooser shows. The field is cleared
        first (a click into it, ctrl+a, BackSpace): it opens holding the
        folder or the last chosen file. The keys are handled in the order
        they were sent, so Return needs no wait."""
        chooser = self._clear_filename(chooser_title)
        self.x("type", "--delay", TYPING_DELAY_MS, name)
        self.press("Return")
        self.wait_window_gone(chooser)

    def type_into_chooser(self, chooser_title, name):
        """Clears the Filename field and types `name` key by key, without
        confirming; returns the chooser."""
        chooser = self._clear_filename(chooser_title)
        self.x("type", "--delay", TYPING_DELAY_MS, name)
        return chooser

    def paste_file(self, chooser_title, path):
        """Puts `path` into the Filename field through the clipboard
        (ctrl+v), as a person who copied a path does, and confirms it. The
        paste arrives some time after ctrl+v (the field asks the clipboard's
        owner for the text), so Return waits until the field shows
        something again."""
        self.set_clipboard(path)
        chooser = self._clear_filename(chooser_title)
        empty = self.wait_still(chooser).crop(*CHOOSER_FILENAME_BOX)
        self.press("ctrl+v")
        wait_for("the name to be pasted",
                 lambda: self.capture(chooser).crop(*CHOOSER_FILENAME_BOX) != empty)
        self.press("Return")
        self.wait_window_gone(chooser)

    def shown_chooser(self, chooser_title):
        """The open chooser once it has drawn itself, as a person sees it
        before typing: its Filename field opens holding a folder or a file,
        never empty. The toolkit handles keys that come while it is still
        showing the chooser and then shows it again, so that a Return or an
        Escape sent that early is lost."""
        chooser = self.find_window(chooser_title)
        def field_drawn():  # a frame, a white box and text: several colours
            rgb = self.capture(chooser).crop(*CHOOSER_FILENAME_BOX).rgb
            return len({rgb[i:i + 3] for i in range(0, len(rgb), 3)}) > 2
        wait_for("the chooser to show its Filename field", field_drawn)
        self.wait_still(chooser)
        return chooser

    def confirm_chooser(self, chooser_title):
        """Return in the open chooser on whatever its Filename field holds."""
        chooser = self.shown_chooser(chooser_title)
        self.keys(chooser, "Return", x=CHOOSER_FILENAME_AT[0], y=CHOOSER_FILENAME_AT[1])
        self.wait_window_gone(chooser)

    def _clear_filename(self, chooser_title):
        """Empties the open chooser's Filename field, leaving the pointer on
        it (keys go to the window under the pointer); returns the chooser."""
        chooser = self.shown_chooser(chooser_title)
        field = lambda: self.capture(chooser).crop(*CHOOSER_FILENAME_BOX)
        shown = field()
        self.click(chooser, *CHOOSER_FILENAME_AT)
        self.press("ctrl+a", "BackSpace")
        wait_for("the Filename field to clear", lambda: field() != shown)
        return chooser

    def click_listed_file(self, chooser_title, name, listed):
        """Clicks `name` in the open chooser's list of files, which shows
        "../" and then `listed` (the folder's names that match the
        chooser's pattern), sorted; then clicks OK. The rows are found on
        the screen: each name is a run of rows with dark text."""
        chooser = self.shown_chooser(chooser_title)
        x, y, w, h = CHOOSER_LIST_BOX
        rows = self.capture(chooser).crop(x, y, w, h)
        starts, inside = [], False
        for row in range(h):
            dark = any(max(rows.pixel(col, row)) < 100 for col in range(w))
            if dark and not inside:
                starts.append(row)
            inside = dark
        entries = ["../"] + sorted(listed)
        if len(starts) != len(entries):
            raise AssertionError("the chooser lists %d names, not %d (%s)" % (len(starts), len(entries), entries))
        index = entries.index(name)
        self.click(chooser, x + 30, y + starts[index] + 5)
        def selected():  # the row across the list in the selection colour
            row = self.capture(chooser).crop(x, y + starts[index] + 5, w, 1)
            return sum(1 for i in range(w) if is_selection_blue(row.pixel(i, 0))) > w // 2
        wait_for("%s to be selected" % name, selected)
        self.click(chooser, *CHOOSER_OK_AT)
        self.wait_window_gone(chooser)

    def cancel_chooser(self, chooser_title, button=False):
        """Escape in the chooser, or a click on its Cancel button."""
        chooser = self.shown_chooser(chooser_title)
        if button:
            self.click(chooser, *CHOOSER_CANCEL_AT)
        else:
            self.keys(chooser, "Escape")
        self.wait_window_gone(chooser)

    def save_via_menu(self, item, chooser_title, name, menu="File"):
        """The menu's item (File by default), then `name` typed into the chooser."""
        self.menu(menu, item)
        self.choose_file(chooser_title, name)

    def new_alert(self):
        """The alert box: a new untitled top-level window of the program."""
        return wait_for("an alert box", self.message_boxes)[0]

    def message_boxes(self):
        """The untitled top-level windows shown besides the two windows:
        alerts and questions (a pull-down is untitled too, but narrow)."""
        known = {self.main, self.model, self.timeline}
        found = [(w, self.geometry(w, missing_ok=True)) for w in self.top_windows()
                 if w not in known and self.x("getwindowname", w, check=False).strip() == ""]
        return [w for w, g in found if g and g[2] > 100]

    # ---- the question before a save replaces a file

    def reference_question(self, text, buttons=()):
        """The toolkit's question showing `text` with the viewer's buttons
        (Cancel and Replace; or the three `buttons` given, first the one
        Escape answers), drawn on this display by the reference program while
        nothing else asks anything: (its picture, {button label: (x, y) of
        its centre})."""
        self.assertNoMessageBox("before the reference question")
        proc = subprocess.Popen([CONFIG.question, text] + list(buttons), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            buttons, line = {}, b""
            deadline = time.monotonic() + TIMEOUT
            while line != b"shown":
                line = _read_line(proc.stdout, deadline).strip()
                if line and line != b"shown":
                    label, x, y = line.decode().rsplit(" ", 2)
                    buttons[label] = (int(x), int(y))
            window = self.new_alert()
            self.point_at_question(window)
            picture = self.wait_still(window)
        finally:
            stop(proc)
            proc.stdout.close()
        wait_for("the reference question to go", lambda: not self.message_boxes())
        return picture, buttons

    def point_at_question(self, window):
        """The pointer onto the question's icon, where it clicks nothing:
        the window under the pointer has the keyboard, and the toolkit
        draws the focus on the Replace button only then."""
        self.x("mousemove", "--window", window, 20, 20)

    def assertNoMessageBox(self, when):
        boxes = self.message_boxes()
        if boxes:
            raise AssertionError("a message box is open %s: %s" % (when, boxes))

    def answer_question(self, reference, answer):
        """Waits for the program's question, checks that it is the
        reference question pixel for pixel, and answers it as a person
        does: "Escape" pressed over it, or a click on "Cancel" or
        "Replace"."""
        picture, buttons = reference
        question = self.new_alert()
        self.point_at_question(question)
        self.wait_for_picture(picture, "the question to be the reference question", window=question)
        if answer == "Escape":
            self.keys(question, "Escape")
        else:
            self.click(question, *buttons[answer])
        self.wait_window_gone(question)

    # ---- the timeline

    def place_timeline(self):
        """The "Timeline" window, once the program has shown it (Keys > Show
        Timeline, or the first Set Key): moved below the main window, where
        it covers nothing, and drawn. Returns it."""
        if self.timeline is None:
            self.timeline = self.find_window(TIMELINE_TITLE)
            self.move(self.timeline, *TIMELINE_AT)
        # drawn: the strip's white ground with the ruler's black ticks
        wait_for("the timeline to draw", lambda: self.capture(self.timeline).pixel(*TIMELINE_STRIP_AT) == (255, 255, 255))
        self.sync()
        return self.timeline

    def show_timeline(self):
        """Keys > Show Timeline, and the window placed."""
        self.menu("Keys", "Show Timeline")
        return self.place_timeline()

    def type_frame(self, frame):
        """Types `frame` into the timeline's Frame field key by key and
        presses Return, as a person goes to a frame; then waits until the
        program has handled it."""
        self.click(self.timeline, *TIMELINE_FIELD_AT)
        self.press("ctrl+a", "BackSpace")
        self.x("type", "--delay", TYPING_DELAY_MS, str(frame))
        self.press("Return")
        self.sync()

    def scrub(self, start, end, steps=4):
        """Drags the scrubber on the timeline's strip from frame `start` to
        frame `end` (pressed on the ruler, above the keys' marks); each step
        must change the view, as the pose between the keys changes."""
        y = TIMELINE_RULER_Y
        self.drag(self.timeline, 1, (timeline_x(start), y), (timeline_x(end), y), steps=steps)
        self.sync()

    def pose_at(self, animation, unkeyed, frame, out):
        """The position file of the pose the animation file gives at
        `frame`, made by the model's interpolation (pose_at); returns its
        bytes."""
        subprocess.run([CONFIG.pose_at, self.path(animation), self.path(unkeyed), str(frame), self.path(out)],
                       check=True, timeout=TIMEOUT)
        with open(self.path(out), "rb") as f:
            return f.read()

    # ---- pictures

    def capture(self, window):
        out = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        if out.returncode != 0:
            raise AssertionError("import failed: %s" % out.stderr.decode().strip())
        return parse_ppm(out.stdout)

    def view(self):
        """The model view's pixels as the X server holds them."""
        return self.capture(self.model)

    def sync(self):
        """A round trip through the program's event loop: opens the File
        menu, waits until it has drawn itself, and closes it again. The
        program handles its events in order and draws every damaged window
        before it waits for more, so once the pull-down shows its labels,
        everything sent before the click has been handled and drawn."""
        popup = self.open_menu_window("File")
        self.press("Escape")
        self.wait_window_gone(popup)

    def settle(self):
        """The view's picture once the program has caught up with every
        input so far."""
        self.sync()
        return self.view()

    def wait_still(self, window=None):
        """Waits until two captures in a row are equal; returns the picture.
        For windows other than the view, and for the view while something
        else than input may change it."""
        window = window or self.model
        last = [self.capture(window)]
        def probe():
            now = self.capture(window)
            same, last[0] = now == last[0], now
            return same
        wait_for("the picture to stop changing", probe)
        return last[0]

    def wait_change(self, before):
        """Waits until the view differs from `before`, then for the program
        to catch up; returns the settled picture."""
        wait_for("the picture to change", lambda: self.view() != before)
        return self.settle()

    def wait_for_picture(self, expected, what, window=None):
        """Waits until the window shows exactly `expected`."""
        window = window or self.model
        last = [None]
        def probe():
            last[0] = self.capture(window)
            return last[0] == expected
        try:
            wait_for(what, probe)
        except AssertionError as error:
            raise AssertionError("%s: %s" % (error, difference(last[0], expected)))

    # ---- the Render window

    def open_render_window(self):
        """Render > Render View; returns the "Render" window, moved to
        RENDER_AT (it opens there again after it was closed)."""
        self.menu("Render", "Render View")
        self.render = self.find_window(RENDER_TITLE)
        if self.geometry(self.render)[:2] != RENDER_AT:
            self.move(self.render, *RENDER_AT)
        return self.render

    def rendered_picture(self, size):
        """The Render window's picture of `size` (width, height), as the X
        server shows it."""
        return self.capture(self.render).crop(0, 0, size[0], size[1])

    def _render_button(self, label):
        """(x, y, width, height) of a button of the Render window."""
        x, width = RENDER_BUTTONS[label]
        height = self.geometry(self.render)[3]
        return x, height - 5 - RENDER_BUTTON_H, width, RENDER_BUTTON_H

    def click_render_button(self, label):
        x, y, width, height = self._render_button(label)
        self.click(self.render, x + width // 2, y + height // 2)

    def render_button_greyed(self, label):
        """Whether the button's label is drawn greyed out: no dark pixel
        inside its frame."""
        x, y, width, height = self._render_button(label)
        button = self.capture(self.render).crop(x + 4, y + 4, width - 8, height - 8)
        return min(max(button.pixel(i, j)) for j in range(button.height) for i in range(button.width)) >= 100

    def thread_count(self):
        """The program's threads now."""
        return len(os.listdir("/proc/%d/task" % self.app.pid))

    # ---- program state through its own files

    def save_position(self, name):
        """File > Save Position File with `name` typed: relative to the
        working folder, where the chooser opens unless the flow took it
        elsewhere, and new (an existing file would be asked about). Returns
        the file's numbers once it is written."""
        path = self.path(name)
        if os.path.exists(path):  # the program would ask before replacing it
            raise AssertionError("save_position: %s exists already; save under a new name" % name)
        self.save_via_menu("Save Position File", "Save .pos File", name)
        wait_for("%s to be written" % name, lambda: os.path.exists(path))
        return read_position(path)

    def exit(self):
        """File > Exit; returns the exit status."""
        self.menu("File", "Exit")
        try:
            return self.app.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end after File > Exit")


def without_suppressions(text):
    """A program's standard error without the list of suppressions that a
    sanitizer build's leak checker adds at exit."""
    return re.sub(r"-+\nSuppressions used:\n(.*\n)*?-+\n\n?", "", text)


def _read_line(stream, deadline):
    """One line of a child's output, waiting no later than `deadline`."""
    line = b""
    while not line.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            raise AssertionError("timed out waiting for a line from a child program")
        byte = os.read(stream.fileno(), 1)
        if not byte:
            raise AssertionError("the child program ended early")
        line += byte
    return line


def stop(proc):
    """Ends a process this harness started, by its own id."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# -------------------------------------------------------------- entry

class FlowTest(unittest.TestCase):
    """Base of the flow tests: self.session() names its evidence after the test."""

    def session(self, **options):
        return Session("%s.%s" % (type(self).__name__, self._testMethodName), **options)

    def assertSame(self, a, b, msg=""):
        diff = difference(a, b)
        if diff is not None:
            self.fail("%s%s" % (msg + ": " if msg else "", diff))


def main():
    parser = argparse.ArgumentParser(description="one end-to-end flow of armaton")
    parser.add_argument("--armaton", required=True, help="the program to drive")
    parser.add_argument("--exporter", help="armaton-export, for reference files")
    parser.add_argument("--question", help="the program that draws the reference question (show_question)")
    parser.add_argument("--pose-tool", help="the model code's poses on the command line (pose_tool)")
    parser.add_argument("--pose-at", help="the program that gives an animation's pose at a frame (pose_at)")
    parser.add_argument("--assets", required=True, help="folder holding bear.bmp and fish.bmp")
    parser.add_argument("--failures", required=True, help="folder for failure screenshots")
    args, rest = parser.parse_known_args()
    for key, value in vars(args).items():
        setattr(CONFIG, key, value)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
