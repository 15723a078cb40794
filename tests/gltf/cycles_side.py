"""Runs inside Blender: blender -b --factory-startup --python cycles_side.py -- REQUEST ANSWER

Renders our glTF with Cycles under the light of Armaton's renderer, set up
from the request (JSON) so that the two renderers see one scene: the file's
camera; the view's two lights as sun lamps of the same irradiance and angular
size (the importer's lights removed); a world of the sky's uniform radiance;
a ground plane of the same albedo at the same height; every material's
Principled BSDF replaced by a Diffuse BSDF (Lambertian: roughness 0) fed with
what fed its base colour (the texture times the factor); the light paths
matched to ours (diffuse bounces only, up to the same count); a box pixel
filter one pixel wide; no adaptive sampling, denoising or clamping.

For each sample count asked, the picture's linear floats (RGBA, rows top
first, float32) go to RAW_PREFIX-<samples>.f32, and the answer (JSON) gives
each render's wall time; before each render a line "ARMATON-RENDER
samples=N" on standard output marks where Cycles' own statistics for it
begin (its "Time:" lines), which the driver reads."""

import json
import sys
import time

# Debian's Blender 3.4 glTF importer still uses numpy.bool, which Debian's
# numpy 1.24 no longer has.
import numpy
numpy.bool = bool

import bpy  # noqa: E402


def glTF_to_blender(v):
    """glTF's +y up to Blender's +z up."""
    return (v[0], -v[2], v[1])


def set_up(request):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    result = bpy.ops.import_scene.gltf(filepath=request["gltf"])
    if result != {"FINISHED"}:
        raise RuntimeError("importing %s: %s" % (request["gltf"], result))
    scene = bpy.context.scene
    for obj in list(scene.objects):
        if obj.type == "LIGHT":
            bpy.data.objects.remove(obj, do_unlink=True)
    cameras = [obj for obj in scene.objects if obj.type == "CAMERA"]
    scene.camera = cameras[0]
    # The glTF's far plane (the view's 100) clips pieces in the view; our
    # renderer's ground reaches the horizon, so Cycles' must too.
    scene.camera.data.clip_end = 1e6

    # Lambertian surfaces with the same albedo.
    for material in bpy.data.materials:
        if not material.use_nodes:
            continue
        nodes, links = material.node_tree.nodes, material.node_tree.links
        for principled in [n for n in nodes if n.type == "BSDF_PRINCIPLED"]:
            diffuse = nodes.new("ShaderNodeBsdfDiffuse")
            diffuse.inputs["Roughness"].default_value = 0.0
            base = principled.inputs["Base Color"]
            diffuse.inputs["Color"].default_value = base.default_value
            for link in list(base.links):
                links.new(link.from_socket, diffuse.inputs["Color"])
            for link in list(principled.outputs["BSDF"].links):
                links.new(diffuse.outputs["BSDF"], link.to_socket)
            nodes.remove(principled)

    # The suns: a sun lamp shines down its -z; turn it to face the light.
    for i, toward in enumerate(request["suns"]):
        data = bpy.data.lights.new("Sun %d" % i, type="SUN")
        data.energy = request["sun_irradiance"]
        data.angle = request["sun_angle_degrees"] * 3.141592653589793 / 180
        data.color = (1, 1, 1)
        sun = bpy.data.objects.new("Sun %d" % i, data)
        scene.collection.objects.link(sun)
        from mathutils import Vector
        direction = Vector(glTF_to_blender(toward)).normalized()
        sun.rotation_euler = direction.to_track_quat("Z", "Y").to_euler()

    # The sky: uniform radiance.
    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    background = world.node_tree.nodes["Background"]
    background.inputs["Color"].default_value = tuple(request["sky"]) + (1.0,)
    background.inputs["Strength"].default_value = 1.0
    scene.world = world

    # The ground: a large plane at the scene's ground height.
    if request.get("ground_height") is not None:
        size = 4000.0
        mesh = bpy.data.meshes.new("Ground")
        z = request["ground_height"]  # glTF's y is Blender's z
        mesh.from_pydata([(-size, -size, z), (size, -size, z), (size, size, z), (-size, size, z)], [], [(0, 1, 2, 3)])
        ground = bpy.data.objects.new("Ground", mesh)
        scene.collection.objects.link(ground)
        material = bpy.data.materials.new("Ground")
        material.use_nodes = True
        nodes = material.node_tree.nodes
        for node in list(nodes):
            if node.type == "BSDF_PRINCIPLED":
                nodes.remove(node)
        diffuse = nodes.new("ShaderNodeBsdfDiffuse")
        diffuse.inputs["Color"].default_value = tuple(request["ground_albedo"]) + (1.0,)
        material.node_tree.links.new(diffuse.outputs["BSDF"], nodes["Material Output"].inputs["Surface"])
        mesh.materials.append(material)

    render = scene.render
    render.engine = "CYCLES"
    render.resolution_x = request["width"]
    render.resolution_y = request["height"]
    render.resolution_percentage = 100
    render.film_transparent = False
    render.use_persistent_data = True  # later renders of the same scene skip its export
    render.threads_mode = "FIXED"
    render.threads = request["threads"]
    render.image_settings.file_format = "OPEN_EXR"
    render.image_settings.color_depth = "32"
    render.image_settings.color_mode = "RGBA"
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "None"
    scene.view_settings.exposure = 0
    scene.view_settings.gamma = 1
    cycles = scene.cycles
    cycles.device = "CPU"
    cycles.use_adaptive_sampling = False
    cycles.use_denoising = False
    cycles.sample_clamp_direct = 0
    cycles.sample_clamp_indirect = 0
    cycles.max_bounces = request["max_bounces"]
    cycles.diffuse_bounces = request["max_bounces"]
    cycles.glossy_bounces = 0
    cycles.transmission_bounces = 0
    cycles.volume_bounces = 0
    cycles.transparent_max_bounces = 0
    cycles.caustics_reflective = False
    cycles.caustics_refractive = False
    cycles.blur_glossy = 0
    cycles.pixel_filter_type = "BOX"
    cycles.filter_width = 1.0
    cycles.seed = 1
    cycles.use_animated_seed = False
    cycles.light_sampling_threshold = 0
    cycles.tile_size = 2048
    return scene


def main():
    arguments = sys.argv[sys.argv.index("--") + 1:]
    with open(arguments[0]) as f:
        request = json.load(f)
    scene = set_up(request)
    answer = {"renders": []}
    for samples in request["samples"]:
        scene.cycles.samples = samples
        # A reference picture is rendered from other seeds than the pictures it judges.
        scene.cycles.seed = request.get("seeds", {}).get(str(samples), 1)
        scene.render.filepath = "%s-%d.exr" % (request["raw_prefix"], samples)
        # The driver reads Cycles' own statistics ("Time:" lines) after this mark.
        print("ARMATON-RENDER samples=%d" % samples, flush=True)
        wall = time.monotonic()
        bpy.ops.render.render(write_still=True)
        wall = time.monotonic() - wall
        image = bpy.data.images.load(scene.render.filepath)
        width, height = image.size
        pixels = numpy.array(image.pixels[:], dtype=numpy.float32).reshape(height, width, 4)[::-1]
        pixels.tofile("%s-%d.f32" % (request["raw_prefix"], samples))
        bpy.data.images.remove(image)
        answer["renders"].append({"samples": samples, "wall_seconds": wall})
    with open(arguments[1], "w") as f:
        json.dump(answer, f)


try:
    main()
except Exception:
    import traceback
    traceback.print_exc()
    sys.exit(1)
