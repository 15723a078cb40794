"""A save never replaces a file without asking. Every command that saves
(the File menu's ray, bitmap and position files, the Export menu's glTF
scene and PNG picture, the Render window's Save PNG..., the Keys menu's
animation) asks "Replace <the file>?" with the toolkit's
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
# (menu, item, chooser title, the new file's name, the existing one's, the
# listed file clicked); the menu "Render window" is the Render window's
# buttons. Two saves of one kind never follow each other: the chooser's list
# opens without a selection only when its last file was of another kind.
SAVES = [
    ("File", "Save Raytracer File", "Save RAY File", "new.ray", "old.ray", "old.ray"),
    ("Render window", "Save PNG...", "Save PNG File", "new-render.png", "old-render.png", "old-render.png"),
    ("File", "Save Bitmap File", "Save BMP File", "new.bmp", "old.bmp", "bear.bmp"),
    ("File", "Save Position File", "Save .pos File", "new.pos", "old.pos", "old.pos"),
    ("Export", "Export glTF Scene...", "Export glTF Scene", "new.glb", "old.glb", "old.glb"),
    ("Export", "Export PNG Picture...", "Export PNG Picture", "new.png", "old.png", "old.png"),
    ("Keys", "Save Animation...", "Save Animation", "new.anim", "old.anim", "old.anim"),
]
OLD = b"a file of the user's, which only Replace may change\n"


def command(s, menu, item):
    """Chooses the item, as a person does: from its menu, or the Render
    window's button."""
    if menu == "Render window":
        s.click_render_button(item)
    else:
        s.menu(menu, item)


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
            for _, _, _, _, old, _ in SAVES:
                with open(s.path(old), "wb") as f:
                    f.write(OLD)
            # the questions expected, drawn by the toolkit before the program asks any
            questions = {}
            for _, _, _, _, old, clicked in SAVES:
                for name in (old, clicked):
                    questions[name] = s.reference_question("Replace %s?" % s.path(name))
            # The Render window's picture stays the same from save to save:
            # its render is stopped after the first pass.
            render = s.open_render_window()
            wait_for("the first rendered picture", lambda: any(s.rendered_picture(harness.MODEL_SIZE).rgb))
            s.click_render_button("Stop")
            wait_for("Stop to be greyed out", lambda: s.render_button_greyed("Stop"))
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
        menu, item, title, new_name, old_name, clicked = save
        new, old = s.path(new_name), s.path(old_name)
        extension = os.path.splitext(old_name)[1]

        # A listed file clicked, then OK: asked; Cancel. (First, while the
        # chooser opens with nothing in its list selected.)
        before = all_files(s.root)
        command(s, menu, item)
        s.click_listed_file(title, clicked, [n for n in os.listdir(s.workdir) if n.endswith(extension)])
        s.answer_question(questions[clicked], "Cancel")
        self.cancelled(s, item, "Cancel to %s clicked in the list" % clicked, said, before)

        # A new name: written at once, nothing asked.
        command(s, menu, item)
        s.choose_file(title, new_name)
        wait_for("%s to be written" % new, lambda: os.path.exists(new))
        s.assertNoMessageBox("%s: after saving a new name" % item)
        if extension == ".ray":
            said += RAY_WARNING  # on every ray export

        # The existing file's name typed: asked; Escape and Cancel.
        for answer in ("Escape", "Cancel"):
            before = all_files(s.root)
            command(s, menu, item)
            s.choose_file(title, old_name)
            s.answer_question(questions[old_name], answer)
            self.cancelled(s, item, answer, said, before)

        # Replace: the file is written, as the new name was (the scene, and
        # the stopped render's picture, have not changed in between).
        command(s, menu, item)
        s.choose_file(title, old_name)
        s.answer_question(questions[old_name], "Replace")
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
