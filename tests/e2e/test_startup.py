"""Start-up: both windows with their titles and sizes; File > Exit ends the
program with status 0; Escape in either window changes nothing. --help and
--version print and end without a display; any other argument is ignored."""

import os
import subprocess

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

    def test_help_and_version_print_and_exit_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        version = subprocess.run([harness.CONFIG.exporter, "--version"], env=env, stdout=subprocess.PIPE,
                                 check=True, text=True, timeout=harness.TIMEOUT).stdout.split()[-1]
        for arguments, starts in ((["--help"], "usage: armaton\n       armaton --help | --version\n\n"),
                                  (["--version"], "armaton %s\n" % version),
                                  (["wave.pos", "--help", "--version"], "usage: armaton\n"),
                                  (["-x", "--version", "--help"], "armaton %s\n" % version)):
            done = subprocess.run([harness.CONFIG.armaton] + arguments, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, timeout=harness.TIMEOUT)
            self.assertEqual((done.returncode, harness.without_suppressions(done.stderr)), (0, ""), arguments)
            self.assertTrue(done.stdout.startswith(starts), "%s: %r" % (arguments, done.stdout))
        # --version prints one line; --help, the options and what is ignored
        self.assertEqual(done.stdout, "armaton %s\n" % version)
        help_text = subprocess.run([harness.CONFIG.armaton, "--help"], env=env, stdout=subprocess.PIPE,
                                   text=True, timeout=harness.TIMEOUT).stdout
        for line in ("  --help     print this text and exit", "  --version  print the version and exit",
                     "Any other argument is ignored."):
            self.assertIn(line, help_text)

    def test_other_arguments_are_ignored(self):
        with self.session(arguments=["wave.pos", "--frames", "3", "-h", "--bmp", "x.bmp"]) as s:
            self.assertEqual(s.x("getwindowname", s.main).strip(), harness.MAIN_TITLE)
            self.assertEqual(s.x("getwindowname", s.model).strip(), harness.MODEL_TITLE)
            self.assertEqual(s.exit(), 0)
            self.assertEqual(s.files(), ["bear.bmp", "fish.bmp"])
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
