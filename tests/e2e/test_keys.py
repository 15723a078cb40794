"""Keys and the timeline, driven as a person drives them: frames typed into
the timeline's Frame field, the sliders dragged, Set Key typed over each of
the three windows, the scrubber dragged with the mouse. Three keys with
different poses; position files saved at frames between them equal the
model's own interpolation of the animation file saved (pose_at), whose keys
are the position files saved at each key; ghosts are on the screen and not
in a saved bitmap; Play moves the figure, Stop stops it; Ctrl+Z takes back
a key and Ctrl+Shift+Z gives it back. An animation saved with a typed name
opens after a restart with the same keys, and Exit with keys that were
never saved asks first: Escape keeps the program, Save saves them under a
typed name and ends it."""

import os

import harness
from harness import FlowTest, wait_for

BROWSER_SPOT = (60, 200)  # over the control browser, away from the slider panel
TRACK_MIDDLE_X = harness.PACK_X + harness.VALUE_BOX_W + (harness.PACK_W - harness.VALUE_BOX_W) // 2


def slider_y(row):
    """The middle of the row-th slider shown (from 0): each shown control is
    a label row, then its slider row."""
    return harness.PACK_Y + (2 * row + 1) * harness.ROW_H + harness.ROW_H // 2


def read(path):
    with open(path, "rb") as f:
        return f.read()


def animation_text(keys):
    """An animation file's bytes as the format gives them for keys
    [(frame, interpolation, position file bytes)], camera not keyed."""
    text = b"Armaton animation 1\ncamera not keyed\n"
    for frame, interpolation, position in keys:
        text += b"\nkey %d %s\n" % (frame, interpolation.encode()) + position
    return text


UNSAVED_QUESTION = "The animation's keys have changes that were never saved. Save them before exiting?"
EXIT_BUTTONS = ("Cancel", "Save", "Don't Save")
AUTO_KEY_SHADE = (255, 205, 205)  # the timeline's line of state while Auto Key is on
STATUS_AT = (508, 88)  # a pixel of that line's ground, right of its text


class KeysFlow(FlowTest):

    def set_key(self, s, window, name):
        """Set Key typed ("i") with the pointer over `window`; then the pose
        shown saved as `name`, which is the new key's pose."""
        if window == s.main:
            s.keys(window, "i", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])
        elif window == s.timeline:
            s.keys(window, "i", x=harness.timeline_x(480), y=harness.TIMELINE_RULER_Y)
        else:
            s.keys(window, "i")
        s.sync()
        s.save_position(name)
        return read(s.path(name))

    def pose(self, s, neck, arm):
        """Drags the two sliders from the middle of their tracks by these pixels."""
        for row, dx in ((0, neck), (1, arm)):
            y = slider_y(row)
            s.drag(s.main, 1, (TRACK_MIDDLE_X, y), (TRACK_MIDDLE_X + dx, y))

    def test_three_keys_between_which_the_scrubber_shows_the_interpolated_poses(self):
        with self.session() as s:
            s.show_timeline()
            s.select_controls([7, 16], ctrl=True)  # "Neck Front Angle", "Left upper arm lateral angle"
            key0 = self.set_key(s, s.main, "key0.pos")
            s.type_frame(40)
            self.pose(s, 50, -40)
            key40 = self.set_key(s, s.model, "key40.pos")
            s.menu("Keys", "Linear Interpolation")  # the segment from 40 to 100
            s.type_frame(100)
            self.pose(s, -30, 60)
            key100 = self.set_key(s, s.timeline, "key100.pos")
            self.assertEqual(len({key0, key40, key100}), 3, "three different poses")

            s.save_via_menu("Save Animation...", "Save Animation", "walk.anim", menu="Keys")
            walk = animation_text([(0, "smooth", key0), (40, "linear", key40), (100, "smooth", key100)])
            wait_for("walk.anim to be written", lambda: os.path.exists(s.path("walk.anim")))
            self.assertEqual(read(s.path("walk.anim")), walk)

            # The scrubber dragged back into the smooth segment, then into the linear one.
            s.scrub(100, 20)
            self.assertEqual(read_saved(s, "at20.pos"), s.pose_at("walk.anim", "key0.pos", 20, "expected20.pos"))
            s.scrub(20, 70)
            self.assertEqual(read_saved(s, "at70.pos"), s.pose_at("walk.anim", "key0.pos", 70, "expected70.pos"))

            # Ghosts: on the screen, not in the bitmap saved meanwhile, which
            # is the picture without them.
            plain = s.settle()
            s.menu("Keys", "Ghosts")
            ghosted = s.wait_change(plain)
            s.save_via_menu("Save Bitmap File", "Save BMP File", "ghosts.bmp")
            wait_for("ghosts.bmp to be written", lambda: os.path.exists(s.path("ghosts.bmp")))
            self.assertSame(harness.read_bmp(s.path("ghosts.bmp")), plain, "the bitmap saved with ghosts on")
            self.assertNotEqual(ghosted, plain)
            s.menu("Keys", "Ghosts")
            s.wait_for_picture(plain, "the view without ghosts")

            # Play (Alt+A over the Model window): the figure moves; Stop (Alt+A
            # over the main window): it stays still.
            s.keys(s.model, "alt+a")
            seen = set()
            def moving():
                seen.add(s.view())
                return len(seen) >= 4
            wait_for("four different pictures while playing", moving)
            s.keys(s.main, "alt+a", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])
            stopped = s.settle()
            self.assertSame(s.wait_still(), stopped, "the picture after Stop")

            # Ctrl+Z over the timeline takes back the last key; Ctrl+Shift+Z
            # over the main window gives it back.
            s.keys(s.timeline, "ctrl+z", x=harness.timeline_x(480), y=harness.TIMELINE_RULER_Y)
            s.save_via_menu("Save Animation...", "Save Animation", "undone.anim", menu="Keys")
            wait_for("undone.anim", lambda: os.path.exists(s.path("undone.anim")))
            self.assertEqual(read(s.path("undone.anim")),
                             animation_text([(0, "smooth", key0), (40, "linear", key40)]))
            s.keys(s.main, "ctrl+shift+z", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])
            s.save_via_menu("Save Animation...", "Save Animation", "redone.anim", menu="Keys")
            wait_for("redone.anim", lambda: os.path.exists(s.path("redone.anim")))
            self.assertEqual(read(s.path("redone.anim")), walk)
            self.assertEqual(s.stderr(), "")

    def test_a_saved_animation_opens_after_a_restart_and_exit_asks_before_losing_keys(self):
        with self.session() as s:
            s.show_timeline()
            s.select_controls([1])  # "Fish X Position"
            s.keys(s.main, "n", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])  # Auto Key
            s.sync()
            self.assertEqual(s.capture(s.timeline).pixel(*STATUS_AT), AUTO_KEY_SHADE,
                             "the timeline says every edit sets a key")
            y = slider_y(0)
            s.drag(s.main, 1, (TRACK_MIDDLE_X, y), (TRACK_MIDDLE_X - 50, y))  # keyed at frame 0
            s.type_frame(30)
            s.drag(s.main, 1, (TRACK_MIDDLE_X, y), (TRACK_MIDDLE_X + 60, y))  # and at 30
            s.save_via_menu("Save Animation...", "Save Animation", "walk.anim", menu="Keys")
            wait_for("walk.anim to be written", lambda: os.path.exists(s.path("walk.anim")))
            walk = read(s.path("walk.anim"))
            self.assertEqual(walk.count(b"\nkey "), 2, "one key for each edit")
            s.scrub(30, 15)
            at15 = read_saved(s, "at15.pos")
            self.assertEqual(s.exit(), 0, "saved: Exit asks nothing")

        with self.session() as s:
            with open(s.path("walk.anim"), "wb") as f:
                f.write(walk)
            s.menu("Keys", "Open Animation...")
            s.choose_file("Open Animation", "walk.anim")
            s.place_timeline()  # shown with the keys opened
            s.save_via_menu("Save Animation...", "Save Animation", "again.anim", menu="Keys")
            wait_for("again.anim to be written", lambda: os.path.exists(s.path("again.anim")))
            self.assertEqual(read(s.path("again.anim")), walk, "the same keys, byte for byte")
            s.type_frame(15)
            self.assertEqual(read_saved(s, "again15.pos"), at15, "the same pose between them")

            # A new key never saved: Exit asks. Escape: nothing happens.
            s.type_frame(60)
            s.keys(s.model, "i")
            question = s.reference_question(UNSAVED_QUESTION, EXIT_BUTTONS)
            before = s.files()
            s.menu("File", "Exit")
            s.answer_question(question, "Escape")
            s.sync()
            self.assertIsNone(s.app.poll(), "the program is still running")
            self.assertEqual(s.files(), before)
            # Save: the chooser, a typed name, then the program ends.
            s.menu("File", "Exit")
            s.answer_question(question, "Save")
            s.choose_file("Save Animation", "final.anim")
            self.assertEqual(s.app.wait(timeout=harness.TIMEOUT), 0)
            final = read(s.path("final.anim"))
            self.assertEqual(final.count(b"\nkey "), 3)
            self.assertTrue(final.startswith(walk), "the two keys opened, then the new one")
            self.assertIn(b"\nkey 60 smooth\n", final)
            self.assertEqual(s.stderr(), "")


def read_saved(s, name):
    """File > Save Position File under `name`; its bytes."""
    s.save_position(name)
    return read(s.path(name))


if __name__ == "__main__":
    harness.main()
