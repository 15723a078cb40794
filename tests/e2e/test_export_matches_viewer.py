"""armaton-export's pictures against the real viewer's "Save Bitmap File":
for every drawing mode and every quality, at the Model window's size and at
an odd size, the exporter's BMP equals the viewer's pixel for pixel. Flat
Shaded and Wireframe light every piece with the material the viewer's last
Normal frame left behind, so this holds only if the exporter starts as the
viewer does, with a Normal frame."""

import os
import subprocess

import harness
from harness import FlowTest, read_bmp, wait_for

CHOOSER = "Save BMP File"
MODES = [("Normal", "normal"), ("Flat Shaded", "flat"), ("Wireframe", "wireframe")]
QUALITIES = [("High Quality", "high"), ("Medium Quality", "medium"), ("Low Quality", "low"),
             ("Poor Quality", "poor")]
SIZES = [harness.MODEL_SIZE, (222, 333)]


class ExportMatchesViewerFlow(FlowTest):

    def exported(self, s, name, size, mode, quality):
        path = os.path.join(s.root, name)  # outside the working folder the viewer saves into
        subprocess.run([harness.CONFIG.exporter, "--bmp", path, "--size", "%dx%d" % size,
                        "--mode", mode, "--quality", quality],
                       cwd=s.workdir, env=s.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=harness.TIMEOUT)
        return read_bmp(path)

    def test_every_mode_and_quality_at_two_sizes(self):
        if not harness.CONFIG.exporter:
            self.skipTest("no armaton-export given")
        with self.session() as s:
            for size in SIZES:
                if size != harness.MODEL_SIZE:
                    s.resize(s.model, *size)
                for mode_item, mode in MODES:
                    s.menu("View", mode_item)
                    for quality_item, quality in QUALITIES:
                        s.menu("View", quality_item)
                        name = "%s-%s-%dx%d.bmp" % (mode, quality, size[0], size[1])
                        s.save_via_menu("Save Bitmap File", CHOOSER, name)  # typed key by key
                        path = s.path(name)
                        wait_for("%s to be written" % name, lambda: os.path.exists(path))
                        viewer = read_bmp(path)
                        self.assertEqual((viewer.width, viewer.height), size, name)
                        self.assertGreater(harness.coverage(viewer), size[0] * size[1] // 50, name)
                        self.assertSame(self.exported(s, name, size, mode, quality), viewer,
                                        "armaton-export against the viewer, " + name)
            self.assertEqual(s.stderr(), "")


if __name__ == "__main__":
    harness.main()
