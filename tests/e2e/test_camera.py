"""Camera: a left drag of N pixels turns azimuth/elevation by N/90 radians,
a right drag moves the dolly by 0.08 per pixel, a middle drag moves the
look-at point; checked through "Save Position File", and the picture changes."""

import math

import harness
from harness import AZIMUTH, DOLLY, ELEVATION, FlowTest, LOOK_X, LOOK_Y, LOOK_Z, TWIST

CENTRE = (170, 148)
PI = 3.1415927  # the default azimuth, single precision


class CameraFlow(FlowTest):

    def drag_and_save(self, s, button, dx, dy, name):
        before = s.view()
        x, y = CENTRE
        s.drag(s.model, button, (x, y), (x + dx, y + dy))
        s.wait_change(before)
        camera, _ = s.save_position(name)
        return camera

    def test_untouched_camera_is_the_default(self):
        with self.session() as s:
            s.save_position("start.pos")
            with open(s.path("start.pos")) as f:
                self.assertEqual(f.readline().rstrip("\n"), harness.DEFAULT_CAMERA)

    def test_drags_move_the_camera_by_the_pixel_distance(self):
        # (button, dx, dy, {camera field: expected value}); each row starts
        # from the camera the row before left behind
        cases = [
            (1, 90, 0, {AZIMUTH: PI - 1.0, ELEVATION: 0.2}),      # right: azimuth down 1 rad
            (1, 0, 45, {AZIMUTH: PI - 1.0, ELEVATION: 0.7}),      # down: elevation up 0.5 rad
            (1, -45, -45, {AZIMUTH: PI - 0.5, ELEVATION: 0.2}),   # back up-left
            (3, 0, 50, {DOLLY: -24.0}),                           # down: 0.08 per pixel further
            (3, 0, -25, {DOLLY: -22.0}),                          # up: nearer
        ]
        with self.session() as s:
            for n, (button, dx, dy, expected) in enumerate(cases):
                camera = self.drag_and_save(s, button, dx, dy, "drag%d.pos" % n)
                for field, value in expected.items():
                    # single-precision sums over the drag's steps, printed to 6 decimals
                    self.assertAlmostEqual(camera[field], value, delta=1e-5,
                                           msg="case %d, field %d: %s" % (n, field, camera))
                self.assertEqual(camera[TWIST], 0.0)
                self.assertEqual(camera[LOOK_X:], [0.0, 0.0, 0.0])

    def test_middle_drag_moves_the_look_at_point_with_the_mouse(self):
        with self.session() as s:
            # right by 100 pixels: the look-at point moves left by 0.03 per pixel
            camera = self.drag_and_save(s, 2, 100, 0, "pan1.pos")
            self.assertAlmostEqual(camera[LOOK_X], -3.0, delta=1e-4)
            self.assertAlmostEqual(camera[LOOK_Y], 0.0, delta=1e-4)
            self.assertAlmostEqual(camera[LOOK_Z], 0.0, delta=1e-4)
            self.assertEqual(camera[:4], [0.2, 3.141593, -20.0, 0.0])
            # down by 50: up along the camera's screen-up direction, which at
            # elevation 0.2 leans away from the viewer (the eye is on +z)
            camera = self.drag_and_save(s, 2, 0, 50, "pan2.pos")
            self.assertAlmostEqual(camera[LOOK_X], -3.0, delta=1e-4)
            self.assertAlmostEqual(camera[LOOK_Y], 1.5 * math.cos(0.2), delta=1e-4)
            self.assertAlmostEqual(camera[LOOK_Z], -1.5 * math.sin(0.2), delta=1e-4)
            self.assertEqual(camera[:4], [0.2, 3.141593, -20.0, 0.0])

    def test_each_drag_changes_the_picture_and_dragging_back_restores_the_camera(self):
        with self.session() as s:
            start = s.view()
            x, y = CENTRE
            for n, (button, dx, dy) in enumerate([(1, 30, 0), (1, 0, 30), (2, 40, 0), (3, 0, 40)]):
                s.drag(s.model, button, (x, y), (x + dx, y + dy))
                moved = s.wait_change(start)
                s.drag(s.model, button, (x + dx, y + dy), (x, y))
                start = s.wait_change(moved)
                camera, _ = s.save_position("back%d.pos" % n)  # a new name: an existing one is asked about
                for field, value in [(ELEVATION, 0.2), (AZIMUTH, PI), (DOLLY, -20.0),
                                     (LOOK_X, 0.0), (LOOK_Y, 0.0), (LOOK_Z, 0.0)]:
                    self.assertAlmostEqual(camera[field], value, delta=1e-5,
                                           msg="button %d: %s" % (button, camera))

    def test_the_picture_follows_the_camera(self):
        with self.session() as s:
            start = s.view()
            x, y = CENTRE
            # the scene follows a middle drag to the right
            s.drag(s.model, 2, (x, y), (x + 60, y))
            panned = s.wait_change(start)
            self.assertGreater(harness.centroid(panned)[0], harness.centroid(start)[0] + 40)
            s.drag(s.model, 2, (x + 60, y), (x, y))
            start = s.wait_change(panned)
            # a right drag down moves the eye away: the scene covers less
            s.drag(s.model, 3, (x, y), (x, y + 60))
            far = s.wait_change(start)
            self.assertLess(harness.coverage(far), 0.8 * harness.coverage(start))
            s.drag(s.model, 3, (x, y + 60), (x, y - 60))
            near = s.wait_change(far)
            self.assertGreater(harness.coverage(near), 1.2 * harness.coverage(start))


if __name__ == "__main__":
    harness.main()
