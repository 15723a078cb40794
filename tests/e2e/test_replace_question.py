"""A save never replaces a file without asking. Every command that saves
(the File menu's ray, bitmap and position files, the Export menu's glTF
scene and PNG picture, the Keys menu's animation) asks "Replace <the file>?" with the toolkit's
question, Cancel and Replace, when the name chosen is an existing file,
whether it was typed or clicked in the chooser's list (the bear's texture,
bear.bmp, in Save Bitmap File). Escape and Cancel write nothing and do
nothing else: no alert, no line, no file left behind. Replace writes the
file. A new name is written without a question. One program runs the
whole table."""

import os

import harness
from harness import FlowTest, wait_for

RAY_WARNING = "Ray file format output is buggy (kwar)\n"
# (menu, item, chooser title, extension, the listed file clicked)
SAVES = [
    ("File", "Save Raytracer File", "Save RAY File", ".ray", "old.ray"),
    ("File", "Save Bitmap File", "Save BMP File", ".bmp", "bear.bmp"),
    ("File", "Save Position File", "Save .pos File", ".pos", "old.pos"),
    ("Export", "Export glTF Scene...", "Export glTF Scene", ".glb", "old.glb"),
    ("Export", "Export PNG Picture...", "Export PNG Picture", ".png", "old.png"),
    ("Keys", "Save Animation...", "Save Animation", ".anim", "old.anim"),
]
OLD = b"a file of the user's, which only Replace may change\n"


def all_files(root):
    """{path: content} of every file below root but standard error."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name != "stderr.txt":
                with open(os.path.join(folder, name), "rb") as f:
                    found[os.path.join(folder, name)] = f.read()
    return found


class ReplaceQuestionFlow(FlowTest):

    def test_every_save_asks_before_replacing_a_file_and_only_replace_writes(self):
        with self.session() as s:
            # A key, so that there is an animation to save (Set Key, typed;
            # the timeline it shows is put out of the way).
            s.keys(s.main, "i", x=60, y=200)
            s.place_timeline()
            for _, _, _, extension, _ in SAVES:
                with open(s.path("old" + extension), "wb") as f:
                    f.write(OLD)
            # the questions expected, drawn by the toolkit before the program asks any
            questions = {}
            for _, _, _, extension, clicked in SAVES:
                for name in ("old" + extension, clicked):
                    questions[name] = s.reference_question("Replace %s?" % s.path(name))
            said = ""  # standard error so far
            # One command after the other, without subtests: a question left
            # open by a failure would block every later step.
            for save in SAVES:
                said = self.check_command(s, save, questions, said)
            self.assertEqual(s.stderr(), RAY_WARNING * 2)
            for texture in ("bear.bmp", "fish.bmp"):  # never replaced
                with open(s.path(texture), "rb") as a, open(os.path.join(harness.CONFIG.assets, texture), "rb") as b:
                    self.assertEqual(a.read(), b.read(), texture)

    def cancelled(self, s, item, answer, said, before):
        """After a question answered `answer`: nothing else happens (no
        alert, no line), no file is written, changed or left behind."""
        s.sync()  # whatever the command did next would be done and shown by now
        s.assertNoMessageBox("%s: after answering %s" % (item, answer))
        self.assertEqual(all_files(s.root), before, "%s: after answering %s" % (item, answer))
        self.assertEqual(s.stderr(), said, "%s: after answering %s" % (item, answer))

    def check_command(self, s, save, questions, said):
        menu, item, title, extension, clicked = save
        new, old = s.path("new" + extension), s.path("old" + extension)

        # A listed file clicked, then OK: asked; Cancel. (First, while the
        # chooser opens with nothing in its list selected.)
        before = all_files(s.root)
        s.menu(menu, item)
        s.click_listed_file(title, clicked, [n for n in os.listdir(s.workdir) if n.endswith(extension)])
        s.answer_question(questions[clicked], "Cancel")
        self.cancelled(s, item, "Cancel to %s clicked in the list" % clicked, said, before)

        # A new name: written at once, nothing asked.
        s.save_via_menu(item, title, "new" + extension, menu=menu)
        wait_for("%s to be written" % new, lambda: os.path.exists(new))
        s.assertNoMessageBox("%s: after saving a new name" % item)
        if extension == ".ray":
            said += RAY_WARNING  # on every ray export

        # The existing file's name typed: asked; Escape and Cancel.
        for answer in ("Escape", "Cancel"):
            before = all_files(s.root)
            s.save_via_menu(item, title, "old" + extension, menu=menu)
            s.answer_question(questions["old" + extension], answer)
            self.cancelled(s, item, answer, said, before)

        # Replace: the file is written, as the new name was (the scene has
        # not changed in between).
        s.save_via_menu(item, title, "old" + extension, menu=menu)
        s.answer_question(questions["old" + extension], "Replace")
        with open(new, "rb") as f:
            written = f.read()
        def replaced():
            with open(old, "rb") as f:
                return f.read() == written
        wait_for("%s to be replaced" % old, replaced)
        if extension == ".ray":
            said += RAY_WARNING
        wait_for("standard error to say %r" % said, lambda: s.stderr() == said)
        return said


if __name__ == "__main__":
    harness.main()
