"""Started in a folder without bear.bmp and fish.bmp, the viewer and the
exporter use the program's own images: the scene is textured exactly as in
a folder that has them, and nothing is reported. Images in the working
folder still come first."""

import os
import shutil
import struct
import subprocess

import harness
from harness import FlowTest, read_bmp, wait_for


def write_bmp(path, width, height, rgb):
    """A solid-colour 24-bit BMP."""
    row = (width * 3 + 3) // 4 * 4
    pixels = (bytes([rgb[2], rgb[1], rgb[0]]) * width + b"\0" * (row - width * 3)) * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


class TexturesAnywhereFlow(FlowTest):

    def test_the_viewer_started_in_an_empty_folder_shows_the_textured_scene(self):
        with self.session() as s:
            textured = s.settle()
        with self.session(textures=False) as s:
            self.assertEqual(s.files(), [])
            self.assertSame(s.settle(), textured, "the scene started in an empty folder")
            self.assertEqual(s.stderr(), "")

    def test_the_working_folders_images_come_first(self):
        turn = ((170, 150), (210, 150))
        with self.session() as s:
            s.drag(s.model, 1, *turn)
            textured = s.settle()
        with self.session(textures=False) as s:
            # a plain red bear image saved in the folder shows at the next redraw
            write_bmp(s.path("bear.bmp"), 8, 8, (255, 0, 0))
            s.drag(s.model, 1, *turn)
            red = s.settle()
            self.assertNotEqual(red, textured)
            r, g, b = red.pixel(170, 190)  # the bear's belly
            self.assertGreater(r, 2 * max(g, b), "the bear is drawn with the red image")

    def test_the_exporter_in_an_empty_folder_writes_the_textured_picture(self):
        if not harness.CONFIG.exporter:
            self.skipTest("no armaton-export given")
        with self.session() as s:
            pictures = {}
            for folder, images in (("with", True), ("without", False)):
                where = os.path.join(s.root, folder)
                os.mkdir(where)
                if images:
                    for texture in ("bear.bmp", "fish.bmp"):
                        shutil.copy(os.path.join(harness.CONFIG.assets, texture), where)
                run = subprocess.run([harness.CONFIG.exporter, "--bmp", "scene.bmp"], cwd=where,
                                     env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     timeout=harness.TIMEOUT)
                said = harness.without_suppressions(run.stderr.decode())
                self.assertEqual(run.returncode, 0, said)
                self.assertEqual(said, "", folder)
                pictures[folder] = read_bmp(os.path.join(where, "scene.bmp"))
            self.assertSame(pictures["without"], pictures["with"])


if __name__ == "__main__":
    harness.main()
