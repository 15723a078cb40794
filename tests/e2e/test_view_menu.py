"""View menu: each drawing mode and each quality gives a different picture;
the program starts in "Normal" and "Medium Quality"."""

import harness
from harness import FlowTest

MODES = ["Normal", "Flat Shaded", "Wireframe"]
QUALITIES = ["High Quality", "Medium Quality", "Low Quality", "Poor Quality"]


def marked_items(popup):
    """Indices of the items whose radio button is on, read from the pixels
    of the open pull-down: its items are rows of equal height, each with a
    round button at its left, filled with a dark dot when on."""
    rows = len(MODES) + len(QUALITIES)
    pitch = popup.height / rows
    dark = []
    for item in range(rows):
        # inside the item, clear of the pull-down's border
        top, bottom = int(item * pitch) + 4, int((item + 1) * pitch) - 4
        dark.append(sum(1 for y in range(top, bottom) for x in range(0, 24)
                        if max(popup.pixel(x, y)) < 60))
    # an "on" button carries its dot on top of the ring every button has
    ring = min(dark)
    return [i for i, count in enumerate(dark) if count > ring + 10], dark


class ViewMenuFlow(FlowTest):

    def assert_marked(self, s, mode, quality):
        """Opens the View menu, checks that exactly `mode` and `quality` carry
        their radio marks, and closes it again."""
        popup = s.open_menu_window("View")
        on, dark = marked_items(s.capture(popup))
        self.assertEqual(on, [MODES.index(mode), len(MODES) + QUALITIES.index(quality)],
                         "dark pixels per item: %s" % dark)
        s.keys(popup, "Escape")
        s.wait_window_gone(popup)

    def test_starts_in_normal_and_medium_quality(self):
        with self.session() as s:
            start = s.view()
            self.assert_marked(s, "Normal", "Medium Quality")
            # choosing what is already in force changes nothing
            s.menu("View", "Normal")
            s.menu("View", "Medium Quality")
            s.menu("View", "Medium Quality")
            self.assertSame(s.settle(), start, "start picture against Normal + Medium")

    def test_every_mode_and_quality_draws_a_different_picture(self):
        with self.session() as s:
            state = ("Normal", "Medium Quality")
            pictures = {state: s.view()}

            def choose(item):
                # a state seen before must draw the very same picture again;
                # a new one must draw a picture unlike the one on screen
                nonlocal state
                current = pictures[state]
                state = (item, state[1]) if item in MODES else (state[0], item)
                s.menu("View", item)
                if state in pictures:
                    s.wait_for_picture(pictures[state], "%s + %s again" % state)
                else:
                    pictures[state] = s.wait_change(current)

            for mode in MODES:
                choose(mode)
                for quality in QUALITIES:
                    choose(quality)
            distinct = set(pictures.values())
            self.assertEqual(len(distinct), len(MODES) * len(QUALITIES),
                             "some combinations draw the same picture")
            # and the marks moved with the choices: Wireframe and Poor now
            self.assert_marked(s, "Wireframe", "Poor Quality")
            # back to the start: the first picture again
            choose("Normal")
            choose("Medium Quality")

    def test_wireframe_shows_outlines_on_black(self):
        with self.session() as s:
            normal = s.view()
            s.menu("View", "Wireframe")
            wire = s.wait_change(normal)
            # the gaps between the lines show the black background where
            # the filled figure was
            figure = set(harness.scene_pixels(normal))
            gaps = figure - set(harness.scene_pixels(wire))
            self.assertGreater(len(gaps), 0.1 * len(figure))


if __name__ == "__main__":
    harness.main()
