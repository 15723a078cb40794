"""File > "Save Raytracer File": the chosen file holds the header and the
whole scene; two exports without changes are identical; a name without
".ray" is used as typed; cancelling writes nothing; a folder that cannot be
written shows the alert and leaves nothing behind."""

import os
import subprocess

import harness
from harness import FlowTest, wait_for

HEADER = ("QRV-raytracer 1.0\n\n"
          "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
          "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n")
CHOOSER = "Save RAY File"
WARNING = "Ray file format output is buggy (kwar)\n"


def read(path):
    with open(path) as f:
        return f.read()


class RayExportFlow(FlowTest):

    def export(self, s, name):
        """File > Save Raytracer File with `name` typed key by key; returns
        the file's text once written."""
        path = s.path(name)  # an absolute name stays as it is
        s.save_via_menu("Save Raytracer File", CHOOSER, name)
        return wait_for("%s to be written" % path, lambda: os.path.exists(path) and read(path))

    def reference(self, folder):
        """The same scene written by armaton-export (initial pose, default camera)."""
        path = os.path.join(folder, "reference.ray.txt")
        subprocess.run([harness.CONFIG.exporter, "--ray", path], cwd=folder, env=self.env,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=harness.TIMEOUT)
        text = read(path)
        os.remove(path)
        return text

    def test_export_holds_header_and_whole_scene_and_repeats_exactly(self):
        with self.session() as s:
            first = self.export(s, "scene.ray")
            self.assertTrue(first.startswith(HEADER), first[:300])
            records = first[len(HEADER):]
            self.assertTrue(records.startswith("transform(\n"))
            self.assertTrue(records.endswith(")\n"))
            count = records.count("transform(\n")
            self.assertEqual(count, records.count("material={\n"))
            self.assertEqual(records.count("("), records.count(")"), "unbalanced parentheses")
            self.assertGreater(count, 40, "too few primitives for a bear and a fish")
            if harness.CONFIG.exporter:
                self.env = s.env
                self.assertEqual(first, self.reference(s.workdir),
                                 "the viewer's export differs from armaton-export's")
            # again, without any change in between: the same file
            second = self.export(s, "again.ray")
            self.assertEqual(second, first)
            self.assertEqual(s.stderr(), WARNING * 2)
            # once the camera moved, every transform changes, the header does not
            before = s.view()
            s.drag(s.model, 1, (170, 150), (200, 150))
            s.wait_change(before)
            moved = self.export(s, "moved.ray")
            self.assertTrue(moved.startswith(HEADER))
            old_rows = [l for l in first.split("\n") if l.startswith("    (") or l.startswith("     (")]
            new_rows = [l for l in moved.split("\n") if l.startswith("    (") or l.startswith("     (")]
            self.assertEqual(len(old_rows), len(new_rows))
            self.assertNotEqual(old_rows, new_rows)
            self.assertEqual(s.exit(), 0)

    def test_a_name_without_extension_is_used_as_typed(self):
        with self.session() as s:
            text = self.export(s, "plainname")
            self.assertTrue(text.startswith(HEADER))
            self.assertEqual(sorted(set(s.files()) - {"bear.bmp", "fish.bmp", "stderr.txt"}),
                             ["plainname"])

    def test_cancelling_writes_nothing(self):
        with self.session() as s:
            files = s.files()
            s.menu("File", "Save Raytracer File")
            s.cancel_chooser(CHOOSER)
            self.assertEqual(s.files(), files)
            self.assertEqual(s.stderr(), "")
            # the program carries on: a later export works
            self.assertTrue(self.export(s, "after.ray").startswith(HEADER))

    def test_a_folder_that_cannot_be_written_shows_the_alert_and_leaves_nothing(self):
        cases = [
            ("missing folder", os.path.join("missing", "scene.ray")),
            ("a file where the folder should be", os.path.join("bear.bmp", "scene.ray")),
        ]
        with self.session() as s:
            files = s.files()
            bear = read_bytes(s.path("bear.bmp"))
            # typed as whole paths: the chooser follows a typed folder and
            # opens there next time, and these folders do not exist
            for n, (what, name) in enumerate(cases, 1):
                s.save_via_menu("Save Raytracer File", CHOOSER, s.path(name))
                alert = s.new_alert()
                # "Error opening file." in a 420-pixel-wide box with its Close button
                self.assertEqual(s.geometry(alert)[2], 420, what)
                self.assertEqual(s.stderr(), WARNING * n, what)
                s.keys(alert, "Return")
                s.wait_window_gone(alert)
                self.assertEqual(s.files(), files, what)
                self.assertFalse(os.path.exists(s.path("missing")), what)
                self.assertEqual(read_bytes(s.path("bear.bmp")), bear, what)
            self.assertIsNone(s.app.poll(), "the program ended")
            self.assertTrue(self.export(s, s.path("fine.ray")).startswith(HEADER))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    harness.main()
