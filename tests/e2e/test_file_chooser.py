"""The file chooser of every File menu command that asks for a file ("Save
RAY File", "Save BMP File", "Save .pos File", "Open .pos File"): a name
typed key by key into the Filename field, then Return, saves or opens
exactly that file, whether it is a plain name, a name in a subfolder, an
absolute path or a name in an empty folder. Escape and the Cancel button do
nothing. A pasted whole path works too."""

import os

import harness
from harness import FlowTest, read_bmp, wait_for

RAY_HEADER = "QRV-raytracer 1.0\n\n"
RAY_WARNING = "Ray file format output is buggy (kwar)\n"
# (menu item, chooser title, extension) of the commands that save
SAVERS = [
    ("Save Raytracer File", "Save RAY File", ".ray"),
    ("Save Bitmap File", "Save BMP File", ".bmp"),
    ("Save Position File", "Save .pos File", ".pos"),
]
OPEN_ITEM, OPEN_TITLE = "Open Position File", "Open .pos File"
# Camera lines of the poses the Open cases load: each differs from the
# default and from the others, and single precision keeps them exactly.
CAMERAS = [
    "0.500000 2.000000 -15.000000 0.000000 0.000000 0.000000 0.000000",
    "0.250000 3.500000 -18.000000 0.000000 0.500000 0.000000 0.000000",
    "0.750000 2.500000 -12.000000 0.000000 0.000000 -0.500000 0.000000",
    "0.125000 4.000000 -16.000000 0.000000 0.000000 0.000000 1.000000",
]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def all_files(root):
    """{path: content} of every file below root but standard error."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if name != "stderr.txt":
                found[path] = read(path)
    return found


def pose_with_camera(default_text, camera):
    """A position file's text: the default pose's controls under another camera line."""
    return camera + default_text[default_text.index("\n"):]


class FileChooserFlow(FlowTest):

    def prepare(self, s, extension):
        """The folders the cases type into: "poses" in the working folder
        with a file in it, a file "jump<extension>" beside the cases' files
        that must stay as it is, and an empty folder outside the working
        folder for absolute paths. No name there begins like the cases'
        names, so the chooser has nothing to complete them with: every key
        would have shown the fault. Returns that outside folder."""
        os.mkdir(s.path("poses"))
        with open(s.path(os.path.join("poses", "old" + extension)), "w") as f:
            f.write("old\n")
        with open(s.path("jump" + extension), "w") as f:
            f.write("neighbour\n")
        elsewhere = os.path.join(s.root, "elsewhere")
        os.mkdir(elsewhere)
        return elsewhere

    def save_typed(self, s, item, title, name, target):
        """File > item, `name` typed key by key, Return: `target`, and no
        other file, appears; every file that was there is unchanged."""
        before = all_files(s.root)
        self.assertNotIn(target, before)
        s.menu("File", item)
        s.choose_file(title, name)
        wait_for("%s to be written" % target, lambda: os.path.exists(target))
        after = all_files(s.root)
        self.assertEqual(sorted(set(after) - set(before)), [target], "typed %r" % name)
        for path, content in before.items():
            self.assertEqual(after.get(path), content, "%s changed" % path)
        return after[target]

    def cancel_typed(self, s, title, button):
        """With a name typed, Escape or the Cancel button: no file changes."""
        before = all_files(s.root)
        s.type_into_chooser(title, "wave.pos")
        s.cancel_chooser(title, button=button)
        self.assertEqual(all_files(s.root), before)

    def check_saved(self, s, extension, content, first):
        """The saved file holds what the command saves; `first` is the
        first file of the session, which every later one must equal (the
        scene does not change in between)."""
        if extension == ".ray":
            self.assertTrue(content.startswith(RAY_HEADER.encode()), content[:100])
            self.assertGreater(content.count(b"transform(\n"), 40)
        elif extension == ".pos":
            self.assertEqual(content.decode().split("\n")[0], harness.DEFAULT_CAMERA)
        if first is not None:
            self.assertEqual(content, first)

    def test_each_save_chooser_saves_exactly_the_typed_name(self):
        for item, title, extension in SAVERS:
            with self.subTest(chooser=title), self.session() as s:
                elsewhere = self.prepare(s, extension)
                for button in (False, True):
                    s.menu("File", item)
                    self.cancel_typed(s, title, button)
                first = None
                # (what, typed, the file it must write); the chooser follows
                # a typed folder and opens there the next time, so the names
                # relative to the working folder come first
                cases = [
                    ("plain name", "wave" + extension, s.path("wave" + extension)),
                    ("name in a subfolder", "poses/wave" + extension,
                     s.path(os.path.join("poses", "wave" + extension))),
                    ("absolute path", os.path.join(elsewhere, "wave" + extension),
                     os.path.join(elsewhere, "wave" + extension)),
                ]
                for what, typed, target in cases:
                    shown = s.settle() if extension == ".bmp" else None
                    content = self.save_typed(s, item, title, typed, target)
                    if extension == ".bmp":
                        self.assertSame(read_bmp(target), shown, what)
                    self.check_saved(s, extension, content, first)
                    first = first or content
                expected = RAY_WARNING * len(cases) if extension == ".ray" else ""
                self.assertEqual(s.stderr(), expected)

    def open_typed(self, s, name):
        """File > Open Position File with `name` typed; returns the picture
        once the opened pose shows."""
        before = s.settle()
        s.menu("File", OPEN_ITEM)
        s.choose_file(OPEN_TITLE, name)
        return s.wait_change(before)

    def test_the_open_chooser_opens_exactly_the_typed_name(self):
        with self.session() as s:
            elsewhere = self.prepare(s, ".pos")
            s.save_position("start.pos")
            default = read(s.path("start.pos")).decode()
            targets = [s.path("wave.pos"), s.path(os.path.join("poses", "wave.pos")),
                       os.path.join(elsewhere, "wave.pos"), s.path("wave2.pos")]
            for path, camera in zip(targets, CAMERAS):
                with open(path, "w") as f:
                    f.write(pose_with_camera(default, camera))

            picture = s.settle()
            for button in (False, True):
                s.menu("File", OPEN_ITEM)
                self.cancel_typed(s, OPEN_TITLE, button)
                self.assertSame(s.settle(), picture, "after a cancelled open")
            self.assertEqual(s.stderr(), "")

            # (what, typed, the file it must open, the name the check saves
            # under); the check is typed as an absolute path whenever the
            # chooser was taken away from the working folder
            cases = [
                ("plain name", "wave.pos", targets[0], "check-plain.pos"),
                ("name in a subfolder", "poses/wave.pos", targets[1], s.path("check-sub.pos")),
                ("absolute path", targets[2], targets[2], s.path("check-abs.pos")),
            ]
            for what, typed, target, check in cases:
                self.open_typed(s, typed)
                s.save_position(check)
                self.assertEqual(read(s.path(check)), read(target), what)
            self.assertEqual(s.stderr(), "")

    def test_the_completion_the_chooser_offers_keeps_the_typed_text(self):
        """Typing "wav" where "wave2.pos" exists: after each key the chooser
        completes the name, highlighted after the typed text, and the next
        key replaces the highlight; Return takes the name as the field shows
        it. BackSpace takes the highlight away, and Return then takes the
        name as typed."""
        with self.session() as s:
            s.save_position("start.pos")
            default = read(s.path("start.pos")).decode()
            with open(s.path("wave2.pos"), "w") as f:
                f.write(pose_with_camera(default, CAMERAS[0]))
            self.open_typed(s, "wav")
            s.save_position("check.pos")
            self.assertEqual(read(s.path("check.pos")), read(s.path("wave2.pos")))
            self.assertEqual(s.stderr(), "")

            s.menu("File", OPEN_ITEM)
            chooser = s.type_into_chooser(OPEN_TITLE, "wav")
            s.press("BackSpace", "Return")
            s.wait_window_gone(chooser)
            line = "Error: couldn't read position file %s\n" % s.path("wav")
            wait_for("the error line", lambda: s.stderr() == line)

    def test_names_in_an_empty_folder(self):
        """The program started in an empty folder: each chooser shows
        nothing to complete, and every typed name is taken as typed."""
        with self.session(textures=False) as s:
            self.assertEqual(all_files(s.root), {})
            for item, title, extension in SAVERS:
                content = self.save_typed(s, item, title, "wave" + extension,
                                          s.path("wave" + extension))
                self.check_saved(s, extension, content, None)
            # the saved pose comes back once the camera has moved away
            start = s.view()
            s.drag(s.model, 1, (170, 150), (220, 130))
            s.wait_change(start)
            self.open_typed(s, "wave.pos")
            s.save_position("back.pos")
            self.assertEqual(read(s.path("back.pos")), read(s.path("wave.pos")))
            # the program's own images stand in for the folder's: no texture line
            self.assertEqual(s.stderr(), RAY_WARNING)

    def test_the_ok_button_confirms_a_typed_name_as_return_does(self):
        """A name typed, then a click on OK: that file. The chooser opens
        the next time with that file's whole path, and Return saves there
        again."""
        with self.session() as s:
            os.mkdir(s.path("poses"))
            target = s.path(os.path.join("poses", "okname.pos"))
            s.menu("File", "Save Position File")
            chooser = s.type_into_chooser("Save .pos File", "poses/okname.pos")
            s.click(chooser, *harness.CHOOSER_OK_AT)
            s.wait_window_gone(chooser)
            wait_for("%s to be written" % target, lambda: os.path.exists(target))
            self.assertEqual(sorted(all_files(s.root)), [
                s.path("bear.bmp"), s.path("fish.bmp"), target])
            os.remove(target)
            s.menu("File", "Save Position File")
            s.confirm_chooser("Save .pos File")
            wait_for("%s to be written again" % target, lambda: os.path.exists(target))
            self.assertEqual(s.stderr(), "")

    def test_a_pasted_whole_path_saves_that_file(self):
        """People paste paths too: the whole path through the clipboard."""
        with self.session() as s:
            elsewhere = os.path.join(s.root, "elsewhere")
            os.mkdir(elsewhere)
            target = os.path.join(elsewhere, "pasted.pos")
            s.menu("File", "Save Position File")
            s.paste_file("Save .pos File", target)
            wait_for("%s to be written" % target, lambda: os.path.exists(target))
            self.assertEqual(read(target).decode().split("\n")[0], harness.DEFAULT_CAMERA)
            self.assertEqual(s.stderr(), "")


if __name__ == "__main__":
    harness.main()
