"""Our renderer against Blender's Cycles, same run, same machine: the same
pose (the initial one) as glTF at High quality, the same camera and size,
Cycles on the CPU with the same number of threads, fixed samples, adaptive
sampling, denoising and clamping off, the light paths matched to ours
(tests/gltf/cycles_side.py sets the scene up). Noise is the relative mean
squared error against each renderer's own converged picture; Cycles' time
is its own render statistics' (from its first sample to "Finished": Blender's
start and the scene's export left out), ours the render's own (scene built
and film rendered, the program's start left out).

The goal: we reach the noise Cycles reaches at 64 samples per pixel in at
most half of Cycles' time for them.

    render_vs_cycles.py --exporter EXE --render-pose EXE --work DIR --out JSON [--quick]

Writes the measurements as JSON and prints the curve of noise against time."""

import argparse
import array
import json
import math
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gltf"))
import render_cycles  # noqa: E402  (the look's constants and the Blender runner)

THREADS = 2


def load(path, n):
    values = array.array("f")
    with open(path, "rb") as f:
        values.frombytes(f.read())
    if len(values) != n:
        raise SystemExit("%s holds %d floats, not %d" % (path, len(values), n))
    return values


def relative_mse(picture, reference, pixels):
    total = 0.0
    for i in range(pixels):
        for k in range(3):
            r = reference[4 * i + k]
            d = picture[4 * i + k] - r
            total += d * d / (r * r + 1e-2)
    return total / (3 * pixels)


def time_to_reach(curve, target):
    """The time at which a curve of (seconds, noise), noise falling, reaches
    `target`: interpolated between the two measures around it, in log-log."""
    for (t0, e0), (t1, e1) in zip(curve, curve[1:]):
        if e0 >= target >= e1:
            if e0 == e1:
                return t1
            f = (math.log(e0) - math.log(target)) / (math.log(e0) - math.log(e1))
            return math.exp(math.log(t0) + f * (math.log(t1) - math.log(t0)))
    if curve and curve[0][1] <= target:
        return curve[0][0]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--render-pose", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    if not shutil.which("blender"):
        print("blender is not installed: the comparison with Cycles is skipped")
        return 0
    width, height = (85, 74) if args.quick else (340, 296)
    reference_samples = 256 if args.quick else 1024
    ours_samples = [1, 2, 4, 8, 16, 32, 64] if args.quick else [1, 2, 4, 8, 16, 32, 64, 128]
    cycles_samples = [1, 2, 4, 8, 16, 32, 64]
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for texture in ("bear.bmp", "fish.bmp"):
        shutil.copy(os.path.join(args.assets, texture), work)
    render_cycles.WIDTH, render_cycles.HEIGHT = width, height
    render_cycles.run([args.exporter, "--gltf", "still.glb", "--size", "%dx%d" % (width, height)], work)

    def ours(samples, seed=0):
        out = render_cycles.run([args.render_pose, "-o", "ours-%d.png" % samples, "--raw", "ours-%d.f32" % samples,
                                 "--size", "%dx%d" % (width, height), "--samples", str(samples),
                                 "--threads", str(THREADS), "--seed", str(seed)], work).split()
        return float(out[out.index("seconds") + 1]), float(out[out.index("ground") + 1])

    # The references from other seeds: independent of the pictures they judge.
    _, ground = ours(reference_samples, seed=7)
    our_times = {s: ours(s)[0] for s in ours_samples}
    log = render_cycles.blender_render(work, os.path.join(work, "still.glb"), ground,
                                       cycles_samples + [reference_samples], threads=THREADS,
                                       seeds={str(reference_samples): 7})
    cycles_times = {s: render_cycles.cycles_seconds(log, s)[0] for s in cycles_samples}

    n = width * height * 4
    pixels = width * height
    our_reference = load(os.path.join(work, "ours-%d.f32" % reference_samples), n)
    cycles_reference = load(os.path.join(work, "cycles-%d.f32" % reference_samples), n)
    our_curve = [(our_times[s], relative_mse(load(os.path.join(work, "ours-%d.f32" % s), n), our_reference, pixels))
                 for s in ours_samples]
    cycles_curve = [(cycles_times[s], relative_mse(load(os.path.join(work, "cycles-%d.f32" % s), n),
                                                   cycles_reference, pixels)) for s in cycles_samples]
    target_noise = cycles_curve[-1][1]
    cycles_time = cycles_curve[-1][0]
    our_time = time_to_reach(our_curve, target_noise)
    result = {
        "size": [width, height], "threads": THREADS, "reference_samples": reference_samples,
        "ours": [{"samples": s, "seconds": t, "relative_mse": e} for s, (t, e) in zip(ours_samples, our_curve)],
        "cycles": [{"samples": s, "seconds": t, "relative_mse": e} for s, (t, e) in zip(cycles_samples, cycles_curve)],
        "cycles64_noise": target_noise, "cycles64_seconds": cycles_time, "ours_seconds_to_that_noise": our_time,
        "ratio": our_time / cycles_time if our_time else None, "goal": 0.5,
    }
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    print("size %dx%d, %d threads, references at %d samples" % (width, height, THREADS, reference_samples))
    print("%8s %12s %14s %12s %14s" % ("samples", "ours s", "ours relMSE", "Cycles s", "Cycles relMSE"))
    for i, s in enumerate(ours_samples):
        c = cycles_curve[i] if i < len(cycles_curve) else None
        print("%8d %12.3f %14.6f %12s %14s" % (s, our_curve[i][0], our_curve[i][1], "%.3f" % c[0] if c else "",
                                               "%.6f" % c[1] if c else ""))
    print("Cycles at 64 samples: relMSE %.6f in %.3f s; ours reaches it in %s s: ratio %s (goal <= 0.5)"
          % (target_noise, cycles_time, "%.3f" % our_time if our_time else "(not within the curve)",
             "%.3f" % result["ratio"] if result["ratio"] else "?"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
