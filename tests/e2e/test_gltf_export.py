"""Export > "Export glTF Scene..." and "Export PNG Picture...": the Export
menu follows File, View and Animate; the glTF scene is byte for byte the one
armaton-export writes for the same pose, and moving the camera moves only the
file's camera, never the figure (the file is in world space); the PNG is the
view's pixels as the X server holds them, and armaton-export's PNG of the
same pose; a file that cannot be written is named in an alert and a line on
standard error, and nothing is left behind. File names are typed into the
chooser key by key."""

import json
import os
import struct
import subprocess

import harness
from harness import FlowTest, parse_ppm, wait_for

GLTF_CHOOSER = "Export glTF Scene"
PNG_CHOOSER = "Export PNG Picture"


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def glb_json(data):
    """The JSON chunk of a binary glTF file."""
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2 or length != len(data):
        raise AssertionError("not a binary glTF 2.0 file")
    size, kind = struct.unpack_from("<I4s", data, 12)
    if kind != b"JSON":
        raise AssertionError("the first chunk is not JSON")
    return json.loads(data[20:20 + size])


def read_png(path):
    out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=harness.TIMEOUT, check=True)
    return parse_ppm(out.stdout)


class GltfExportFlow(FlowTest):

    def export(self, s, item, chooser, name):
        path = s.path(name)
        s.save_via_menu(item, chooser, path, menu="Export")
        # written whole under its name: a complete file appears at once
        return wait_for("%s to be written" % name, lambda: os.path.exists(path) and read_bytes(path))

    def exporter(self, s, *args):
        subprocess.run([harness.CONFIG.exporter] + list(args), cwd=s.workdir, env=s.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=harness.TIMEOUT)

    def test_scene_is_the_exporters_and_the_camera_moves_only_the_camera(self):
        with self.session() as s:
            start = self.export(s, "Export glTF Scene...", GLTF_CHOOSER, "start.glb")
            # The View menu's quality at start is Medium: the same file from the exporter.
            self.exporter(s, "--gltf", "reference.glb.out", "--quality", "medium")
            self.assertEqual(start, read_bytes(s.path("reference.glb.out")))

            s.drag(s.model, 1, (170, 150), (230, 110))   # orbit
            s.drag(s.model, 3, (170, 150), (170, 190))   # and back away
            moved = self.export(s, "Export glTF Scene...", GLTF_CHOOSER, "moved.glb")
            before, after = glb_json(start), glb_json(moved)
            cameras = [n for n in after["nodes"] if n.get("name") == "Camera"]
            self.assertEqual(len(cameras), 1)
            self.assertNotEqual(cameras[0], [n for n in before["nodes"] if n.get("name") == "Camera"][0])
            # every other node, the figure's joints and pieces, stays where it was
            self.assertEqual([n for n in after["nodes"] if n.get("name") != "Camera"],
                             [n for n in before["nodes"] if n.get("name") != "Camera"])
            self.assertEqual(after["meshes"], before["meshes"])
            self.assertEqual(s.stderr(), "")

    def test_picture_is_the_view_and_the_exporters(self):
        with self.session() as s:
            shown = s.settle()
            self.export(s, "Export PNG Picture...", PNG_CHOOSER, "start.png")
            self.assertSame(read_png(s.path("start.png")), shown, "the PNG against the X server's pixels")
            self.exporter(s, "--png", "reference.png")
            self.assertSame(read_png(s.path("reference.png")), shown, "armaton-export's PNG")
            s.menu("View", "Wireframe")
            wireframe = s.wait_change(shown)
            self.export(s, "Export PNG Picture...", PNG_CHOOSER, "wireframe.png")
            self.assertSame(read_png(s.path("wireframe.png")), wireframe, "the wireframe PNG")
            self.assertEqual(s.stderr(), "")

    def test_a_scene_that_cannot_be_written_is_reported_and_leaves_nothing(self):
        with self.session() as s:
            files = s.files()
            missing = s.path("no-such-folder/scene.glb")
            s.save_via_menu("Export glTF Scene...", GLTF_CHOOSER, missing, menu="Export")
            line = "Error: couldn't write glTF file %s\n" % missing
            wait_for("the error line", lambda: s.stderr() == line)
            alert = s.new_alert()
            s.keys(alert, "Return")
            s.wait_window_gone(alert)
            self.assertEqual(s.files(), files)
            self.assertFalse(os.path.exists(os.path.dirname(missing)))

    def test_cancelling_writes_nothing(self):
        with self.session() as s:
            files = s.files()
            s.menu("Export", "Export glTF Scene...")
            s.cancel_chooser(GLTF_CHOOSER)
            s.menu("Export", "Export PNG Picture...")
            s.cancel_chooser(PNG_CHOOSER)
            self.assertEqual(s.files(), files)


if __name__ == "__main__":
    harness.main()
