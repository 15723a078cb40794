"""armaton-export without a display: ray files and glTF scenes are computed
from the pose alone, so with DISPLAY unset (no X server, no OpenGL context)
the exporter writes them, and they are the very files the viewer's "Save
Raytracer File" and "Export glTF Scene..." write for the same pose, byte for
byte. Pictures still need a display: --bmp and --png without one say so,
exit with status 1 and write nothing."""

import os
import subprocess

import harness
from harness import FlowTest, wait_for

OPEN = "Open .pos File"
# A pose away from the start, every number exact in a position file:
# the camera turned, raised and moved, the look-at point off the origin,
# limbs bent, the fish turned and moved, its scale changed.
CAMERA = "0.375000 2.250000 -17.500000 0.000000 0.500000 -0.250000 0.750000"
CONTROLS = {0: 1.5, 4: 40.0, 6: 12.5, 15: -30.0, 17: 45.0, 23: 10.0, 27: -20.0, 30: 35.0, 38: 0.25,
            45: 0.875, 46: 0.5}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def pose_text(default_text):
    """The default pose's file with the camera line and some controls changed."""
    lines = default_text.split("\n")
    lines[0] = CAMERA
    for index, value in CONTROLS.items():
        lines[1 + index] = "%d %f" % (index, value)
    return "\n".join(lines)


class HeadlessExportFlow(FlowTest):

    def headless(self, s, *args):
        """armaton-export run in the working folder with no display at all."""
        env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        return subprocess.run([harness.CONFIG.exporter] + list(args), cwd=s.workdir, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.TIMEOUT)

    def test_ray_and_gltf_without_a_display_are_the_viewers_files(self):
        if not harness.CONFIG.exporter:
            self.skipTest("no armaton-export given")
        with self.session() as s:
            # The viewer's pose comes from a position file it opens, so the
            # exporter reads exactly the same numbers.
            s.save_position("default.pos")
            with open(s.path("pose.pos"), "w") as f:
                f.write(pose_text(read(s.path("default.pos")).decode()))
            start = s.view()
            s.menu("File", "Open Position File")
            s.choose_file(OPEN, "pose.pos")
            s.wait_change(start)
            s.save_via_menu("Save Raytracer File", "Save RAY File", "viewer.ray")
            s.save_via_menu("Export glTF Scene...", "Export glTF Scene", "viewer.glb", menu="Export")
            for name in ("viewer.ray", "viewer.glb"):
                wait_for("%s to be written" % name, lambda: os.path.exists(s.path(name)))

            # The viewer's glTF is at the View menu's quality, Medium at start.
            run = self.headless(s, "pose.pos", "--ray", "headless.ray", "--gltf", "headless.glb",
                                "--quality", "medium")
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            self.assertEqual(read(s.path("headless.ray")), read(s.path("viewer.ray")),
                             "the headless ray file differs from the viewer's")
            self.assertEqual(read(s.path("headless.glb")), read(s.path("viewer.glb")),
                             "the headless glTF scene differs from the viewer's")
            # and a run of animation frames, headless too: one file a frame
            run = self.headless(s, "--frames", "0:3", "--ray", "walk.ray")
            self.assertEqual(run.returncode, 0, run.stderr.decode())
            walk = sorted(name for name in s.files() if name.startswith("walk_"))
            self.assertEqual(walk, ["walk_0000.ray", "walk_0001.ray", "walk_0002.ray", "walk_0003.ray"])
            self.assertNotEqual(read(s.path("walk_0000.ray")), read(s.path("walk_0002.ray")))
            self.assertEqual(s.exit(), 0)

    def test_pictures_without_a_display_say_so_and_write_nothing(self):
        if not harness.CONFIG.exporter:
            self.skipTest("no armaton-export given")
        with self.session() as s:
            for option, name in (("--bmp", "picture.bmp"), ("--png", "picture.png")):
                files = s.files()
                run = self.headless(s, option, name, "--ray", "with-picture.ray")
                self.assertEqual(run.returncode, 1, option)
                self.assertIn("can't open the X display", run.stderr.decode(), option)
                self.assertEqual(s.files(), files, option)
            self.assertEqual(s.exit(), 0)


if __name__ == "__main__":
    harness.main()
