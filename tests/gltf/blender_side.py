"""Runs inside Blender (blender -b --python blender_side.py -- REQUEST ANSWER).

For each file of the request's "boxes" jobs: a fresh empty scene at 40
frames a second, Blender's own glTF importer, then for each frame asked
(None: as imported) every mesh object's world-space bounding box, taken over
its vertices, in glTF's axes (Blender turns glTF's +y up into its +z up).
For each of its "renders" jobs: the file imported, rendered with Cycles from
the file's camera at the given size, on a transparent background, to PNG.
The answer is JSON. Any exception ends Blender with a failure."""

import json
import sys

# Debian's Blender 3.4 glTF importer still uses numpy.bool, which Debian's
# numpy 1.24 no longer has.
import numpy
numpy.bool = bool

import bpy  # noqa: E402


def fresh_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 40  # the animation's frame rate: frame f at f / 40 s


def import_file(path):
    result = bpy.ops.import_scene.gltf(filepath=path)
    if result != {"FINISHED"}:
        raise RuntimeError("importing %s: %s" % (path, result))


def boxes():
    found = {}
    for obj in bpy.context.scene.objects:
        if obj.type != "MESH":
            continue
        world = obj.matrix_world
        lo = [float("inf")] * 3
        hi = [float("-inf")] * 3
        for vertex in obj.data.vertices:
            p = world @ vertex.co
            q = (p.x, p.z, -p.y)  # Blender's axes back to glTF's
            lo = [min(lo[i], q[i]) for i in range(3)]
            hi = [max(hi[i], q[i]) for i in range(3)]
        found[obj.name] = [lo, hi]
    return found


def box_job(job):
    fresh_scene()
    import_file(job["file"])
    frames = []
    for frame in job["frames"]:
        if frame is not None:
            bpy.context.scene.frame_set(frame)
        frames.append(boxes())
    return {"file": job["file"], "frames": frames}


def render_job(job):
    fresh_scene()
    import_file(job["file"])
    scene = bpy.context.scene
    cameras = [obj for obj in scene.objects if obj.type == "CAMERA"]
    if len(cameras) != 1:
        raise RuntimeError("%s: %d cameras" % (job["file"], len(cameras)))
    scene.camera = cameras[0]
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 4
    scene.cycles.use_denoising = False
    scene.render.resolution_x = job["width"]
    scene.render.resolution_y = job["height"]
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = True
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.filepath = job["render"]
    bpy.ops.render.render(write_still=True)
    return {"file": job["file"], "render": job["render"]}


def main():
    request, answer = sys.argv[sys.argv.index("--") + 1:][:2]
    with open(request) as f:
        jobs = json.load(f)
    result = {}
    if "boxes" in jobs:
        result["boxes"] = [box_job(job) for job in jobs["boxes"]]
    if "renders" in jobs:
        result["renders"] = [render_job(job) for job in jobs["renders"]]
    with open(answer, "w") as f:
        json.dump(result, f)


try:
    main()
except Exception:
    import traceback
    traceback.print_exc()
    sys.exit(3)
