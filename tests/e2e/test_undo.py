"""Undo and redo: a slider drag, a camera drag, an opened position file,
Reset Pose and Reset Camera are one step each; undoing them one by one goes
back to the start and redoing them to the end, each position file saved on
the way back equal byte for byte to the one saved at that step, and each
picture equal to that step's. Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y typed with the
pointer over either window; Undo and Redo greyed out with nothing to undo or
redo."""

import harness
from harness import FlowTest

OPEN = "Open .pos File"
SLIDER_Y = harness.PACK_Y + harness.ROW_H + harness.ROW_H // 2  # the first shown slider
KNOB_X = harness.PACK_X + harness.VALUE_BOX_W + (harness.PACK_W - harness.VALUE_BOX_W) // 2
CENTRE = (170, 148)  # of the view
BROWSER_SPOT = (60, 200)  # over the control browser, away from the slider panel

# The Pose menu's other items, active whatever the history holds.
ALWAYS_ACTIVE = {"Mirror Pose": False, "Save Pose to Library...": False, "Pose Library...": False}

# A pose saved earlier, for the flow to open: another camera, a raised neck,
# a lowered arm and a wider fish.
WAVE = ("0.500000 2.000000 -15.000000 0.000000 1.000000 0.500000 0.000000\n"
        "6 20.500000\n15 -10.000000\n45 0.900000\n")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class UndoFlow(FlowTest):

    def saved(self, s, name):
        """The bytes of a position file saved now."""
        s.save_position(name)
        return read(s.path(name))

    def make_steps(self, s):
        """The five changes, each one step; returns the position files and
        pictures before the first and after each."""
        s.select_controls([1])  # "Fish X Position"
        files, pictures = [self.saved(s, "step0.pos")], [s.settle()]

        def step(n):
            pictures.append(s.wait_change(pictures[-1]))
            files.append(self.saved(s, "step%d.pos" % n))

        x, y = CENTRE
        s.drag(s.main, 1, (KNOB_X, SLIDER_Y), (KNOB_X + 40, SLIDER_Y))
        step(1)
        s.drag(s.model, 1, (x, y), (x + 45, y + 20))
        step(2)
        with open(s.path("wave.pos"), "w") as f:
            f.write(WAVE)
        s.menu("File", "Open Position File")
        s.choose_file(OPEN, "wave.pos")
        step(3)
        s.menu("Pose", "Reset Pose")
        step(4)
        s.menu("Pose", "Reset Camera")
        step(5)
        return files, pictures

    def test_each_change_undoes_and_redoes_to_the_same_files_and_pictures(self):
        with self.session() as s:
            files, pictures = self.make_steps(s)
            self.assertEqual(len(set(files[:5])), 5, "each step changed the pose")
            self.assertEqual(files[5], files[0], "both resets: the initial pose and camera")
            self.assertIn(b"\n6 20.500000\n", files[3])

            # Back to the start: Undo from the menu and Ctrl+Z over each window in turn.
            undo = [lambda: s.menu("Pose", "Undo"),
                    lambda: s.keys(s.main, "ctrl+z", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1]),
                    lambda: s.keys(s.model, "ctrl+z")]
            for n in range(4, -1, -1):
                undo[n % 3]()
                s.wait_for_picture(pictures[n], "the picture of step %d after undo" % n)
                self.assertEqual(self.saved(s, "undone%d.pos" % n), files[n], "step %d" % n)
            self.assertEqual(s.greyed_menu_items("Pose"),
                             {"Undo": True, "Redo": False, "Reset Pose": False, "Reset Camera": False, **ALWAYS_ACTIVE})

            # And forward to the end: Redo from the menu, Ctrl+Shift+Z and Ctrl+Y.
            redo = [lambda: s.menu("Pose", "Redo"),
                    lambda: s.keys(s.model, "ctrl+shift+z"),
                    lambda: s.keys(s.main, "ctrl+y", x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])]
            for n in range(1, 6):
                redo[n % 3]()
                s.wait_for_picture(pictures[n], "the picture of step %d after redo" % n)
                self.assertEqual(self.saved(s, "redone%d.pos" % n), files[n], "step %d" % n)
            self.assertEqual(s.greyed_menu_items("Pose"),
                             {"Undo": False, "Redo": True, "Reset Pose": False, "Reset Camera": False, **ALWAYS_ACTIVE})
            self.assertEqual(s.stderr(), "")

    def test_shortcuts_typed_over_either_window(self):
        with self.session() as s:
            s.select_controls([1])
            start = s.settle()
            x, y = CENTRE
            s.drag(s.model, 1, (x, y), (x + 60, y))
            turned = s.wait_change(start)
            turned_file = self.saved(s, "turned.pos")  # saving is not a change to undo
            s.drag(s.main, 1, (KNOB_X, SLIDER_Y), (KNOB_X - 50, SLIDER_Y))
            posed = s.wait_change(turned)

            # (keys, window with the pointer, picture expected afterwards)
            typed = [("ctrl+z", s.model, turned), ("ctrl+z", s.main, start),
                     ("ctrl+z", s.model, start),          # nothing left to undo
                     ("ctrl+shift+z", s.model, turned), ("ctrl+y", s.main, posed),
                     ("ctrl+y", s.model, posed),          # nothing left to redo
                     ("ctrl+z", s.main, turned)]
            for keys, window, expected in typed:
                if window == s.main:
                    s.keys(window, keys, x=BROWSER_SPOT[0], y=BROWSER_SPOT[1])
                else:
                    s.keys(window, keys)
                s.wait_for_picture(expected, "the picture after %s over the %s window"
                                   % (keys, "main" if window == s.main else "Model"))
                self.assertSame(s.settle(), expected, keys)
            self.assertEqual(self.saved(s, "again.pos"), turned_file)
            self.assertEqual(s.stderr(), "")

    def test_undo_and_redo_are_greyed_out_with_nothing_to_undo_or_redo(self):
        with self.session() as s:
            grey = s.greyed_menu_items("Pose")
            self.assertEqual(grey, {"Undo": True, "Redo": True,
                                    "Reset Pose": False, "Reset Camera": False, **ALWAYS_ACTIVE})
            # The resets of an untouched pose change nothing: still nothing to undo.
            picture = s.view()
            s.menu("Pose", "Reset Pose")
            s.menu("Pose", "Reset Camera")
            self.assertSame(s.settle(), picture)
            self.assertEqual(s.greyed_menu_items("Pose")["Undo"], True)
            s.drag(s.model, 3, CENTRE, (CENTRE[0], CENTRE[1] + 30))
            s.wait_change(picture)
            self.assertEqual(s.greyed_menu_items("Pose"),
                             {"Undo": False, "Redo": True, "Reset Pose": False, "Reset Camera": False, **ALWAYS_ACTIVE})
            # The other menus are as they were: File, View and Animate's items all active.
            for title in ("File", "View", "Animate"):
                self.assertFalse(any(s.greyed_menu_items(title).values()), title)


if __name__ == "__main__":
    harness.main()
