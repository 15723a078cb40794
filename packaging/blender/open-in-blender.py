"""Opens a glTF scene written by Armaton (Export > Export glTF Scene..., or
armaton-export --gltf) in Blender, set up to show it as Armaton's viewer
does:

    blender --python open-in-blender.py -- SCENE.glb
    blender -b --python open-in-blender.py -- SCENE.glb --render OUT.png

(armaton-blender SCENE.glb [--render OUT.png] runs the same.) It imports the
file into an empty scene (no default cube, camera or light) and

- makes the file's camera the scene's camera, and looks through it;
- plays the file's animation at its 40 frames a second over its frames,
  0 to N-1 (a still pose: frame 0);
- gives the two sun lights the strength that lights the scene as the
  viewer's OpenGL lights do, without shadows (the viewer casts none), and a
  faint world light for the viewer's ambient light; the background stays
  black;
- shows the values the viewer computes: colours and textures as stored,
  lit, and shown without a colour transform (the "Raw" view, without tone
  mapping; see VIEW below);
- renders with Cycles on the CPU without denoising (Debian's Blender is
  built without a denoiser).

With --render it renders one frame to a PNG picture, at the Model window's
size unless --size says otherwise; run it with blender -b, and Blender ends
when the picture is written. Other scripts may import this file and call
open_scene() and render()."""

import argparse
import math
import os
import sys

# Debian 12's Blender 3.4 imports glTF with numpy.bool, which its numpy 1.24
# no longer has; other Blenders do without it.
import numpy
if "bool" not in vars(numpy):  # (asking hasattr() would print numpy's warning)
    numpy.bool = bool

import bpy  # noqa: E402

FPS = 40  # the viewer's animation: frame f at f / 40 seconds
# The viewer's lights are directional, of colour 1, and light a surface by
# its colour times the cosine of the light's angle (OpenGL's Lambert term,
# without the 1/pi of a physical diffuse surface). A Blender sun of strength
# S lights a diffuse surface to S/pi times its colour: pi gives the viewer's
# brightness for each unit of the file's light intensity.
SUN_STRENGTH_PER_INTENSITY = math.pi
# The viewer's ambient light: OpenGL's global ambient (0.2) times the
# figures' ambient colour (0.1). Blender's world light is multiplied by a
# piece's colour, the figures' diffuse 0.5, instead: 0.02 / 0.5.
WORLD_LIGHT = 0.04
# VIEW: the viewer multiplies the texture's stored values by the lit colour
# and shows the product as it is. Blender's "Standard" view would take the
# textures as sRGB, light them in linear values and pass the result through
# the sRGB curve: a half-lit colour comes out at 0.73 rather than 0.5, and
# the figures 1.6 times as bright and greyer than in the viewer. "Raw", with
# the textures read as plain values, does the viewer's arithmetic; neither
# tone-maps as Blender's default "Filmic" does.
VIEW = "Raw"
SIZE = (340, 296)  # the Model window's, in pixels
SAMPLES = 64       # Cycles samples per pixel


def open_scene(path):
    """Empties the scene, imports `path` and sets everything up; returns
    the scene."""
    empty_scene()
    scene = bpy.context.scene
    scene.render.fps = FPS  # before importing: the importer places keys at time * fps
    scene.render.fps_base = 1
    # "COMPAT": a sun's strength is the file's intensity, scaled below
    result = bpy.ops.import_scene.gltf(filepath=os.path.abspath(path), convert_lighting_mode="COMPAT")
    if result != {"FINISHED"}:
        raise RuntimeError("Blender could not import %s" % path)
    use_the_files_camera(scene)
    use_the_files_frames(scene)
    light_as_the_viewer(scene)
    show_as_the_viewer(scene)
    return scene


def empty_scene():
    """Removes every object of the scene (the default cube, camera and light,
    those of the user's own start-up file, or a scene opened before) and
    their data."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj, do_unlink=True)
    for blocks in (bpy.data.meshes, bpy.data.cameras, bpy.data.lights, bpy.data.materials,
                   bpy.data.images, bpy.data.actions, bpy.data.worlds):
        for block in list(blocks):
            if block.users == 0:
                blocks.remove(block)


def use_the_files_camera(scene):
    cameras = sorted((obj for obj in scene.objects if obj.type == "CAMERA"), key=lambda obj: obj.name)
    if not cameras:
        raise RuntimeError("the file has no camera")
    scene.camera = cameras[0]


def use_the_files_frames(scene):
    """The scene's frame range: the frames of the animation its objects
    play, or frame 0 alone for a still pose."""
    actions = {obj.animation_data.action for obj in scene.objects
               if obj.animation_data and obj.animation_data.action}
    ranges = [action.frame_range for action in actions]
    scene.frame_start = math.floor(min((r[0] for r in ranges), default=0.0) + 1e-3)
    scene.frame_end = math.ceil(max((r[1] for r in ranges), default=0.0) - 1e-3)
    scene.frame_set(scene.frame_start)


def light_as_the_viewer(scene):
    for obj in scene.objects:
        if obj.type == "LIGHT" and obj.data.type == "SUN":
            obj.data.energy *= SUN_STRENGTH_PER_INTENSITY
            obj.data.cycles.cast_shadow = False  # the viewer's lights cast none
    # The world: a faint light on every piece, seen black by the camera.
    world = bpy.data.worlds.new("Armaton ambient")
    scene.world = world
    world.use_nodes = True
    nodes, links = world.node_tree.nodes, world.node_tree.links
    nodes.clear()
    ambient = nodes.new("ShaderNodeBackground")
    ambient.inputs["Color"].default_value = (WORLD_LIGHT, WORLD_LIGHT, WORLD_LIGHT, 1.0)
    black = nodes.new("ShaderNodeBackground")
    black.inputs["Color"].default_value = (0.0, 0.0, 0.0, 1.0)
    path = nodes.new("ShaderNodeLightPath")
    mix = nodes.new("ShaderNodeMixShader")
    output = nodes.new("ShaderNodeOutputWorld")
    links.new(path.outputs["Is Camera Ray"], mix.inputs["Fac"])
    links.new(ambient.outputs["Background"], mix.inputs[1])
    links.new(black.outputs["Background"], mix.inputs[2])
    links.new(mix.outputs["Shader"], output.inputs["Surface"])


def show_as_the_viewer(scene):
    for image in bpy.data.images:
        if image.source == "FILE" or image.packed_file:
            image.colorspace_settings.name = "Non-Color"  # the stored values, as the viewer uses them
    scene.view_settings.view_transform = VIEW
    scene.view_settings.look = "None"
    scene.view_settings.exposure = 0.0
    scene.view_settings.gamma = 1.0
    scene.render.dither_intensity = 0.0  # black stays black
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.use_denoising = False  # Debian's build has no denoiser
    scene.cycles.use_preview_denoising = False


def render(scene, out, frame=None, size=SIZE, samples=SAMPLES, transparent=False):
    """Renders `frame` (default: the first) to the PNG picture `out`."""
    scene.frame_set(scene.frame_start if frame is None else frame)
    scene.cycles.samples = samples
    scene.render.resolution_x, scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = transparent
    settings = scene.render.image_settings
    settings.file_format = "PNG"
    settings.color_mode = "RGBA" if transparent else "RGB"
    settings.color_depth = "8"
    scene.render.filepath = os.path.abspath(out)
    if os.path.exists(scene.render.filepath):
        os.remove(scene.render.filepath)  # so that a picture that could not be written is noticed
    bpy.ops.render.render(write_still=True)
    if not os.path.isfile(scene.render.filepath):
        raise RuntimeError("Blender could not write %s" % out)


def look_through_the_camera():
    """In Blender's window: every 3D view looks through the camera and
    draws the scene's own lights and world."""
    manager = bpy.context.window_manager
    for window in (manager.windows if manager else []):
        for area in window.screen.areas:
            if area.type != "VIEW_3D":
                continue
            space = area.spaces.active
            space.region_3d.view_perspective = "CAMERA"
            space.shading.type = "MATERIAL"
            space.shading.use_scene_lights = True
            space.shading.use_scene_world = True


def read_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="open-in-blender.py",
        description="Open a glTF scene written by Armaton in Blender, as the viewer shows it.",
        epilog="Run as: blender [-b] --python open-in-blender.py -- SCENE.glb [options]")
    parser.add_argument("scene", help="the .glb file written by Armaton")
    parser.add_argument("--render", metavar="OUT.png", help="render one frame to this PNG picture")
    parser.add_argument("--frame", type=int, help="the frame to render (default: the first)")
    parser.add_argument("--size", default="%dx%d" % SIZE, metavar="WxH",
                        help="picture size in pixels (default: %dx%d, the Model window's)" % SIZE)
    parser.add_argument("--samples", type=int, default=SAMPLES,
                        help="Cycles samples per pixel (default: %d)" % SAMPLES)
    parser.add_argument("--transparent", action="store_true",
                        help="render the background transparent rather than black")
    args = parser.parse_args(argv)
    try:
        args.size = tuple(int(v) for v in args.size.lower().split("x"))
        if len(args.size) != 2 or min(args.size) < 1:
            raise ValueError
    except ValueError:
        parser.error("--size %s: not WIDTHxHEIGHT" % args.size)
    if args.samples < 1:
        parser.error("--samples %d: not a positive number" % args.samples)
    if not os.path.isfile(args.scene):
        parser.error("%s: no such file" % args.scene)
    return args


def main():
    args = read_arguments(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
    scene = open_scene(args.scene)
    if args.render:
        render(scene, args.render, args.frame, args.size, args.samples, args.transparent)
        print("open-in-blender: frame %d of %s rendered to %s" % (scene.frame_current, args.scene, args.render))
    else:
        look_through_the_camera()


if __name__ == "__main__":
    main()
