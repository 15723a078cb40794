"""The Debian package, as a user gets it: built with cpack from this build,
it holds the programs, the texture images, the menu entry, the icon, the
manual pages, the Blender script, and the copyright file and changelog
Debian's conventions ask for; Debian's lintian finds no error and no
warning in it; it depends on the package of every library the programs
load. Unpacked into a temporary root, its armaton started from an empty
folder shows the same textured scene as the build tree's armaton started
beside the images, in windows of the class the menu entry names, and its
armaton-export writes the same picture. As root with CI set (or
ARMATON_TEST_APT=1), the package is also installed with apt-get, started,
and removed again."""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import FlowTest, read_bmp  # noqa: E402

SETTINGS = argparse.Namespace(build=None, version=None)
TIMEOUT = 300  # seconds, for building the package and for apt-get

# Everything the package puts on the machine, under /usr.
FILES = {
    "usr/bin/armaton", "usr/bin/armaton-export", "usr/bin/armaton-blender",
    "usr/bin/armaton-render", "usr/bin/armaton-farm",
    "usr/share/armaton/bear.bmp", "usr/share/armaton/fish.bmp",
    "usr/share/armaton/blender/open-in-blender.py",
    "usr/share/applications/armaton.desktop",
    "usr/share/icons/hicolor/48x48/apps/armaton.png",
    "usr/share/icons/hicolor/128x128/apps/armaton.png",
    "usr/share/man/man1/armaton.1.gz",
    "usr/share/man/man1/armaton-export.1.gz",
    "usr/share/man/man1/armaton-blender.1.gz",
    "usr/share/man/man1/armaton-render.1.gz",
    "usr/share/man/man1/armaton-farm.1.gz",
    "usr/share/doc/armaton/copyright",
    "usr/share/doc/armaton/changelog.gz",
}
MAN_ENV = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8", MAN_DISABLE_SECCOMP="1")
# The viewer's menus, each item as the program shows it (tests/e2e/harness.py
# drives them by these names).
MENU_ITEMS = [item for items in harness.MENUS.values() for item in items]
RENDER_WINDOW_BUTTONS = list(harness.RENDER_BUTTONS)  # described with Render View


def run(args, **options):
    """Runs a command; returns its completed process, output as text."""
    options.setdefault("timeout", TIMEOUT)
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **options)


def checked(args, **options):
    result = run(args, **options)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr))
    return result.stdout


def owning_package(path):
    """The Debian package that installed a file, found under its own path
    or its merged-/usr twin; None when no package owns it."""
    real = os.path.realpath(path)
    candidates = {path, real}
    for p in list(candidates):
        if p.startswith("/usr/lib/"):
            candidates.add(p[len("/usr"):])
        elif p.startswith("/lib/"):
            candidates.add("/usr" + p)
    for candidate in sorted(candidates):
        found = run(["dpkg", "-S", candidate])
        if found.returncode == 0:
            return found.stdout.split(":")[0].strip()
    return None


def with_program(path):
    """Makes harness sessions start `path` until the returned function is called."""
    before = harness.CONFIG.armaton
    harness.CONFIG.armaton = path
    return lambda: setattr(harness.CONFIG, "armaton", before)


class PackageTest(FlowTest):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="armaton-package-")
        os.chmod(cls.scratch, 0o755)  # apt reads the package as its own user
        out = os.path.join(cls.scratch, "out")
        checked(["cpack", "-G", "DEB", "--config", os.path.join(SETTINGS.build, "CPackConfig.cmake"),
                 "-B", out])
        packages = glob.glob(os.path.join(out, "armaton_*.deb"))
        assert len(packages) == 1, "cpack made %s" % packages
        cls.deb = packages[0]
        cls.root = os.path.join(cls.scratch, "root")
        checked(["dpkg-deb", "-x", cls.deb, cls.root])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        return checked(["dpkg-deb", "-f", self.deb, name]).strip()

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def test_the_package_is_named_versioned_and_described(self):
        self.assertEqual(os.path.basename(self.deb),
                         "armaton_%s_%s.deb" % (SETTINGS.version, self.field("Architecture")))
        self.assertEqual(self.field("Package"), "armaton")
        self.assertEqual(self.field("Version"), SETTINGS.version)
        self.assertEqual(self.field("Section"), "graphics")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        description = self.field("Description")
        self.assertTrue(description.startswith("posable-scene viewer"), description)
        for program in ("armaton-export", "armaton-blender", "armaton-farm"):
            self.assertIn(program, description)
        # every output, by its name and its file's extension
        for output in ("ray", "BMP", "PNG", "glTF", ".ray", ".glb"):
            self.assertRegex(description, r"(?<![\w.])%s\b" % re.escape(output), output)
        self.assertEqual(self.field("Suggests"), "blender, ffmpeg, parallel, slurm-client")

    def test_lintian_finds_no_error_and_no_warning(self):
        if not shutil.which("lintian"):
            self.fail("lintian is not installed: scripts/test installs it (package lintian)")
        # Info and pedantic tags are listed in the output, for the record.
        result = run(["lintian", "--display-info", "--pedantic", "--display-experimental", self.deb])
        print(result.stdout, file=sys.stderr)
        tags = re.findall(r"(?m)^([EWIPX]): armaton(?: \w+)?: (.*)$", result.stdout)
        self.assertEqual([" ".join(t) for t in tags if t[0] in "EW"], [], result.stdout)
        self.assertNotIn("E:", result.stderr)

    def test_the_doc_folder_holds_the_copyright_file_and_the_changelog(self):
        with open(self.installed("usr/share/doc/armaton/copyright")) as f:
            copyright = f.read()
        # Debian's machine-readable format: its header, then a Files paragraph
        # with its copyright and licence
        paragraphs = copyright.strip().split("\n\n")
        self.assertEqual(paragraphs[0].splitlines()[0],
                         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertIn("Upstream-Name: Armaton", paragraphs[0].splitlines())
        files = [p for p in paragraphs if p.startswith("Files: ")]
        self.assertEqual([p.splitlines()[0] for p in files], ["Files: *"])
        self.assertRegex(files[0], r"(?m)^Copyright: \d{4}")
        self.assertRegex(files[0], r"(?m)^License: \S")
        changelog = checked(["gzip", "-dc", self.installed("usr/share/doc/armaton/changelog.gz")])
        self.assertEqual(changelog.splitlines()[0], "armaton (%s) unstable; urgency=medium" % SETTINGS.version)
        parsed = checked(["dpkg-parsechangelog", "-l", "-", "-S", "Version"], input=changelog)
        self.assertEqual(parsed.strip(), SETTINGS.version)

    def test_it_holds_exactly_the_programs_images_menu_entry_icon_and_manual_page(self):
        listed = checked(["dpkg-deb", "-c", self.deb])
        files = {line.split()[-1][2:] for line in listed.splitlines() if line.startswith("-")}
        self.assertEqual(files, FILES)
        for program in ("armaton", "armaton-export"):
            self.assertTrue(os.access(self.installed("usr/bin/" + program), os.X_OK), program)
        for image in ("bear.bmp", "fish.bmp"):
            with open(self.installed("usr/share/armaton/" + image), "rb") as a, \
                    open(os.path.join(harness.CONFIG.assets, image), "rb") as b:
                self.assertEqual(a.read(), b.read(), image)

    def test_it_depends_on_the_package_of_every_library_the_programs_load(self):
        depends = self.field("Depends")
        # "libglu1-mesa | libglu1, libc6 (>= 2.34)": each alternative's name
        named = {alternative.split()[0] for group in depends.split(",") for alternative in group.split("|")}
        for program in ("armaton", "armaton-export", "armaton-render", "armaton-farm"):
            path = self.installed("usr/bin/" + program)
            needed = re.findall(r"^\s*NEEDED\s+(\S+)$", checked(["objdump", "-p", path]), re.M)
            if program == "armaton-render":
                # The renderer needs neither the toolkit nor OpenGL.
                self.assertFalse([n for n in needed if "fltk" in n or n.startswith("libGL")], needed)
            else:
                self.assertIn("libfltk.so.1.3", needed, program)
            resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", checked(["ldd", path]), re.M))
            for library in needed:
                self.assertIn(library, resolved, "%s: %s is not found on this machine" % (program, library))
                package = owning_package(resolved[library])
                self.assertIsNotNone(package, "%s: no package owns %s" % (program, resolved[library]))
                self.assertIn(package, named, "%s loads %s from %s, which Depends (%s) does not name"
                              % (program, library, package, depends))

    def test_the_menu_entry_is_valid_and_starts_the_installed_viewer_with_its_icon(self):
        entry = self.installed("usr/share/applications/armaton.desktop")
        validated = run(["desktop-file-validate", entry])
        self.assertEqual((validated.returncode, validated.stdout + validated.stderr), (0, ""))
        with open(entry) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        for line in ("Type=Application", "Name=Armaton", "Exec=armaton", "Icon=armaton", "Terminal=false",
                     "Categories=Graphics;3DGraphics;", "StartupWMClass=Armaton"):
            self.assertIn(line, lines)
        for side in (48, 128):
            icon = self.installed("usr/share/icons/hicolor/%dx%d/apps/armaton.png" % (side, side))
            self.assertEqual(checked(["identify", "-format", "%m %wx%h %[channels]", icon]),
                             "PNG %dx%d srgba" % (side, side))
            with open(icon, "rb") as a, open(os.path.join(harness.CONFIG.assets, "armaton-%d.png" % side),
                                             "rb") as b:
                self.assertEqual(a.read(), b.read())

    def rendered(self, program):
        """The program's manual page as man shows it; it renders without a word on standard error."""
        page = self.installed("usr/share/man/man1/%s.1.gz" % program)
        rendered = run(["man", "-l", page], env=MAN_ENV)
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""), program)
        text = rendered.stdout
        title = program.upper()
        self.assertRegex(text, r"(?m)^%s\(1\) " % re.escape(title))
        self.assertRegex(text, r"(?m)^Armaton %s\s+%s\(1\)$" % (re.escape(SETTINGS.version), re.escape(title)))
        return text

    def synopsis_is_the_usage(self, text, usage):
        """The page's synopsis is the usage's first lines, word for word."""
        synopsis = text[text.index("SYNOPSIS"):text.index("DESCRIPTION")]
        usage_lines = usage[:usage.index("\n\n")].replace("usage:", "")
        self.assertEqual(synopsis.split()[1:], usage_lines.split())

    def test_the_viewers_manual_page_renders_and_agrees_with_the_program(self):
        text = self.rendered("armaton")
        viewer = self.installed("usr/bin/armaton")
        without_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        usage = checked([viewer, "--help"], env=without_display)
        self.assertEqual(checked([viewer, "--version"], env=without_display), "armaton %s\n" % SETTINGS.version)
        self.synopsis_is_the_usage(text, usage)
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z]+", t))
        self.assertEqual(options(text), options(usage))
        # Every menu item, and the keys of Pose's and Keys' items.
        menus = text[text.index("\nMENUS"):text.index("\nKEYS")]
        for item in MENU_ITEMS + RENDER_WINDOW_BUTTONS:
            self.assertIn(item, menus)
        keys = text[text.index("\nKEYS"):text.index("\nSAVING FILES")]
        for key in ("Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y", "Ctrl+M"):
            self.assertIn(key, keys)
        for key, item in (("I", "Set Key."), ("Alt+I", "Delete Key."), ("Alt+A", "Play, and Stop while playing."),
                          ("N", "Auto Key on or off."), (", (comma), . (full stop)", "Previous Key, Next Key.")):
            self.assertRegex(" ".join(keys.split()), r"(^| )%s %s" % (re.escape(key), re.escape(item)))
        # The pose library's folder, and the variables the program reads for it.
        files = " ".join(text[text.index("\nFILES"):text.index("\nEXIT STATUS")].split())
        self.assertIn("$XDG_DATA_HOME/armaton/poses/NAME.pos", files)
        self.assertIn("~/.local/share/armaton/poses/", files)
        environment = text[text.index("\nENVIRONMENT"):text.index("\nSEE ALSO")]
        self.assertEqual(re.findall(r"(?m)^ {7}([A-Z_]+)\b", environment), ["DISPLAY", "XDG_DATA_HOME", "HOME"])
        # Where the textures come from, the question before replacing a file,
        # and every exit status.
        self.assertIn("working directory", text)
        self.assertIn("/usr/share/armaton", text)
        self.assertIn('"Replace FILE?"', " ".join(text.split()))
        statuses = text[text.index("EXIT STATUS"):text.index("ENVIRONMENT")]
        self.assertEqual(re.findall(r"(?m)^\s+([0-9])\s", statuses), ["0", "1"])

    def test_the_renderers_manual_page_renders_and_agrees_with_its_help(self):
        text = self.rendered("armaton-render")
        program = self.installed("usr/bin/armaton-render")
        usage = checked([program, "--help"])
        self.assertEqual(checked([program, "--version"]).strip(), "armaton-render " + SETTINGS.version)
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", t))
        self.assertEqual(options(text), options(usage))
        self.synopsis_is_the_usage(text, usage)

    def test_the_farms_manual_page_renders_and_agrees_with_its_help(self):
        text = self.rendered("armaton-farm")
        program = self.installed("usr/bin/armaton-farm")
        usage = checked([program, "--help"])
        self.assertEqual(checked([program, "--version"]), "armaton-farm %s\n" % SETTINGS.version)
        self.synopsis_is_the_usage(text, usage)
        # The options the page describes are those the usage lists, and each
        # command of the synopsis has its paragraph.
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", t))
        listed = set(re.findall(r"(?m)^  (--[a-z][a-z-]*)", usage)) | {"--help", "--version"}
        self.assertEqual(options(text[text.index("\nOPTIONS"):text.index("\nEXIT STATUS")]), listed)
        commands = text[text.index("\nCOMMANDS"):text.index("\nOPTIONS")]
        for command in ("submit", "status", "resubmit", "video"):
            self.assertRegex(commands, r"(?m)^\s+%s(\s|$)" % command)
        statuses = text[text.index("EXIT STATUS"):text.index("EXAMPLES")]
        self.assertEqual(re.findall(r"(?m)^\s+([0-9])\s", statuses), ["0", "1", "2", "3"])
        self.assertIn("Exit status: 0 done (for status: every frame), 1 failed, 2 usage error,\n3 (status) frames "
                      "still missing.\n", usage)
        # Its tasks run the exporter installed beside it.
        with tempfile.TemporaryDirectory() as folder:
            checked([program, "submit", "--script-only", "--", "--frames", "0:9", "--render", "f%d.png"], cwd=folder)
            with open(os.path.join(folder, "armaton-farm.job")) as f:
                self.assertIn("\nexporter %s\n" % self.installed("usr/bin/armaton-export"), f.read())

    def test_the_blender_wrappers_manual_page_renders_and_agrees_with_its_help(self):
        text = self.rendered("armaton-blender")
        wrapper = self.installed("usr/bin/armaton-blender")
        usage = checked([wrapper, "--help"])
        self.assertEqual(checked([wrapper, "--version"]), "armaton-blender %s\n" % SETTINGS.version)
        self.synopsis_is_the_usage(text, usage)
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z]+", t))
        listed = set(re.findall(r"(?m)^  (--[a-z]+)", usage))  # the usage's list of options
        self.assertEqual(options(text[text.index("\nOPTIONS"):text.index("\nEXIT STATUS")]), listed)
        nothing = run([wrapper])
        self.assertEqual((nothing.returncode, nothing.stdout), (2, ""))
        self.assertEqual(nothing.stderr, usage)

    def test_the_exporters_manual_page_renders_and_agrees_with_the_programs_help(self):
        text = self.rendered("armaton-export")
        exporter = self.installed("usr/bin/armaton-export")
        usage = checked([exporter, "--help"])
        version = checked([exporter, "--version"]).strip()
        self.assertEqual(version, "armaton-export " + SETTINGS.version)
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z]+", t))
        self.assertEqual(options(text), options(usage))
        self.synopsis_is_the_usage(text, usage)
        # A whole cycle of the animation is 1200 frames: an example that
        # calls fewer a whole cycle misleads.
        for claim in re.findall(r"(?is)whole\s+cycle.{0,200}", text):
            frames = re.search(r"--frames (\d+):(\d+)", claim)
            if frames:
                self.assertEqual(int(frames.group(2)) - int(frames.group(1)) + 1, 1200, claim)
        # Every exit status, and where the textures come from.
        statuses = text[text.index("EXIT STATUS"):text.index("ENVIRONMENT")]
        self.assertEqual(re.findall(r"(?m)^\s+([0-9])\s", statuses), ["0", "1", "2"])
        self.assertIn("working directory", text)
        self.assertIn("installed with the program", text)
        self.assertIn("installed with the program", usage)

    def test_the_installed_exporter_in_an_empty_folder_writes_the_textured_picture(self):
        with self.session() as s:  # for its display
            pictures = {}
            for folder, exporter, images in (
                    ("installed", self.installed("usr/bin/armaton-export"), None),
                    ("build", harness.CONFIG.exporter, "ours"),
                    ("damaged", self.installed("usr/bin/armaton-export"), "damaged")):
                where = os.path.join(s.root, folder)
                os.mkdir(where)
                for texture in ("bear.bmp", "fish.bmp"):
                    if images == "ours":
                        shutil.copy(os.path.join(harness.CONFIG.assets, texture), where)
                    elif images == "damaged":  # a file in the folder comes first, even a bad one
                        with open(os.path.join(where, texture), "wb") as f:
                            f.write(b"not a picture")
                done = run([exporter, "--bmp", "scene.bmp"], cwd=where, env=s.env)
                said = harness.without_suppressions(done.stderr)
                self.assertEqual(done.returncode, 0, said)
                if images != "damaged":
                    self.assertEqual(said, "", folder)
                pictures[folder] = read_bmp(os.path.join(where, "scene.bmp"))
            self.assertSame(pictures["installed"], pictures["build"], "installed exporter, empty folder")
            self.assertNotEqual(pictures["installed"], pictures["damaged"], "the textures show")

    def started_from_an_empty_folder(self, program):
        """Starts `program` in an empty folder, checks that it shows the
        build tree's textured scene and reports nothing, drives it once (a
        camera drag, Ctrl+Z) and ends it with File > Exit."""
        with self.session() as s:
            textured = s.settle()
        restore = with_program(program)
        try:
            with self.session(textures=False) as s:
                self.assertEqual(s.files(), [])
                self.assertSame(s.settle(), textured, "%s started in an empty folder" % program)
                # Its windows carry the class the menu entry names, so that a
                # desktop shows the entry's icon for them.
                for window in (s.main, s.model):
                    self.assertEqual(checked(["xprop", "-id", str(window), "WM_CLASS"], env=s.env).strip(),
                                     'WM_CLASS(STRING) = "armaton", "Armaton"')
                s.drag(s.model, 1, (170, 150), (220, 170))
                s.wait_change(textured)
                s.keys(s.model, "ctrl+z")
                s.wait_for_picture(textured, "the scene again after Ctrl+Z")
                self.assertEqual(s.stderr(), "")
                self.assertEqual(s.exit(), 0)
        finally:
            restore()

    def test_the_installed_viewer_from_an_empty_folder_shows_the_textured_scene(self):
        self.started_from_an_empty_folder(self.installed("usr/bin/armaton"))

    def test_apt_installs_the_package_which_starts_and_is_removed_again(self):
        if os.geteuid() != 0 or not (os.environ.get("CI") or os.environ.get("ARMATON_TEST_APT") == "1"):
            self.skipTest("installs into the system: runs as root with CI set or ARMATON_TEST_APT=1")
        if run(["dpkg-query", "-W", "-f", "${Status}", "armaton"]).stdout.endswith("installed"):
            self.skipTest("an armaton package is installed already: left alone")
        lock = ["-o", "DPkg::Lock::Timeout=%d" % TIMEOUT]
        here = os.path.dirname(self.deb)
        name = "./" + os.path.basename(self.deb)
        # Only the package itself: every dependency is here already (they
        # are the build's own libraries), so nothing is downloaded.
        simulated = checked(["apt-get", "-s", "install", name] + lock, cwd=here)
        self.assertEqual(re.findall(r"(?m)^Inst (\S+)", simulated), ["armaton"], simulated)
        try:
            checked(["apt-get", "install", "-y", "-q", name] + lock, cwd=here,
                    env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
            self.assertIn("/usr/share/applications/armaton.desktop", checked(["dpkg", "-L", "armaton"]))
            self.assertEqual(checked(["/usr/bin/armaton-export", "--version"]).strip(),
                             "armaton-export " + SETTINGS.version)
            self.started_from_an_empty_folder("/usr/bin/armaton")
        finally:
            checked(["apt-get", "remove", "--purge", "-y", "-q", "armaton"] + lock,
                    env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertFalse(os.path.exists("/usr/bin/armaton"))
        self.assertFalse(os.path.exists("/usr/share/armaton"))


def main():
    parser = argparse.ArgumentParser(description="the Debian package of armaton")
    parser.add_argument("--build", required=True, help="the build folder, holding CPackConfig.cmake")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--armaton", required=True, help="the build tree's viewer, for reference pictures")
    parser.add_argument("--exporter", required=True, help="the build tree's exporter")
    parser.add_argument("--assets", required=True, help="folder holding our images")
    parser.add_argument("--failures", required=True, help="folder for failure screenshots")
    args, rest = parser.parse_known_args()
    SETTINGS.build, SETTINGS.version = args.build, args.version
    for key in ("armaton", "exporter", "assets", "failures"):
        setattr(harness.CONFIG, key, getattr(args, key))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
