"""Render > Render View in the real program, on one core as on the
smallest machine: the "Render" window shows the path-traced picture of the
pose, which gets cleaner (two pictures some seconds apart, the later closer
to the converged picture that armaton-export --render makes of the same pose
at the same size) until it is that picture exactly; a slider moved during the
render answers at once and the render keeps the pose it started from; Save
PNG with a typed name writes a PNG that ImageMagick reads, holding the
picture shown; Stop keeps the picture; Render Again renders at the Model
window's size of now; Escape closes the window mid-render and no thread of
the render is left; Exit ends the program with the window open."""

import os
import subprocess
import time

import harness
from harness import FlowTest, PACK_W, PACK_X, PACK_Y, ROW_H, VALUE_BOX_W, parse_ppm, wait_for

SIZE = (170, 148)        # the Model window's size for the render that runs to its end
SECONDS_APART = 2.0      # between the two pictures compared
ANSWER_SECONDS = 3.0     # a slider moved during a render changes the view within this
RENDER_TIMEOUT = 180.0   # for the whole render on one core of a slow machine
CHOOSER = "Save PNG File"


def imagemagick_png(path):
    """The PNG as ImageMagick reads it: (its format and size as identify
    says, its pixels as convert decodes them)."""
    described = subprocess.run(["identify", "-format", "%m %wx%h", path], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, check=True, timeout=harness.TIMEOUT).stdout.decode()
    pixels = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=True, timeout=harness.TIMEOUT).stdout
    return described, parse_ppm(pixels)


def mean_difference(a, b):
    """Mean absolute difference of two pictures of one size, per channel, 0 to 1."""
    return sum(abs(x - y) for x, y in zip(a.rgb, b.rgb)) / (255.0 * len(a.rgb))


def drawn(picture):
    """The picture shows a render: the window paints it black until the first pass."""
    return any(picture.rgb)


class RenderWindowFlow(FlowTest):

    def test_the_picture_gets_cleaner_until_it_is_the_exporters_and_saves_as_a_png(self):
        with self.session(one_core=True) as s:
            s.resize(s.model, *SIZE)
            # The pose as a position file, opened again: the viewer's pose is
            # then exactly the file's, which the exporter renders.
            s.save_position("pose.pos")
            s.menu("File", "Open Position File")
            s.choose_file("Open .pos File", "pose.pos")
            converged_path = os.path.join(s.root, "converged.png")
            subprocess.run([harness.CONFIG.exporter, "pose.pos", "--render", converged_path,
                            "--size", "%dx%d" % SIZE], cwd=s.workdir, env=s.env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RENDER_TIMEOUT)
            _, converged = imagemagick_png(converged_path)
            threads = s.thread_count()

            render = s.open_render_window()
            self.assertEqual(s.geometry(render)[2:], (280, SIZE[1] + harness.RENDER_BAR_H))
            first = wait_for("the first picture", lambda: (lambda p: drawn(p) and p)(s.rendered_picture(SIZE)))
            self.assertFalse(s.render_button_greyed("Stop"), "the render runs")
            shown_at = time.monotonic()

            # A slider moved during the render: the view answers at once.
            s.select_controls([1])  # Fish X Position
            before = s.view()
            moved_at = time.monotonic()
            s.click(s.main, PACK_X + VALUE_BOX_W + (PACK_W - VALUE_BOX_W) * 3 // 4, PACK_Y + ROW_H + ROW_H // 2)
            wait_for("the view to show the moved slider", lambda: s.view() != before, timeout=ANSWER_SECONDS)
            print("the view answered the slider in %.2f s" % (time.monotonic() - moved_at))

            time.sleep(max(0.0, shown_at + SECONDS_APART - time.monotonic()))  # the pictures are compared some seconds apart
            later = s.rendered_picture(SIZE)
            early_error, later_error = mean_difference(first, converged), mean_difference(later, converged)
            print("mean absolute difference from the converged picture: %.4f, %.1f s later %.4f"
                  % (early_error, SECONDS_APART, later_error))
            self.assertLess(later_error, early_error, "the later picture is closer to the converged one")

            # The render ends with the exporter's picture of the pose it began
            # with, byte for byte: not the pose the slider made.
            last = [None]
            def converged_shown():
                last[0] = s.rendered_picture(SIZE)
                return last[0] == converged
            try:
                wait_for("the render to end with the converged picture", converged_shown, timeout=RENDER_TIMEOUT)
            except AssertionError as error:
                raise AssertionError("%s: %s" % (error, harness.difference(last[0], converged)))
            wait_for("Stop to be greyed out at the end", lambda: s.render_button_greyed("Stop"))
            wait_for("the render's threads to end", lambda: s.thread_count() == threads)

            # Save PNG..., a name typed key by key.
            s.click_render_button("Save PNG...")
            s.choose_file(CHOOSER, "render.png")
            path = s.path("render.png")
            wait_for("render.png to be written", lambda: os.path.exists(path))
            described, saved = imagemagick_png(path)
            self.assertEqual(described, "PNG %dx%d" % SIZE)
            self.assertSame(saved, s.rendered_picture(SIZE), "the PNG against the picture shown")

            s.keys(render, "Escape")
            s.wait_window_gone(render)
            s.sync()  # the viewer goes on
            self.assertEqual(s.stderr(), "")

    def test_stop_render_again_and_closing_mid_render(self):
        with self.session(one_core=True) as s:
            threads = s.thread_count()
            render = s.open_render_window()
            size = harness.MODEL_SIZE
            self.assertEqual(s.geometry(render)[2:], (size[0], size[1] + harness.RENDER_BAR_H))
            wait_for("the first picture", lambda: drawn(s.rendered_picture(size)))
            self.assertGreater(s.thread_count(), threads, "the render runs on threads of its own")

            # Stop: the picture stays as it is, the threads end, Stop is greyed out.
            s.click_render_button("Stop")
            wait_for("Stop to be greyed out", lambda: s.render_button_greyed("Stop"))
            self.assertEqual(s.thread_count(), threads)
            kept = s.wait_still(render).crop(0, 0, *size)
            s.sync()
            self.assertSame(s.rendered_picture(size), kept, "the picture after Stop")
            s.click_render_button("Save PNG...")
            s.choose_file(CHOOSER, "stopped.png")
            wait_for("stopped.png to be written", lambda: os.path.exists(s.path("stopped.png")))
            self.assertSame(imagemagick_png(s.path("stopped.png"))[1], kept, "the PNG of a stopped render")

            # Render Again: at the Model window's size of now.
            s.resize(s.model, 300, 250)
            s.click_render_button("Render Again")
            wait_for("the window to fit a 300x250 picture",
                     lambda: s.geometry(render)[2:] == (300, 250 + harness.RENDER_BAR_H))
            wait_for("the first picture", lambda: drawn(s.rendered_picture((300, 250))))
            self.assertFalse(s.render_button_greyed("Stop"), "the render runs again")

            # Escape mid-render closes the window and ends the render's threads.
            s.keys(render, "Escape")
            s.wait_window_gone(render)
            self.assertEqual(s.thread_count(), threads, "no thread of the render is left")

            # Opened again, then File > Exit: the program ends, Render window and all.
            s.open_render_window()
            self.assertEqual(s.exit(), 0)
            self.assertEqual(s.stderr(), "")


if __name__ == "__main__":
    harness.main()
