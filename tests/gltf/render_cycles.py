"""An independent renderer agrees with ours: the pose's glTF (armaton-export
--gltf, High quality) rendered by Blender's Cycles with the lights, sky,
ground and Lambertian surfaces of Armaton's renderer (cycles_side.py), against
our own render of the same pose (armaton-render-pose, the scene the
exporter's --render renders); the mean absolute difference over the figure
(the pixels the figure covers whole), in linear RGB, within DIFFERENCE_BOUND.

    render_cycles.py --exporter EXE --render-pose EXE --assets DIR --work DIR

Prints what it measured. Exit status 0 passed, 1 failed, 77 Blender cannot
run here (CTest counts it as skipped)."""

import argparse
import array
import json
import math
import os
import shutil
import subprocess
import sys

SKIP = 77
WIDTH, HEIGHT = 170, 148        # half the Model window's size: the test's time stays small
OUR_SAMPLES = 256               # both converged well below the bound
CYCLES_SAMPLES = 256
# Measured on this pose: 0.0007 at 512 samples each, 0.0010 at 256 (the
# rest is the two renders' noise). The bound leaves room for that noise on
# a loaded machine; a wrong light strength, sky, ground height, texture
# orientation or colour space is larger (Cycles' suns 10% stronger: 0.0039).
DIFFERENCE_BOUND = 0.003

# The look of Armaton's renders (src/render/Look.h), and the view's lights.
SUN_IRRADIANCE = 0.8 * math.pi
SUN_ANGLE_DEGREES = 3.0
SKY = [0.30, 0.36, 0.45]
GROUND_ALBEDO = [0.45, 0.45, 0.45]
MAX_BOUNCES = 8
SUNS = [[4.0, 2.0, -4.0], [-2.0, 1.0, 5.0]]


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def run(command, cwd, env=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1800, env=env)
    if result.returncode != 0:
        fail("%s exited with %d:\n%s" % (" ".join(command), result.returncode, result.stdout.decode()))
    return result.stdout.decode()


def load(path):
    values = array.array("f")
    with open(path, "rb") as f:
        values.frombytes(f.read())
    if len(values) != WIDTH * HEIGHT * 4:
        fail("%s holds %d floats, not %d" % (path, len(values), WIDTH * HEIGHT * 4))
    return values


def cycles_seconds(log, samples):
    """Cycles' own time for the render marked in Blender's output: from its
    first sample to "Finished" (the scene's export and BVH before it left out),
    and its whole "Time:" at "Finished"."""
    lines = log.splitlines()
    start = lines.index("ARMATON-RENDER samples=%d" % samples)
    first = finished = None
    for line in lines[start + 1:]:
        if line.startswith("ARMATON-RENDER"):
            break
        if "| Time:" not in line:
            continue
        field = line.split("| Time:")[1].split("|")[0].strip()
        seconds = 0.0
        for part in field.split(":"):
            seconds = seconds * 60 + float(part)
        if "Sample 0/" in line and first is None:
            first = seconds
        if line.rstrip().endswith("Finished"):
            finished = seconds
    if finished is None:
        return None, None
    return finished - (first or 0.0), finished


def blender_render(work, gltf, ground, samples, threads=2, prefix="cycles", seeds=None):
    request = {"gltf": gltf, "raw_prefix": os.path.join(work, prefix), "width": WIDTH, "height": HEIGHT,
               "threads": threads, "samples": samples, "suns": SUNS, "sun_irradiance": SUN_IRRADIANCE,
               "sun_angle_degrees": SUN_ANGLE_DEGREES, "sky": SKY, "ground_height": ground,
               "ground_albedo": GROUND_ALBEDO, "max_bounces": MAX_BOUNCES, "seeds": seeds or {}}
    with open(os.path.join(work, "request.json"), "w") as f:
        json.dump(request, f)
    side = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cycles_side.py")
    # Debian's Blender embeds the system's Python, which finds its library
    # from the first python3 on the PATH: the system's must come first.
    env = dict(os.environ, PATH="/usr/bin:/bin:" + os.environ.get("PATH", ""))
    log = run(["blender", "-b", "--factory-startup", "--python-exit-code", "3", "--python", side, "--",
               os.path.join(work, "request.json"), os.path.join(work, "answer.json")], work, env)
    if not os.path.exists(os.path.join(work, "answer.json")):
        fail("Blender wrote no answer:\n" + log)
    return log


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--render-pose", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not shutil.which("blender"):
        print("blender is not installed: scripts/test installs it (package blender)")
        return SKIP
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for texture in ("bear.bmp", "fish.bmp"):
        shutil.copy(os.path.join(args.assets, texture), work)

    # The pose's glTF at High quality, framed for the picture's size, and our renders of it.
    run([args.exporter, "--gltf", "still.glb", "--size", "%dx%d" % (WIDTH, HEIGHT)], work)
    ours = run([args.render_pose, "-o", "ours.png", "--raw", "ours.f32", "--size", "%dx%d" % (WIDTH, HEIGHT),
                "--samples", str(OUR_SAMPLES)], work).split()
    ground = float(ours[ours.index("ground") + 1])
    run([args.render_pose, "-o", "mask.png", "--raw", "mask.f32", "--size", "%dx%d" % (WIDTH, HEIGHT),
         "--samples", "16", "--output", "albedo", "--no-ground", "--transparent"], work)

    log = blender_render(work, os.path.join(work, "still.glb"), ground, [CYCLES_SAMPLES])
    ours_pixels, theirs, mask = load(os.path.join(work, "ours.f32")), \
        load(os.path.join(work, "cycles-%d.f32" % CYCLES_SAMPLES)), load(os.path.join(work, "mask.f32"))

    total = count = whole = 0.0
    for i in range(WIDTH * HEIGHT):
        d = sum(abs(ours_pixels[4 * i + k] - theirs[4 * i + k]) for k in range(3)) / 3
        whole += d
        if mask[4 * i + 3] >= 1.0:  # every sample of the pixel met the figure
            total += d
            count += 1
    if count < WIDTH * HEIGHT / 20:
        fail("the figure covers only %d pixels" % count)
    difference = total / count
    sampling, finished = cycles_seconds(log, CYCLES_SAMPLES)
    print("figure: %d pixels; mean absolute difference in linear RGB over the figure %.4f (bound %.4f), "
          "over the whole picture %.4f" % (count, difference, DIFFERENCE_BOUND, whole / (WIDTH * HEIGHT)))
    print("ours %d samples per pixel in %s s; Cycles %d samples per pixel in %s s (its statistics)"
          % (OUR_SAMPLES, ours[ours.index("seconds") + 1], CYCLES_SAMPLES, finished))
    if not difference <= DIFFERENCE_BOUND:
        fail("the renders differ by %.4f over the figure" % difference)
    return 0


if __name__ == "__main__":
    sys.exit(main())
