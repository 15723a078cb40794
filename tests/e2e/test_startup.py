"""Start-up: both windows with their titles and sizes; File > Exit ends the
program with status 0; Escape in either window changes nothing."""

import harness
from harness import FlowTest


class StartupFlow(FlowTest):

    def test_both_windows_open_with_their_titles_and_sizes(self):
        with self.session() as s:
            self.assertEqual(s.geometry(s.main)[2:], harness.MAIN_SIZE)
            self.assertEqual(s.geometry(s.model)[2:], harness.MODEL_SIZE)
            self.assertEqual(s.x("getwindowname", s.main).strip(), harness.MAIN_TITLE)
            self.assertEqual(s.x("getwindowname", s.model).strip(), harness.MODEL_TITLE)
            # the view shows the scene on a black background
            picture = s.view()
            self.assertEqual(picture.pixel(0, 0), (0, 0, 0))
            self.assertGreater(len(set(picture.rgb[i:i + 3] for i in range(0, len(picture.rgb), 3))),
                               50, "the view shows hardly any colours: no scene drawn")

    def test_exit_ends_the_program_with_status_0(self):
        with self.session() as s:
            self.assertEqual(s.exit(), 0)
            self.assertFalse(s.is_viewable(s.main))
            self.assertFalse(s.is_viewable(s.model))
            self.assertEqual(s.stderr(), "")

    def test_escape_in_either_window_changes_nothing(self):
        with self.session() as s:
            picture = s.view()
            s.keys(s.main, "Escape", x=300, y=200)
            # X delivers events in order: once the click that follows the
            # Escape has shown its slider, the Escape has been handled too.
            s.select_controls([1])
            s.keys(s.model, "Escape")
            s.drag(s.model, 3, (170, 150), (170, 170))  # a dolly drag: proof of delivery
            after = s.wait_change(picture)
            self.assertTrue(s.is_viewable(s.main), "Escape closed the main window")
            self.assertTrue(s.is_viewable(s.model), "Escape closed the Model window")
            self.assertEqual(s.geometry(s.main)[2:], harness.MAIN_SIZE)
            self.assertEqual(s.geometry(s.model)[2:], harness.MODEL_SIZE)
            self.assertIsNone(s.app.poll(), "the program ended")
            # the windows still work: the same dolly back restores the picture
            s.drag(s.model, 3, (170, 170), (170, 150))
            self.assertSame(s.wait_change(after), picture, "view after dollying back")
            self.assertEqual(s.exit(), 0)


if __name__ == "__main__":
    harness.main()
