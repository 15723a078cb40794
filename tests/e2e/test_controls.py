"""Controls: ctrl-clicking browser lines 1 and 3 shows exactly two
label/slider pairs, "Fish X Position" above "Fish Z Position"; dragging a
slider changes the picture and the value that a saved position file records
for that control's index, and nothing else."""

import harness
from harness import FlowTest, PACK_W, PACK_X, PACK_Y, PANEL_H, ROW_H, VALUE_BOX_W

# initial values of the 51 controls, by index
INITIAL = [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, -68, 1, 1, -67, 68, 1, 1, -67,
           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.2, 0, 0, 0, 0, 0, 0, 0.8,
           0, 0, 0, 0, 0]


def panel_rows(main):
    """The panel's 20-pixel rows: 'slider' (its sunken frames draw lines
    across nearly the whole row), 'label' (dark text in the middle only) or
    'empty' (plain background)."""
    background = main.pixel(PACK_X + PACK_W - 5, PACK_Y + PANEL_H - 5)
    kinds = []
    for top in range(PACK_Y, PACK_Y + PANEL_H - ROW_H + 1, ROW_H):
        row = main.crop(PACK_X, top, PACK_W, ROW_H)
        pixels = set(row.pixel(x, y) for y in range(ROW_H) for x in range(PACK_W))
        if pixels == {background}:
            kinds.append("empty")
        elif any(sum(1 for x in range(PACK_W) if row.pixel(x, y) != background) > 150
                 for y in range(ROW_H)):
            kinds.append("slider")
        elif any(max(p) < 100 for p in pixels):
            kinds.append("label")
        else:
            kinds.append("other")
    return kinds


def label_image(main, pair):
    return main.crop(PACK_X, PACK_Y + 2 * pair * ROW_H, PACK_W, ROW_H)


class ControlsFlow(FlowTest):

    def test_lines_1_and_3_show_two_pairs_in_index_order(self):
        with self.session() as s:
            self.assertEqual(set(panel_rows(s.capture(s.main))), {"empty"})
            only_x = s.select_controls([1], ctrl=False)
            self.assertEqual(panel_rows(only_x)[:3], ["label", "slider", "empty"])
            only_z = s.select_controls([3], ctrl=False)
            self.assertEqual(panel_rows(only_z)[:3], ["label", "slider", "empty"])
            self.assertNotEqual(label_image(only_x, 0), label_image(only_z, 0))

            both = s.select_controls([1], ctrl=True)  # 3 is still selected
            kinds = panel_rows(both)
            self.assertEqual(kinds[:4], ["label", "slider", "label", "slider"])
            self.assertEqual(set(kinds[4:]), {"empty"}, kinds)
            self.assertSame(label_image(both, 0), label_image(only_x, 0), "first label")
            self.assertSame(label_image(both, 1), label_image(only_z, 0), "second label")

    def test_dragging_a_slider_changes_the_picture_and_the_saved_value(self):
        with self.session() as s:
            s.select_controls([1, 3], ctrl=True)
            track_x = PACK_X + VALUE_BOX_W
            track_w = PACK_W - VALUE_BOX_W
            middle = track_x + track_w // 2  # the knob of a value halfway through its range
            expected = list(INITIAL)
            # (control index, slider row centre, pixels to drag)
            for index, y, dx in [(0, PACK_Y + ROW_H + ROW_H // 2, 40),
                                 (2, PACK_Y + 3 * ROW_H + ROW_H // 2, -30)]:
                before = s.view()
                s.drag(s.main, 1, (middle, y), (middle + dx, y))
                s.wait_change(before)
                _, controls = s.save_position("after%d.pos" % index)
                value = controls[index]
                # a -10..10 slider over a track of at most 190 pixels: at least
                # 20/190 per pixel; the knob takes a few pixels off the track
                self.assertGreaterEqual(abs(value), abs(dx) * 20 / track_w, value)
                self.assertLessEqual(abs(value), abs(dx) * 20 / (track_w - 30), value)
                self.assertEqual(value > 0, dx > 0, value)
                self.assertAlmostEqual(value * 10, round(value * 10), delta=1e-3,
                                       msg="not on the slider's 0.1 step: %s" % value)
                # that control changed, every other one kept its value
                expected[index] = value
                self.assertEqual([controls[i] for i in range(51)], expected)
            self.assertGreater(controls[0], 0)
            self.assertLess(controls[2], 0)


if __name__ == "__main__":
    harness.main()
