"""Our glTF files opened by real clients.

    files      armaton-export writes the files the checks open: a still pose
               (the initial one), a changed pose (camera and limbs moved),
               one whole 1200-frame cycle of the animation, and a keyed
               animation of our own (--animation: four keys, its camera from
               a position file, and again with its keys' cameras), with the
               ray files and pictures of the same poses and frames
    validator  the Khronos glTF validator: no error and no warning in any file
    blender    Blender imports each file; every imported piece's world-space
               bounding box is the one its ray-file record gives (the ray
               file's viewing transform undone), within 1e-4 of the figure's
               size; for the animation, at several frames; for the keyed
               animations, at frames on and between the keys, every piece's
               placement (its unit form's matrix, a triangle's corners) and
               the camera's are those the ray files of those frames give,
               within 1e-5 of the figure's size
    picture    Blender opens the files through the script we ship
               (open-in-blender.py): the animation's scene is set up as the
               script promises (no default objects, the file's camera, frames
               0-1199 at 40 a second, the lights' strength, no denoising),
               and it renders the still and the changed pose from the file's
               camera: the figure's outline covers the viewer's picture's,
               and it is as bright as in the viewer

Each check prints what it measured. Exit status 0 passed, 1 failed, 77 the
client cannot run here (CTest counts it as skipped)."""

import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys

SKIP = 77
QUALITY_DIVISIONS = 32         # --quality high, the glTF's default
FRAMES = 1200                  # one whole cycle of every animated joint
CHECKED_FRAMES = [0, 1, 37, 200, 599, 871, 1199]
BBOX_TOLERANCE = 1e-4          # of the figure's size
OUTLINE_OVERLAP_FLOOR = 0.97   # intersection over union of the two outlines
# Mean brightness over the figure, the render's over the viewer's. Blender
# lights diffusely and the viewer adds a broad highlight of its first light
# (OpenGL's specular term), which the glTF file does not carry: the render
# is a little darker. Lights left at the file's intensity would give about
# 1/pi of this, and the sRGB curve of Blender's "Standard" view 1.6 times.
BRIGHTNESS_RATIO_RANGE = (0.8, 1.1)
RENDER_SAMPLES = 16            # Cycles samples per pixel: the mean needs few
SUN_STRENGTH = math.pi         # for the file's intensity 1

# A changed pose: camera turned, raised and moved back, look-at moved;
# neck, arms, a leg and the fish turned.
CHANGED_POSE = """0.600000 2.200000 -24.000000 0.000000 0.800000 -0.500000 0.300000
3 30.000000
5 -20.000000
6 25.000000
8 -30.000000
17 -60.000000
21 45.000000
22 -30.000000
27 35.000000
33 -40.000000
"""

# The controls' initial values (index 0 to 50), as a freshly started viewer has them.
INITIAL_CONTROLS = [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, -68, 1, 1, -67, 68, 1, 1, -67, 1, 1, 1,
                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.2, 0, 0, 0, 0, 0, 0, 0.8, 0, 0, 0, 0, 0]

# A keyed animation of our own (docs/animation.md): four keys with their
# interpolations (smooth, linear, step, smooth), each a pose that turns the
# neck, arms, body and legs, moves and turns the fish, grows the eyes
# (spheres resized), lengthens the fish's segments (cylinders resized),
# moves a fin's corners (a triangle reshaped) and plays some of the
# built-in motion through "ANIMATE"; and a camera of its own for each key.
KEYS = [
    (0, "smooth", {6: -10, 17: 20, 21: -30, 23: 5, 27: 10, 30: -20, 0: 0, 4: 0, 10: 1, 38: 0.2, 44: 0, 50: 0},
     "0.300000 2.800000 -22.000000 0.000000 0.000000 0.000000 0.000000"),
    (20, "linear", {6: 25, 17: -50, 21: 40, 23: 20, 27: 45, 30: 15, 0: 2, 4: 35, 10: 2.2, 38: 0.45, 44: 0.4, 50: 30},
     "0.700000 3.500000 -25.000000 0.000000 0.600000 -0.300000 0.200000"),
    (36, "step", {6: 0, 17: -10, 21: 10, 23: -15, 27: -30, 30: 40, 0: -1.5, 4: -20, 10: 1.4, 38: 0.3, 44: -0.3, 50: 55},
     "6.000000 2.200000 -19.000000 0.000000 -0.400000 0.500000 0.000000"),
    (48, "smooth", {6: 10, 17: 0, 21: 0, 23: 0, 27: 0, 30: 0, 0: 0, 4: 0, 10: 1, 38: 0.2, 44: 0, 50: 0},
     "0.300000 2.800000 -22.000000 0.000000 0.000000 0.000000 0.000000"),
]
KEYED_CHECKED_FRAMES = [0, 7, 13, 20, 26, 31, 36, 42, 48]  # keys and frames between them
KEY_CAMERA_POSE = "0.500000 2.600000 -24.000000 0.000000 0.300000 -0.200000 0.100000\n"
PLACEMENT_TOLERANCE = 1e-5     # of the figure's size; 5.7e-7 measured

ARGS = None


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def work(name):
    return os.path.join(ARGS.work, name)


def run(command, **kwargs):
    result = subprocess.run(command, cwd=ARGS.work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=1800, **kwargs)
    if result.returncode != 0:
        fail("%s exited with %d:\n%s" % (" ".join(command), result.returncode, result.stdout.decode()))
    return result.stdout.decode()


# ---------------------------------------------------------------- files

def make_files():
    shutil.rmtree(ARGS.work, ignore_errors=True)
    os.makedirs(ARGS.work)
    for texture in ("bear.bmp", "fish.bmp"):
        shutil.copy(os.path.join(ARGS.assets, texture), ARGS.work)
    with open(work("changed.pos"), "w") as f:
        f.write(CHANGED_POSE)
    exporter = ARGS.exporter
    run([exporter, "--gltf", "still.glb", "--ray", "still.ray", "--bmp", "still.bmp"])
    run([exporter, "changed.pos", "--gltf", "changed.glb", "--ray", "changed.ray", "--bmp", "changed.bmp"])
    run([exporter, "--frames", "0:%d" % (FRAMES - 1), "--gltf", "walk.glb"])
    for frame in CHECKED_FRAMES:
        run([exporter, "--frames", "%d:%d" % (frame, frame), "--ray", "walk.ray"])
    # The keyed animation: with its camera from a position file, and with
    # its keys' cameras; as glTF, and as the ray files of every frame.
    write_animation("keyed.anim", False)
    write_animation("keyedcam.anim", True)
    with open(work("keycam.pos"), "w") as f:
        f.write(KEY_CAMERA_POSE)
    run([exporter, "keycam.pos", "--animation", "keyed.anim", "--gltf", "keyed.glb", "--ray", "keyed.ray"])
    run([exporter, "--animation", "keyedcam.anim", "--gltf", "keyedcam.glb", "--ray", "keyedcam.ray"])
    print("wrote %s" % ", ".join(sorted(name for name in os.listdir(ARGS.work) if not name.startswith("keyed"))))
    print("and the keyed animations' keyed.glb, keyedcam.glb and %d ray files of each"
          % len([name for name in os.listdir(ARGS.work) if name.startswith("keyed_")]))


def write_animation(name, camera_keyed):
    """An animation file as "Save Animation" writes one: each key's line,
    then its pose as a position file's lines (every control, 0 to 50)."""
    lines = ["Armaton animation 1", "camera keyed" if camera_keyed else "camera not keyed", ""]
    for frame, interpolation, changes, camera in KEYS:
        lines += ["key %d %s" % (frame, interpolation), camera]
        values = list(INITIAL_CONTROLS)
        for index, value in changes.items():
            values[index] = value
        lines += ["%d %f" % (index, value) for index, value in enumerate(values)] + [""]
    with open(work(name), "w") as f:
        f.write("\n".join(lines))


# ---------------------------------------------------------------- validator

def validator():
    module = os.path.join(ARGS.tools, "node_modules", "gltf-validator")
    if not os.path.isdir(module):
        fail("the Khronos glTF validator is not installed in %s: scripts/test installs it "
             "(ensure_gltf_validator in scripts/lib/common.sh)" % ARGS.tools)
    if not shutil.which("node"):
        fail("node is not installed: scripts/test installs it (package nodejs)")
    names = ("still.glb", "changed.glb", "walk.glb", "keyed.glb", "keyedcam.glb")
    files = [work(name) for name in names]
    result = subprocess.run(["node", os.path.join(os.path.dirname(__file__), "validate.js")] + files,
                            env=dict(os.environ, GLTF_VALIDATOR=module), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=600)
    print(result.stdout.decode())
    reports = [json.loads(line) for line in result.stdout.decode().splitlines() if line.startswith("{")]
    if len(reports) != len(names):
        fail("the validator did not report on all %d files" % len(names))
    for report in reports:
        if report["errors"] or report["warnings"]:
            fail("%s: %d errors, %d warnings" % (report["file"], report["errors"], report["warnings"]))
    if result.returncode != 0:
        fail("the validator exited with %d" % result.returncode)
    print("validator: 0 errors and 0 warnings in still.glb, changed.glb, walk.glb (%d frames) and the keyed "
          "animations keyed.glb and keyedcam.glb (%d frames each)" % (FRAMES, KEYS[-1][0] + 1))


# ---------------------------------------------------------------- ray files

def parse_ray(path):
    """The records of a ray file: shape keyword, numbers and the 4x4 matrix (rows)."""
    with open(path) as f:
        text = f.read()
    number = r"(-?[0-9.]+(?:e[-+]?[0-9]+)?)"
    row = r"\s*\(" + ",".join([number] * 4) + r"\),\n"
    pattern = re.compile(r"transform\(\n" + row * 4 + r"(\w+)[ {(]([^\n]*)\n")
    records = []
    for m in pattern.finditer(text):
        values = [float(v) for v in m.groups()[:16]]
        matrix = [values[4 * r:4 * r + 4] for r in range(4)]
        opening = m.group(17) + " " + m.group(18)
        numbers = [float(v) for v in re.findall(r"-?[0-9]+\.[0-9]+", opening)]
        if m.group(17) == "scale":
            shape = "sphere" if "sphere" in opening else "box"
        else:
            shape = m.group(17)
        records.append((shape, numbers, matrix))
    if not records:
        fail("no records in %s" % path)
    return records


def read_camera(path):
    """The camera line of a position file, or the default camera."""
    if path is None:
        return (0.2, 3.1415927, -20.0, 0.0, (0.0, 0.0, 0.0))
    with open(path) as f:
        values = [float(v) for v in f.readline().split()]
    return (values[0], values[1], values[2], values[3], tuple(values[4:7]))


def viewing_transform(camera):
    """gluLookAt's matrix (rows) for the orbit camera: the eye at the dolly
    distance, tilted by the elevation, turned by the azimuth, around the
    look-at point; up is -y while the elevation is upside down."""
    elevation, azimuth, dolly, _, look = camera
    y = -math.sin(elevation) * dolly
    z = math.cos(elevation) * dolly
    eye = (math.sin(azimuth) * z + look[0], y + look[1], math.cos(azimuth) * z + look[2])
    e = math.fmod(elevation, 2 * math.pi)
    up = (0.0, -1.0, 0.0) if math.pi / 2 < e < 3 * math.pi / 2 else (0.0, 1.0, 0.0)
    f = normalize([look[i] - eye[i] for i in range(3)])
    s = normalize(cross(f, up))
    u = cross(s, f)
    rows = [s, u, [-c for c in f]]
    return [rows[r] + [-sum(rows[r][i] * eye[i] for i in range(3))] for r in range(3)] + [[0, 0, 0, 1]]


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def invert_rigid(m):
    r = [[m[c][r] for c in range(3)] for r in range(3)]
    t = [-sum(r[i][k] * m[k][3] for k in range(3)) for i in range(3)]
    return [r[i] + [t[i]] for i in range(3)] + [[0, 0, 0, 1]]


def multiply(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def shape_points(shape, numbers, n):
    """The vertices GL draws for the shape (GLU's quadrics at n slices and
    stacks), in its own frame: any order, since only their extent counts."""
    points = []
    if shape == "sphere":
        r = numbers[0]
        for j in range(n + 1):
            phi = math.pi * j / n
            for i in range(n):
                theta = 2 * math.pi * i / n
                points.append((r * math.sin(phi) * math.sin(theta), r * math.sin(phi) * math.cos(theta),
                               r * math.cos(phi)))
    elif shape == "cone":
        h, r1, r2 = numbers
        for j in range(n + 1):
            z = h * j / n
            r = r1 + (r2 - r1) * j / n
            for i in range(n):
                theta = 2 * math.pi * i / n
                points.append((r * math.sin(theta), r * math.cos(theta), z))
        points += [(0, 0, 0), (0, 0, h)]
    elif shape == "polymesh":
        points = [tuple(numbers[3 * k:3 * k + 3]) for k in range(3)]
    else:  # box: the unit cube's corners, scaled
        points = [(x * numbers[0], y * numbers[1], z * numbers[2]) for x in (0, 1) for y in (0, 1) for z in (0, 1)]
    return points


def ray_boxes(ray_path, camera):
    """Each record's world-space bounding box: its points through the
    record's matrix with the viewing transform taken off again."""
    undo = invert_rigid(viewing_transform(camera))
    boxes = []
    for shape, numbers, matrix in parse_ray(ray_path):
        world = multiply(undo, matrix)
        lo, hi = [math.inf] * 3, [-math.inf] * 3
        for p in shape_points(shape, numbers, QUALITY_DIVISIONS):
            q = [sum(world[r][c] * (p[c] if c < 3 else 1.0) for c in range(4)) for r in range(3)]
            lo = [min(lo[i], q[i]) for i in range(3)]
            hi = [max(hi[i], q[i]) for i in range(3)]
        boxes.append((shape, lo, hi))
    return boxes


# ---------------------------------------------------------------- Blender

def blender_or_skip():
    if not shutil.which("blender"):
        print("SKIPPED: Blender is not installed (scripts/test installs Debian's package blender)")
        sys.exit(SKIP)


def run_blender(jobs):
    """Runs the Blender side once for all jobs; returns its results."""
    blender_or_skip()
    request, answer = work("blender-request.json"), work("blender-answer.json")
    with open(request, "w") as f:
        json.dump(jobs, f)
    if os.path.exists(answer):
        os.remove(answer)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "blender_side.py")
    # Debian's Blender embeds the system's Python, which finds its library
    # from the first python3 on the PATH: the system's one comes first, not
    # one that a Python version manager put there.
    env = dict(os.environ, PATH="/usr/bin:/bin:" + os.environ.get("PATH", ""))
    output = run(["blender", "-b", "--factory-startup", "--python-exit-code", "3", "--python", script,
                  "--", request, answer], env=env)
    if not os.path.exists(answer):
        fail("Blender wrote no answer:\n" + output)
    with open(answer) as f:
        return json.load(f)


def compare_boxes(label, blender_boxes, expected, worst):
    """Every piece's box against its record's, by the piece's index in the
    node's name ("sphere 007" is the eighth record)."""
    if len(blender_boxes) != len(expected):
        fail("%s: Blender has %d pieces, the ray file %d" % (label, len(blender_boxes), len(expected)))
    lo = [min(b[1][i] for b in expected) for i in range(3)]
    hi = [max(b[2][i] for b in expected) for i in range(3)]
    size = math.sqrt(sum((hi[i] - lo[i]) ** 2 for i in range(3)))
    for name, (blo, bhi) in sorted(blender_boxes.items()):
        shape, index = name.rsplit(" ", 1)
        record = expected[int(index)]
        if {"cylinder": "cone", "triangle": "polymesh"}.get(shape, shape) != record[0]:
            fail("%s: %s is a %s in the ray file" % (label, name, record[0]))
        error = max(abs(blo[i] - record[1][i]) for i in range(3))
        error = max(error, max(abs(bhi[i] - record[2][i]) for i in range(3)))
        worst[0] = max(worst[0], error / size)
        if error > BBOX_TOLERANCE * size:
            fail("%s: %s's box is off by %.3g (figure size %.3g): Blender %s %s, ray file %s %s"
                 % (label, name, error, size, blo, bhi, record[1], record[2]))
    return size


def blender():
    poses = [("still", None), ("changed", work("changed.pos"))]
    jobs = [{"file": work(name + ".glb"), "frames": [None]} for name, _ in poses]
    jobs.append({"file": work("walk.glb"), "frames": CHECKED_FRAMES})
    keyed = [{"file": work(name + ".glb"), "frames": KEYED_CHECKED_FRAMES} for name in ("keyed", "keyedcam")]
    results = run_blender({"boxes": jobs, "placements": keyed})
    worst = [0.0]
    for (name, pose), result in zip(poses, results["boxes"]):
        size = compare_boxes(name, result["frames"][0], ray_boxes(work(name + ".ray"), read_camera(pose)), worst)
        print("%s: %d pieces in place (figure size %.2f)" % (name, len(result["frames"][0]), size))
    walk = results["boxes"][2]
    for frame, boxes in zip(CHECKED_FRAMES, walk["frames"]):
        compare_boxes("walk frame %d" % frame, boxes, ray_boxes(work("walk_%04d.ray" % frame), read_camera(None)),
                      worst)
    print("walk.glb: Blender's pose at frames %s matches the ray files of those frames"
          % ", ".join(map(str, CHECKED_FRAMES)))
    print("blender: largest bounding-box error %.2e of the figure's size (tolerance %.0e)"
          % (worst[0], BBOX_TOLERANCE))
    check_keyed_placements(results["placements"])


def shape_frame(shape, numbers, sizes=None):
    """The matrix that takes the shape's unit form onto it at these sizes
    (a ray record's numbers, or what Blender's mesh vertices give): a sphere
    and a box scaled, a cylinder (along z) scaled across by its first
    non-zero radius and along by its length."""
    if sizes is not None:
        if shape == "sphere":
            numbers = [sizes["radius"]]
        elif shape == "cone":
            numbers = [sizes["high"] - sizes["low"], sizes["radius_low"], sizes["radius_high"]]
        else:
            numbers = sizes["max"]
    if shape == "sphere":
        scale = [numbers[0]] * 3
    elif shape == "cone":
        radius = numbers[1] if numbers[1] != 0 else numbers[2]
        scale = [radius, radius, numbers[0]]
    else:
        scale = numbers[:3]
    return [[scale[c] if r == c else 0.0 for c in range(4)] for r in range(3)] + [[0, 0, 0, 1]]


def transform(m, p):
    return [sum(m[r][c] * (p[c] if c < 3 else 1.0) for c in range(4)) for r in range(3)]


def compare_placements(label, frame, expected_world, records, sizes, worst):
    """Every piece as Blender places it against its ray record: for a
    triangle its three corners, for the other shapes the matrix that places
    its unit form (so its turn, its place and its sizes), in glTF's world."""
    pieces = {}
    for name, matrix in frame["pieces"].items():
        base = name[:-len(" (turn)")] if name.endswith(" (turn)") else name
        pieces[base] = (matrix, sizes[name])
    if len(pieces) != len(records):
        fail("%s: Blender has %d pieces, the ray file %d" % (label, len(pieces), len(records)))
    # The figure's size: the diagonal of the box round the pieces' origins.
    points = [transform(expected_world(m), (0, 0, 0)) for _, _, m in records]
    size = math.sqrt(sum((max(p[i] for p in points) - min(p[i] for p in points)) ** 2 for i in range(3)))
    for name, (matrix, mesh) in pieces.items():
        shape, index = name.rsplit(" ", 1)
        kind, numbers, record = records[int(index)]
        if {"cylinder": "cone", "triangle": "polymesh"}.get(shape, shape) != kind:
            fail("%s: %s is a %s in the ray file" % (label, name, kind))
        world = expected_world(record)
        if kind == "polymesh":
            got = [transform(matrix, p) for p in mesh["points"]]
            want = [transform(world, numbers[3 * k:3 * k + 3]) for k in range(3)]
            # Each corner against the nearest one Blender has.
            error = max(min(max(abs(a[i] - b[i]) for i in range(3)) for a in got) for b in want)
        else:
            got = multiply(matrix, shape_frame(kind, None, mesh))
            want = multiply(world, shape_frame(kind, numbers))
            error = max(abs(got[r][c] - want[r][c]) for r in range(3) for c in range(4))
        worst[0] = max(worst[0], error / size)
        if error > PLACEMENT_TOLERANCE * size:
            fail("%s: %s is off by %.3g (figure size %.3g)" % (label, name, error, size))
    return size


def check_keyed_placements(results):
    """The keyed animations in Blender at frames on and between the keys
    against the exporter's ray files of those frames. keyed.glb's camera is
    the position file's, so each record's viewing transform is undone with
    it, and Blender's camera must be there; keyedcam.glb's camera moves with
    its keys, so the records are undone with Blender's camera of that frame,
    and its pieces' world placements must be keyed.glb's (the same keys)."""
    worst, camera_worst = [0.0], 0.0
    still, moving = results
    undo = invert_rigid(viewing_transform(read_camera(work("keycam.pos"))))
    cameras = set()
    for frame, placed, moved in zip(KEYED_CHECKED_FRAMES, still["frames"], moving["frames"]):
        camera_worst = max(camera_worst, max(abs(placed["camera"][r][c] - undo[r][c])
                                             for r in range(3) for c in range(4)))
        compare_placements("keyed.glb frame %d" % frame, placed, lambda m: multiply(undo, m),
                           parse_ray(work("keyed_%04d.ray" % frame)), still["sizes"], worst)
        camera = moved["camera"]
        cameras.add(tuple(round(camera[r][3], 3) for r in range(3)))
        size = compare_placements("keyedcam.glb frame %d" % frame, moved, lambda m: multiply(camera, m),
                                  parse_ray(work("keyedcam_%04d.ray" % frame)), moving["sizes"], worst)
        for name, matrix in moved["pieces"].items():
            other = placed["pieces"][name]
            difference = max(abs(matrix[r][c] - other[r][c]) for r in range(3) for c in range(4))
            worst[0] = max(worst[0], difference / size)
            if difference > PLACEMENT_TOLERANCE * size:
                fail("keyedcam.glb frame %d: %s is off keyed.glb's by %.3g" % (frame, name, difference))
    if camera_worst > 1e-4:
        fail("keyed.glb: Blender's camera is off the position file's by %.3g" % camera_worst)
    if len(cameras) < 4:
        fail("keyedcam.glb: the camera stays where it is (%d places over %d frames)"
             % (len(cameras), len(KEYED_CHECKED_FRAMES)))
    print("keyed.glb, keyedcam.glb: Blender's pose at frames %s (keys at %s) matches the ray files of those frames; "
          "the keyed camera is at %d places"
          % (", ".join(map(str, KEYED_CHECKED_FRAMES)), ", ".join(str(k[0]) for k in KEYS), len(cameras)))
    print("blender: largest placement error %.2e of the figure's size (tolerance %.0e); camera %.2e"
          % (worst[0], PLACEMENT_TOLERANCE, camera_worst))


# ---------------------------------------------------------------- picture

def mask_of(path, alpha, width=340, height=296):
    """Which pixels the figure's outline holds: the render's pixels at least
    half covered, or the viewer's pixels that are not the black background
    (any light at all: a side that no light reaches still gets the ambient
    light's few levels); then every
    pixel that the background does not reach from the picture's edge, since
    the viewer draws the eyes, the nose and the inner ears black too."""
    channel = ["-alpha", "extract"] if alpha else ["-colorspace", "gray", "-fx", "max(r,max(g,b))"]
    raw = subprocess.run(["convert", path] + channel + ["-depth", "8", "gray:-"], stdout=subprocess.PIPE,
                         check=True, timeout=300).stdout
    covered = [v >= 128 for v in raw] if alpha else [v > 0 for v in raw]
    if len(covered) != width * height:
        fail("%s is not %dx%d" % (path, width, height))
    outside = [False] * len(covered)
    stack = [i for i in range(len(covered))
             if (i < width or i >= len(covered) - width or i % width in (0, width - 1)) and not covered[i]]
    for i in stack:
        outside[i] = True
    while stack:
        i = stack.pop()
        x, y = i % width, i // width
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            j = ny * width + nx
            if 0 <= nx < width and 0 <= ny < height and not covered[j] and not outside[j]:
                outside[j] = True
                stack.append(j)
    return [not o for o in outside]


def rgb_of(path, width=340, height=296):
    """The picture's pixels as (r, g, b) bytes, any alpha left aside."""
    raw = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                         check=True, timeout=300).stdout
    if len(raw) != width * height * 3:
        fail("%s is not %dx%d" % (path, width, height))
    return [raw[i:i + 3] for i in range(0, len(raw), 3)]


def luma(p):
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]


def check_setup(setup):
    """The animation's scene as the shipped script promises to set it up."""
    name = os.path.basename(setup["file"])
    expected = {
        "cameras": ["Camera"],            # the file's only: no default camera, no "Camera.001"
        "camera": "Camera",
        "frames": [0, FRAMES - 1, 0],     # the whole cycle, at its first frame
        "fps": 40.0,
        "lights": 2,                      # the file's two suns: no default light
        "view": "Raw",
        "engine": "CYCLES",
        "denoising": [False, False],
    }
    for key, value in expected.items():
        if setup[key] != value:
            fail("%s opened by the script: %s is %r, not %r" % (name, key, setup[key], value))
    if "Cube" in setup["names"]:
        fail("%s opened by the script: the default cube is still there" % name)
    for energy, shadow in setup["suns"]:
        if abs(energy - SUN_STRENGTH) > 1e-5 or shadow:
            fail("%s opened by the script: a sun of strength %g casting shadows %s, not %g without"
                 % (name, energy, shadow, SUN_STRENGTH))
    print("%s through the script: %d objects, camera %s, frames %d-%d at %g a second, suns of strength %.4f "
          "without shadows, view %s, no denoising"
          % (name, setup["objects"], setup["camera"], setup["frames"][0], setup["frames"][1], setup["fps"],
             setup["suns"][0][0], setup["view"]))


def picture():
    jobs = [{"file": work(name + ".glb"), "render": work(name + "-render.png"), "width": 340, "height": 296,
             "samples": RENDER_SAMPLES} for name in ("still", "changed")]
    results = run_blender({"script": ARGS.blender_script, "setups": [{"file": work("walk.glb")}], "renders": jobs})
    check_setup(results["setups"][0])
    worst, ratios = 1.0, []
    for name in ("still", "changed"):
        rendered = mask_of(work(name + "-render.png"), True)
        viewer = mask_of(work(name + ".bmp"), False)
        if len(rendered) != len(viewer):
            fail("%s: the render is not 340x296" % name)
        both = sum(1 for a, b in zip(rendered, viewer) if a and b)
        either = sum(1 for a, b in zip(rendered, viewer) if a or b)
        overlap = both / either
        worst = min(worst, overlap)
        print("%s: outline overlap %.4f (%d pixels in both, %d in either; viewer %d, Blender %d)"
              % (name, overlap, both, either, sum(viewer), sum(rendered)))
        if overlap < OUTLINE_OVERLAP_FLOOR:
            fail("%s: the outlines overlap %.4f, below %.2f" % (name, overlap, OUTLINE_OVERLAP_FLOOR))
        # Brightness over the pixels that both show lit (the black eyes and
        # nose, inside both outlines, count for neither).
        render_rgb, viewer_rgb = rgb_of(work(name + "-render.png")), rgb_of(work(name + ".bmp"))
        inside = [i for i, (a, b) in enumerate(zip(rendered, viewer)) if a and b and max(viewer_rgb[i]) > 0]
        mean_render = sum(luma(render_rgb[i]) for i in inside) / len(inside)
        mean_viewer = sum(luma(viewer_rgb[i]) for i in inside) / len(inside)
        ratio = mean_render / mean_viewer
        ratios.append(ratio)
        print("%s: mean brightness over the figure %.1f in Blender, %.1f in the viewer: ratio %.3f"
              % (name, mean_render, mean_viewer, ratio))
        low, high = BRIGHTNESS_RATIO_RANGE
        if not low <= ratio <= high:
            fail("%s: Blender's picture is %.2f times as bright as the viewer's, outside %.2f..%.2f"
                 % (name, ratio, low, high))
    print("picture: smallest outline overlap %.4f (floor %.2f); brightness ratios %s (range %.2f..%.2f)"
          % (worst, OUTLINE_OVERLAP_FLOOR, ", ".join("%.3f" % r for r in ratios), *BRIGHTNESS_RATIO_RANGE))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["files", "validator", "blender", "picture"])
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--blender-script", required=True, help="open-in-blender.py, as installed for users")
    ARGS = parser.parse_args()
    for name in ("exporter", "assets", "work", "tools", "blender_script"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    {"files": make_files, "validator": validator, "blender": blender, "picture": picture}[ARGS.check]()
    print("%s passed" % ARGS.check)


if __name__ == "__main__":
    main()
