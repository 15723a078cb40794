"""Pose > Mirror Pose and the pose library, driven as a person does.

Mirror Pose from the menu, then Ctrl+M over the "Model" window, then Ctrl+Z
over the main window: each position file saved on the way is the model
code's mirrorPose() of the one before (computed by e2e_pose_tool), twice
is the pose itself, and the picture comes back with it.

The pose library, with XDG_DATA_HOME pointed at a scratch folder: a pose
opened, saved to the library under a name typed key by key into the
program's dialog (the library's file is the viewer's position file), saving
again under that name asks the toolkit's question "Replace the pose ...?"
(Cancel keeps the file); Exit. Started again, with a damaged entry beside
two good ones: opening the Pose Library window tells the damaged one (an
alert, a line on standard error) and lists the others; the pose applied
whole and, after Ctrl+Z, to the arms alone gives the position files the
model code's withPart() gives; opening the window again tells nothing new.
"""

import os
import shutil
import subprocess
import tempfile

import harness
from harness import FlowTest, wait_for

OPEN = "Open .pos File"
LIBRARY_TITLE = "Pose Library"
NAME_DIALOG_TITLE = "Save Pose to Library"
LIBRARY_AT = (0, 400)  # where the flows put the library window, clear of the others

# The library window's layout (src/app/PoseLibraryWindow.cpp), in its own
# coordinates: the list's inside (its frame left out), the buttons' middles.
LIST_BOX = (12, 12, 316, 176)  # x, y, w, h
APPLY_AT = (50, 212)
PART_CHOICE_AT = (165, 212)
APPLY_PART_AT = (285, 212)
CLOSE_AT = (295, 247)
PARTS = ["Head", "Arms", "Body", "Legs and Feet", "Fish"]  # the part choice's items
NAME_FIELD_AT = (180, 42)  # in the name dialog

# A pose with a side to it: the fish moved and turned, the head turned, the
# left arm raised, a leg forward, an eye and a fin turned; another camera.
LOPSIDED = ("0.600000 2.500000 -17.000000 0.000000 0.500000 -0.250000 0.000000\n"
            "0 2.500000\n3 20.000000\n4 -35.000000\n5 12.000000\n7 15.000000\n8 -9.000000\n"
            "11 40.000000\n13 300.000000\n15 -90.000000\n17 30.000000\n19 40.000000\n24 7.000000\n"
            "27 25.000000\n30 -5.000000\n33 12.000000\n34 8.000000\n39 -1.500000\n40 30.000000\n"
            "41 0.200000\n44 -0.300000\n46 90.000000\n")


def read(path):
    with open(path) as f:
        return f.read()


def pose_tool(*args):
    """The model code's answer (e2e_pose_tool), as a position file's text."""
    out = subprocess.run([harness.CONFIG.pose_tool] + list(args), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=harness.TIMEOUT)
    if out.returncode != 0:
        raise AssertionError("e2e_pose_tool %s: %s" % (" ".join(args), out.stderr.decode().strip()))
    return out.stdout.decode()


def text_rows(image, box):
    """The tops of the runs of rows with dark text inside `box` of a capture."""
    x, y, w, h = box
    part = image.crop(x, y, w, h)
    starts, inside = [], False
    for row in range(h):
        dark = any(max(part.pixel(col, row)) < 100 for col in range(w))
        if dark and not inside:
            starts.append(row)
        inside = dark
    return starts


class PoseToolsFlow(FlowTest):

    def saved(self, s, name):
        """A position file saved now, as text."""
        s.save_position(name)
        return read(s.path(name))

    def open_file(self, s, name):
        s.menu("File", "Open Position File")
        s.choose_file(OPEN, name)

    def open_lopsided(self, s):
        with open(s.path("lopsided.pos"), "w") as f:
            f.write(LOPSIDED)
        start = s.settle()
        self.open_file(s, "lopsided.pos")
        return s.wait_change(start)

    # ---- the library's windows

    def name_pose(self, s, name):
        """Pose > Save Pose to Library..., `name` typed key by key into the
        dialog, Return; returns once the dialog has gone."""
        s.menu("Pose", "Save Pose to Library...")
        dialog = s.find_window(NAME_DIALOG_TITLE)
        wait_for("the name dialog to draw", lambda: min(s.capture(dialog).rgb) < 60)
        s.click(dialog, *NAME_FIELD_AT)
        s.x("type", "--delay", harness.TYPING_DELAY_MS, name)
        s.press("Return")
        return dialog

    def open_library(self, s):
        """Pose > Pose Library...; the window, moved clear of the others."""
        s.menu("Pose", "Pose Library...")
        window = s.find_window(LIBRARY_TITLE)
        if s.geometry(window)[:2] != LIBRARY_AT:
            s.move(window, *LIBRARY_AT)
        return window

    def listed_rows(self, s, window):
        """The tops of the list's lines (nothing selected), once it has drawn them."""
        rows = wait_for("the library's list to draw", lambda: text_rows(s.wait_still(window), LIST_BOX))
        return rows

    def select_row(self, s, window, top):
        """Clicks the line whose text starts at `top`; waits until it shows selected."""
        x, y, w, _ = LIST_BOX
        s.click(window, x + 40, y + top + 5)
        def selected():
            row = s.capture(window).crop(x, y + top + 5, w, 1)
            return sum(1 for i in range(w) if harness.is_selection_blue(row.pixel(i, 0))) > w // 2
        wait_for("the pose to show selected", selected)

    def choose_part(self, s, window, part):
        """Clicks the part choice and picks `part` from its pull-down."""
        s.click(window, *PART_CHOICE_AT)
        known = {s.main, s.model, window}
        def pull_down():
            found = [w for w in s.top_windows() if w not in known]
            return found and found[0]
        popup = wait_for("the part choice to open", pull_down)
        wait_for("the part choice to draw", lambda: min(s.capture(popup).rgb) < 60)
        _, _, width, height = s.geometry(popup)
        index = PARTS.index(part)
        s.x("mousemove", "--window", popup, width // 2, int((index + 0.5) * height / len(PARTS)))
        wait_for("%r to be highlighted" % part,
                 lambda: harness.highlighted_item(s.capture(popup), len(PARTS)) == index)
        s.press("Return")
        s.wait_window_gone(popup)

    # ---- the flows

    def test_mirror_pose_gives_the_model_codes_mirror_and_undoes(self):
        with self.session() as s:
            lopsided = self.open_lopsided(s)
            before = self.saved(s, "before.pos")

            s.menu("Pose", "Mirror Pose")
            mirrored_picture = s.wait_change(lopsided)
            mirrored = self.saved(s, "mirrored.pos")
            self.assertEqual(mirrored, pose_tool("mirror", s.path("before.pos")))
            self.assertNotEqual(mirrored, before)
            self.assertEqual(mirrored.split("\n")[0], before.split("\n")[0], "the camera stays")

            s.keys(s.model, "ctrl+m")  # mirrored again: the pose as it was
            s.wait_for_picture(lopsided, "the picture mirrored back")
            self.assertEqual(self.saved(s, "twice.pos"), before)

            s.keys(s.main, "ctrl+z")  # the second mirror undone
            s.wait_for_picture(mirrored_picture, "the mirrored picture again")
            self.assertEqual(self.saved(s, "undone.pos"), mirrored)
            self.assertEqual(s.stderr(), "")

    def test_the_library_keeps_poses_across_a_restart_and_applies_them_whole_and_in_part(self):
        data = tempfile.mkdtemp(prefix="armaton-e2e-data-")
        self.addCleanup(shutil.rmtree, data, True)
        poses = os.path.join(data, "armaton", "poses")
        environment = {"XDG_DATA_HOME": data}

        with self.session(environment=environment) as s:
            self.open_lopsided(s)
            shown = self.saved(s, "shown.pos")
            self.name_pose(s, "wave")
            wave = os.path.join(poses, "wave.pos")
            wait_for("the pose to be saved", lambda: os.path.exists(wave))
            s.sync()
            self.assertEqual(read(wave), shown, "a saved pose is a position file of the pose shown")

            # The name again: the toolkit's question, naming the pose; Cancel keeps the file.
            s.menu("Pose", "Reset Pose")
            question = s.reference_question('Replace the pose "wave" in the pose library?')
            self.name_pose(s, "wave")
            s.answer_question(question, "Cancel")
            s.sync()
            self.assertEqual(read(wave), shown)
            self.assertEqual(s.stderr(), "")
            self.assertEqual(s.exit(), 0)

        # Beside it, while the program is not running: a good pose and a damaged one.
        with open(os.path.join(poses, "bow.pos"), "w") as f:
            f.write(shown)
        with open(os.path.join(poses, "broken.pos"), "w") as f:
            f.write("".join(shown.splitlines(True)[:21]))  # the camera and controls 0 to 19

        with self.session(environment=environment) as s:
            start = self.saved(s, "start.pos")
            window = self.open_library(s)
            alert = s.new_alert()
            s.keys(alert, "Return")
            s.wait_window_gone(alert)
            warning = ("Warning: skipped the saved pose %s: has no value for control 20 "
                       "(it holds 20 values of the 51)\n" % os.path.join(poses, "broken.pos"))
            self.assertEqual(s.stderr(), warning)
            rows = self.listed_rows(s, window)
            self.assertEqual(len(rows), 2, "bow and wave listed, broken not")

            # "wave", the second line: applied whole, the camera kept.
            self.select_row(s, window, rows[1])
            picture = s.settle()
            s.click(window, *APPLY_AT)
            s.wait_change(picture)
            applied = self.saved(s, "applied.pos")
            self.assertEqual(applied, pose_tool("part", "Whole Pose", s.path("start.pos"), wave))
            self.assertEqual(applied.split("\n")[0], harness.DEFAULT_CAMERA)

            # Undone, then to the arms alone.
            s.keys(s.main, "ctrl+z")
            self.assertEqual(self.saved(s, "undone.pos"), start)
            self.choose_part(s, window, "Arms")
            picture = s.settle()
            s.click(window, *APPLY_PART_AT)
            s.wait_change(picture)
            self.assertEqual(self.saved(s, "arms.pos"), pose_tool("part", "Arms", s.path("start.pos"), wave))

            # Closed and opened again: the same list, "wave" still selected,
            # and the damaged entry is not told again.
            listing = s.wait_still(window)
            s.click(window, *CLOSE_AT)
            s.wait_window_gone(window)
            window = self.open_library(s)
            s.wait_for_picture(listing, "the library window as it was", window=window)
            s.sync()
            s.assertNoMessageBox("after the library was opened again")
            self.assertEqual(s.stderr(), warning)
            self.assertEqual(s.exit(), 0)


if __name__ == "__main__":
    harness.main()
