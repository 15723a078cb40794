"""File > "Save Position File", then change sliders and camera, then
"Open Position File": the pose and the picture come back. Opening a missing
file prints the error line, says so in an alert and changes nothing."""

import os

import harness
from harness import FlowTest, wait_for

OPEN = "Open .pos File"
SLIDER_Y = harness.PACK_Y + harness.ROW_H + harness.ROW_H // 2  # first shown slider
KNOB_X = harness.PACK_X + harness.VALUE_BOX_W + (harness.PACK_W - harness.VALUE_BOX_W) // 2


def read(path):
    with open(path) as f:
        return f.read()


class PositionFilesFlow(FlowTest):

    def pose(self, s, slider_dx, drags):
        """Moves the shown slider, then the camera; waits for the picture."""
        before = s.view()
        s.drag(s.main, 1, (KNOB_X, SLIDER_Y), (KNOB_X + slider_dx, SLIDER_Y))
        before = s.wait_change(before)
        for button, (x0, y0), (x1, y1) in drags:
            s.drag(s.model, button, (x0, y0), (x1, y1))
            before = s.wait_change(before)
        return before

    def open_file(self, s, name):
        """File > Open Position File, `name` typed key by key."""
        s.menu("File", "Open Position File")
        s.choose_file(OPEN, name)

    def test_saved_pose_and_picture_come_back(self):
        with self.session() as s:
            s.select_controls([1])  # "Fish X Position"

            self.pose(s, 30, [(1, (170, 150), (215, 130)), (3, (170, 150), (170, 130)),
                              (2, (170, 150), (150, 160))])
            saved = s.path("pose.pos")
            camera, controls = s.save_position("pose.pos")
            text = read(saved)
            self.assertEqual(len(text.split("\n")), 53)  # 52 lines, each ended
            self.assertNotEqual(text.split("\n")[0], harness.DEFAULT_CAMERA)
            self.assertGreater(controls[0], 0)

            # Loading what was saved rounds the values to single precision, a
            # change too small to wait for: move the camera first, so that the
            # load must change the picture. From then on loading the file
            # always gives the same picture.
            s.drag(s.model, 1, (170, 150), (200, 150))
            moved_away = s.settle()
            self.open_file(s, "pose.pos")
            posed = s.wait_change(moved_away)
            camera2, controls2 = s.save_position("resaved.pos")
            for a, b in zip(camera + list(controls.values()), camera2 + list(controls2.values())):
                self.assertAlmostEqual(a, b, delta=1.5e-6)

            # change everything, then load the file again
            changed = self.pose(s, -60, [(1, (170, 150), (120, 190)), (3, (170, 150), (170, 200)),
                                         (2, (170, 150), (210, 150))])
            self.assertNotEqual(changed, posed)
            _, moved = s.save_position("moved.pos")
            self.assertNotEqual(moved[0], controls[0])

            self.open_file(s, "pose.pos")
            s.wait_for_picture(posed, "the saved pose's picture")
            s.save_position("restored.pos")
            self.assertEqual(read(s.path("restored.pos")), read(s.path("resaved.pos")))
            self.assertEqual(s.stderr(), "")

    def test_opening_a_missing_file_prints_the_error_and_changes_nothing(self):
        with self.session() as s:
            start = s.view()
            s.drag(s.model, 1, (170, 150), (200, 170))
            picture = s.wait_change(start)
            before = read_saved(s, "before.pos")
            missing = s.path("nothing-here.pos")
            self.open_file(s, "nothing-here.pos")
            line = "Error: couldn't read position file %s\n" % missing
            wait_for("the error line", lambda: s.stderr() == line)
            # and in the window: an alert naming the file and the reason
            alert = s.new_alert()
            s.keys(alert, "Return")
            s.wait_window_gone(alert)
            self.assertSame(s.settle(), picture, "picture after the failed open")
            self.assertEqual(read_saved(s, "after.pos"), before)
            self.assertFalse(os.path.exists(missing))

    def test_cancelling_the_open_changes_nothing(self):
        with self.session() as s:
            picture = s.view()
            s.menu("File", "Open Position File")
            s.cancel_chooser(OPEN)
            self.assertSame(s.settle(), picture)
            self.assertEqual(read_saved(s, "after.pos").split("\n")[0], harness.DEFAULT_CAMERA)
            self.assertEqual(s.stderr(), "")


def read_saved(s, name):
    s.save_position(name)
    return read(s.path(name))


if __name__ == "__main__":
    harness.main()
