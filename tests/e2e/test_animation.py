"""Animate > Enable: the picture keeps changing; after turning it off it
stays still, and the next redraw shows the pose of the sliders again."""

import time

import harness
from harness import FlowTest, wait_for

STILL_FOR = 1.0  # seconds of unchanged captures that count as "still" (40 timer ticks)


class AnimationFlow(FlowTest):

    def test_enable_animates_and_disable_freezes(self):
        with self.session() as s:
            start = s.view()
            s.menu("Animate", "Enable")
            seen = set()
            def moving():
                seen.add(s.capture(s.model))
                return len(seen) >= 6
            wait_for("six different animation frames", moving)
            # and it keeps going: more new frames follow
            first = set(seen)
            def more():
                seen.add(s.capture(s.model))
                return len(seen - first) >= 3
            wait_for("three more animation frames", more)

            s.menu("Animate", "Enable")
            # Off: the next redraw (any View command asks for one) shows the
            # sliders' pose, and from then on the picture stays still. (The
            # last animated frame may stay on screen until a redraw; when that
            # redraw comes is up to the window system, so the check starts
            # from the sliders' pose, which any later redraw draws again.)
            s.menu("View", "Normal")
            s.wait_for_picture(start, "the start picture after the animation")
            deadline = time.monotonic() + STILL_FOR
            while time.monotonic() < deadline:
                self.assertSame(s.view(), start, "picture after turning the animation off")

    def test_without_enable_the_picture_stays_still(self):
        with self.session() as s:
            start = s.view()
            deadline = time.monotonic() + STILL_FOR
            while time.monotonic() < deadline:
                self.assertSame(s.view(), start, "picture with the animation off")


if __name__ == "__main__":
    harness.main()
