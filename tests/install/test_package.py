"""The Debian package, as a user gets it: built with cpack from this build,
it holds both programs, the texture images, the menu entry, the icon and
the manual page, and depends on the package of every library the programs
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
    "usr/bin/armaton", "usr/bin/armaton-export", "usr/bin/armaton-render",
    "usr/share/armaton/bear.bmp", "usr/share/armaton/fish.bmp",
    "usr/share/applications/armaton.desktop",
    "usr/share/icons/hicolor/48x48/apps/armaton.png",
    "usr/share/icons/hicolor/128x128/apps/armaton.png",
    "usr/share/man/man1/armaton-export.1.gz",
    "usr/share/man/man1/armaton-render.1.gz",
}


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
        self.assertIn("armaton-export", description)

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
        for program in ("armaton", "armaton-export", "armaton-render"):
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

    def test_the_renderers_manual_page_renders_and_agrees_with_its_help(self):
        page = self.installed("usr/share/man/man1/armaton-render.1.gz")
        rendered = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8",
                                                     MAN_DISABLE_SECCOMP="1"))
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""))
        text = rendered.stdout
        program = self.installed("usr/bin/armaton-render")
        usage = checked([program, "--help"])
        self.assertEqual(checked([program, "--version"]).strip(), "armaton-render " + SETTINGS.version)
        self.assertRegex(text, r"(?m)^ARMATON-RENDER\(1\) ")
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", t))
        self.assertEqual(options(text), options(usage))
        synopsis = text[text.index("SYNOPSIS"):text.index("DESCRIPTION")]
        usage_lines = usage[:usage.index("\n\n")].replace("usage:", "")
        self.assertEqual(synopsis.split()[1:], usage_lines.split())

    def test_the_manual_page_renders_and_agrees_with_the_programs_help(self):
        page = self.installed("usr/share/man/man1/armaton-export.1.gz")
        rendered = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8",
                                                     MAN_DISABLE_SECCOMP="1"))
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""))
        text = rendered.stdout
        exporter = self.installed("usr/bin/armaton-export")
        usage = checked([exporter, "--help"])
        version = checked([exporter, "--version"]).strip()
        self.assertEqual(version, "armaton-export " + SETTINGS.version)
        self.assertRegex(text, r"(?m)^ARMATON-EXPORT\(1\) ")
        self.assertRegex(text, r"(?m)^Armaton %s\s+ARMATON-EXPORT\(1\)$" % re.escape(SETTINGS.version))
        options = lambda t: set(re.findall(r"(?<![\w-])--[a-z]+", t))
        self.assertEqual(options(text), options(usage))
        # The synopsis: the usage's first lines, word for word.
        synopsis = text[text.index("SYNOPSIS"):text.index("DESCRIPTION")]
        usage_lines = usage[:usage.index("\n\n")].replace("usage:", "")
        self.assertEqual(synopsis.split()[1:], usage_lines.split())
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
