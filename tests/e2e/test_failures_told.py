"""A failure a desktop user can see: a save that cannot be written and a
position file that cannot be read, or only in part, print their line on
standard error and also open an alert in the window, which the user closes;
nothing is written and what was there is unchanged. A file that holds no
position (a picture chosen by mistake) changes nothing; one that stops
early applies what came before."""

import os

import harness
from harness import FlowTest, wait_for

OPEN = "Open .pos File"


class FailuresToldFlow(FlowTest):

    def close_alert(self, s):
        alert = s.new_alert()
        s.keys(alert, "Return")
        s.wait_window_gone(alert)

    def test_failed_saves_are_told_in_an_alert_and_write_nothing(self):
        with self.session() as s:
            before = s.files()
            picture = s.settle()
            lines = ""
            for item, title, name, what in (
                    ("Save Bitmap File", "Save BMP File", "missing/scene.bmp", "bitmap"),
                    ("Save Position File", "Save .pos File", "missing/pose.pos", "position")):
                s.save_via_menu(item, title, name)  # typed key by key
                lines += "Error: couldn't write %s file %s\n" % (what, s.path(name))
                wait_for("the %s error line" % what, lambda: s.stderr() == lines)
                self.close_alert(s)
                self.assertEqual(s.files(), before, what)
                self.assertFalse(os.path.exists(s.path("missing")), what)
            self.assertSame(s.settle(), picture)

    def test_a_file_without_a_position_changes_nothing_and_is_told(self):
        with self.session() as s:
            start = s.view()
            s.drag(s.model, 1, (170, 150), (200, 170))
            picture = s.wait_change(start)
            before = read_saved(s, "before.pos")
            s.menu("File", "Open Position File")
            s.choose_file(OPEN, "bear.bmp")  # a picture chosen by mistake
            line = ("Error: couldn't read position file %s: not one number could be read\n"
                    % s.path("bear.bmp"))
            wait_for("the error line", lambda: s.stderr() == line)
            self.close_alert(s)
            self.assertSame(s.settle(), picture, "picture after the failed open")
            self.assertEqual(read_saved(s, "after.pos"), before)

    def test_a_file_that_stops_early_applies_what_came_before_and_is_told(self):
        with self.session() as s:
            start = s.view()
            with open(s.path("cut.pos"), "w") as f:
                f.write("0.300000 2.500000 -24.000000 0.000000 0.500000 0.000000 0.000000\n"
                        "0 2.500000\n5 five\n6 20.000000\n")
            s.menu("File", "Open Position File")
            s.choose_file(OPEN, "cut.pos")
            line = ("Warning: position file %s was read only in part: it stopped at text that "
                    "is not a number, after the camera and 1 of the 51 controls\n" % s.path("cut.pos"))
            wait_for("the warning line", lambda: s.stderr() == line)
            self.close_alert(s)
            s.wait_change(start)
            camera, controls = s.save_position("now.pos")
            self.assertEqual(camera[harness.DOLLY], -24.0)
            self.assertEqual(controls[0], 2.5)
            self.assertEqual(controls[6], 1.0, "the pair after the unreadable one is not applied")


def read_saved(s, name):
    s.save_position(name)
    with open(s.path(name)) as f:
        return f.read()


if __name__ == "__main__":
    harness.main()
