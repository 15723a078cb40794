"""Runs inside Blender (blender -b --python blender_side.py -- REQUEST ANSWER).

For each file of the request's "boxes" jobs: a fresh empty scene at 40
frames a second, Blender's own glTF importer, then for each frame asked
(None: as imported) every mesh object's world-space bounding box, taken over
its vertices, in glTF's axes (Blender turns glTF's +y up into its +z up).
For each of its "placements" jobs: the file imported the same way, then at
each frame asked every mesh object's world matrix and the camera's, in
glTF's axes, and once what each mesh's own vertices give of its sizes.
For each of its "renders" jobs: the file opened and rendered by the script
we ship for users (open-in-blender.py, its path in the request's "script"),
from the file's camera at the given size, on a transparent background, to
PNG. For each of its "setups" jobs: the file opened by that script, and how
it set the scene up. The answer is JSON. Any exception ends Blender with a
failure."""

import json
import math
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


def gltf_to_blender():
    """The matrix C that turns glTF's axes (+y up) into Blender's (+z up)."""
    from mathutils import Matrix
    return Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))


def rows(m):
    return [[m[r][c] for c in range(4)] for r in range(4)]


def mesh_sizes(obj):
    """What a mesh's own vertices (in glTF's axes) tell of the piece's
    sizes: the largest distance from its origin (a sphere's radius), its
    extent along z and the largest distance from z at each end (a
    cylinder's length and radii), the largest coordinate on each axis (a
    box's sides), and, for a triangle, its three points."""
    points = [(v.co.x, v.co.z, -v.co.y) for v in obj.data.vertices]
    zs = [p[2] for p in points]
    low, high = min(zs), max(zs)

    def radius_at(z):
        return max(math.hypot(p[0], p[1]) for p in points if abs(p[2] - z) <= 1e-6 * max(1.0, abs(z)))
    return {
        "radius": max(math.sqrt(sum(c * c for c in p)) for p in points),
        "low": low, "high": high, "radius_low": radius_at(low), "radius_high": radius_at(high),
        "max": [max(p[i] for p in points) for i in range(3)],
        "points": points if len(points) <= 3 else [],
    }


def placement_job(job):
    """At each frame asked: every mesh object's world matrix and the
    camera's, in glTF's axes (the camera's own frame is glTF's already: it
    looks down its -z with +y up, in Blender as in glTF)."""
    fresh_scene()
    import_file(job["file"])
    meshes = [obj for obj in bpy.context.scene.objects if obj.type == "MESH"]
    camera = next(obj for obj in bpy.context.scene.objects if obj.type == "CAMERA")
    sizes = {obj.name: mesh_sizes(obj) for obj in meshes}
    c = gltf_to_blender()
    frames = []
    for frame in job["frames"]:
        bpy.context.scene.frame_set(frame)
        # A mesh's own vertices are in Blender's axes too (C^-1 M C); the
        # camera's own frame is the same in both (C^-1 M).
        frames.append({"pieces": {obj.name: rows(c.inverted() @ obj.matrix_world @ c) for obj in meshes},
                       "camera": rows(c.inverted() @ camera.matrix_world)})
    return {"file": job["file"], "sizes": sizes, "frames": frames}


def shipped_script(path):
    """The script users run, loaded as a module (its main() does not run)."""
    import importlib.util
    found = importlib.util.spec_from_file_location("open_in_blender", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def render_job(script, job):
    scene = script.open_scene(job["file"])
    script.render(scene, job["render"], size=(job["width"], job["height"]), samples=job["samples"],
                  transparent=True)
    return {"file": job["file"], "render": job["render"]}


def setup_job(script, job):
    scene = script.open_scene(job["file"])
    objects = scene.objects
    suns = [obj.data for obj in objects if obj.type == "LIGHT" and obj.data.type == "SUN"]
    return {
        "file": job["file"],
        "objects": len(objects),
        "names": sorted(obj.name for obj in objects),
        "cameras": sorted(obj.name for obj in objects if obj.type == "CAMERA"),
        "camera": scene.camera.name if scene.camera else None,
        "frames": [scene.frame_start, scene.frame_end, scene.frame_current],
        "fps": scene.render.fps / scene.render.fps_base,
        "suns": [[sun.energy, sun.cycles.cast_shadow] for sun in suns],
        "lights": sum(1 for obj in objects if obj.type == "LIGHT"),
        "view": scene.view_settings.view_transform,
        "engine": scene.render.engine,
        "denoising": [scene.cycles.use_denoising, scene.cycles.use_preview_denoising],
    }


def main():
    request, answer = sys.argv[sys.argv.index("--") + 1:][:2]
    with open(request) as f:
        jobs = json.load(f)
    result = {}
    if "boxes" in jobs:
        result["boxes"] = [box_job(job) for job in jobs["boxes"]]
    if "placements" in jobs:
        result["placements"] = [placement_job(job) for job in jobs["placements"]]
    if "renders" in jobs or "setups" in jobs:
        script = shipped_script(jobs["script"])
        result["setups"] = [setup_job(script, job) for job in jobs.get("setups", [])]
        result["renders"] = [render_job(script, job) for job in jobs.get("renders", [])]
    with open(answer, "w") as f:
        json.dump(result, f)


try:
    main()
except Exception:
    import traceback
    traceback.print_exc()
    sys.exit(3)
