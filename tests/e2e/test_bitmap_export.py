"""File > "Save Bitmap File": the file equals the Model window's pixels as
the X server holds them, at the window's current size, also after the
window has been resized."""

import os
import subprocess

import harness
from harness import FlowTest, read_bmp, wait_for

CHOOSER = "Save BMP File"


class BitmapExportFlow(FlowTest):

    def save(self, s, name):
        path = s.path(name)
        s.save_via_menu("Save Bitmap File", CHOOSER, name)  # typed key by key
        wait_for("%s to be written" % name, lambda: os.path.exists(path))
        return path

    def assert_file_is_the_view(self, s, name, size):
        shown = s.settle()  # also after a resize: drawn at the new size
        self.assertEqual((shown.width, shown.height), size)
        path = self.save(s, name)
        saved = read_bmp(path)
        self.assertSame(saved, shown, "%s against the X server's pixels" % name)
        # the chooser covered the view for a while: still the same picture
        self.assertSame(s.settle(), shown, "view after the save")
        return path, saved

    def test_file_equals_the_view_at_start_and_after_resizing(self):
        with self.session() as s:
            path, saved = self.assert_file_is_the_view(s, "start.bmp", harness.MODEL_SIZE)
            self.assertEqual(os.path.getsize(path), 301974)  # rows of 1020 bytes, no padding
            if harness.CONFIG.exporter:
                reference = os.path.join(s.workdir, "reference.bmp.out")
                subprocess.run([harness.CONFIG.exporter, "--bmp", reference], cwd=s.workdir,
                               env=s.env, check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=harness.TIMEOUT)
                self.assertSame(read_bmp(reference), saved, "armaton-export's picture")
            for width, height in [(400, 350), (341, 200), (340, 296)]:
                s.resize(s.model, width, height)
                path, _ = self.assert_file_is_the_view(s, "size%dx%d.bmp" % (width, height),
                                                       (width, height))
                row = (width * 3 + 3) // 4 * 4
                self.assertEqual(os.path.getsize(path), 54 + row * height)
            self.assertEqual(s.stderr(), "")

    def test_file_follows_camera_and_drawing_mode(self):
        with self.session() as s:
            start = s.view()
            s.drag(s.model, 1, (170, 150), (230, 120))
            s.wait_change(start)
            s.menu("View", "Wireframe")
            s.menu("View", "Poor Quality")
            s.wait_change(start)
            _, saved = self.assert_file_is_the_view(s, "moved", harness.MODEL_SIZE)
            self.assertEqual(sorted(set(s.files()) - {"bear.bmp", "fish.bmp", "stderr.txt"}),
                             ["moved"])

    def test_cancelling_writes_nothing(self):
        with self.session() as s:
            files = s.files()
            start = s.view()
            s.menu("File", "Save Bitmap File")
            s.cancel_chooser(CHOOSER)
            self.assertEqual(s.files(), files)
            self.assertSame(s.settle(), start)


if __name__ == "__main__":
    harness.main()
