// The file chooser, driven in the process with keyboard events as the
// toolkit receives them from the X server: a name typed key by key shows in
// the Filename field exactly as typed after every key (with the toolkit's
// completion, if any, highlighted after it) and comes back as that file's
// absolute path; Escape gives null. The chooser looks like the toolkit's own.
// A save's chooser asks before replacing a file, and only Replace goes on.
#include "app/FileChooser.h"
#include "support/Dialogs.h"
#include "support/TempDir.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>  // for: symlink()
#include <vector>

namespace {

Fl_Window* shownWindow(const char* title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w->label() && std::strcmp(w->label(), title) == 0) return w;
    return nullptr;
}

Fl_File_Input* filenameField(Fl_Group& group) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* field = dynamic_cast<Fl_File_Input*>(child)) return field;
        if (Fl_Group* inner = child->as_group())
            if (Fl_File_Input* field = filenameField(*inner)) return field;
    }
    return nullptr;
}

// A key pressed in `window`, delivered as the toolkit delivers a key from
// the X server: to the widget with the focus, then as a shortcut.
void press(Fl_Window& window, int key, const char* text, int state = 0) {
    Fl::e_keysym = key;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = static_cast<int>(std::strlen(text));
    Fl::e_state = state;
    Fl::handle(FL_KEYBOARD, &window);
}

void typeKey(Fl_Window& window, char c) {
    const char text[2] = {c, '\0'};
    press(window, static_cast<unsigned char>(c), text);
}

// A person at the chooser: goes to `folder` unless it is empty (its path typed, Return; with
// a "/" typed last, the toolkit would suggest ".." in an empty folder, and
// Return would take it), selects
// the Filename field's text (ctrl+a), types `keys` one by one and ends with
// Return or Escape. Remembers what the field showed after each key.
class ChooserUser {
public:
    ChooserUser(const std::string& folder, const std::string& keys, int closingKey)
        : folder(folder), keys(keys), closingKey(closingKey) {}
    ~ChooserUser() { Fl::remove_timeout(act, this); }  // a test that failed early leaves none behind
    ChooserUser(const ChooserUser&) = delete;
    ChooserUser& operator=(const ChooserUser&) = delete;

    const char* choose(const char* title, const char* pattern) {
        this->title = title;
        Fl::add_timeout(0.01, act, this);
        return chooseFile(title, pattern);
    }

    const char* chooseToSave(const char* title, const char* pattern) {
        this->title = title;
        Fl::add_timeout(0.01, act, this);
        return chooseSaveFile(title, pattern);
    }

    std::vector<std::string> shown;  // the field's text after each key
    std::vector<int> cursor;         // where the typed text ends then: min(position, mark)
    bool closed = false;             // the closing key closed the chooser

private:
    static void act(void* self) { static_cast<ChooserUser*>(self)->act(); }

    void act() {
        // The chooser has finished showing itself when its field has the
        // focus; until then (a timeout can run while it shows itself) a
        // person could not type either.
        Fl_Window* window = shownWindow(title);
        Fl_File_Input* field = window ? filenameField(*window) : nullptr;
        if (!field || Fl::focus() != field) {
            Fl::repeat_timeout(0.01, act, this);
            return;
        }
        if (!folder.empty()) {
            press(*window, 'a', "\x01", FL_CTRL);
            for (char c : folder) typeKey(*window, c);
            press(*window, FL_Enter, "\r");
        }
        press(*window, 'a', "\x01", FL_CTRL);
        for (char c : keys) {
            typeKey(*window, c);
            shown.push_back(field->value());
            cursor.push_back(std::min(field->position(), field->mark()));
        }
        if (closingKey == FL_Enter)
            press(*window, FL_Enter, "\r");
        else
            press(*window, FL_Escape, "\x1b");
        closed = !window->shown();
        if (!closed) window->hide();  // never leave the test waiting
    }

    std::string folder, keys;
    int closingKey;
    const char* title = nullptr;
};

// The labels of a window's widgets, in the order the toolkit lists them.
void collectLabels(Fl_Widget& widget, std::vector<std::string>& labels) {
    if (widget.visible() && widget.label() && *widget.label()) labels.push_back(widget.label());
    if (Fl_Group* group = widget.as_group())
        for (int i = 0; i < group->children(); ++i) collectLabels(*group->child(i), labels);
}

// A person answering the toolkit's question (a modal window without a
// title) the way `how` says; remembers the labels it showed.
class QuestionAnswerer {
public:
    enum How { ClickReplace, ClickCancel, PressReturn, PressEscape, CloseWindow };
    explicit QuestionAnswerer(How how) : how(how) { Fl::add_timeout(0.01, act, this); }
    ~QuestionAnswerer() { Fl::remove_timeout(act, this); }
    QuestionAnswerer(const QuestionAnswerer&) = delete;
    QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

    std::vector<std::string> labels;  // empty: no question was asked

private:
    static void act(void* self) { static_cast<QuestionAnswerer*>(self)->act(); }

    void act() {
        Fl_Window* dialog = Fl::modal();
        if (!dialog || (dialog->label() && *dialog->label())) {
            Fl::repeat_timeout(0.01, act, this);
            return;
        }
        collectLabels(*dialog, labels);
        switch (how) {
        case ClickReplace: button(*dialog, "Replace")->do_callback(); break;
        case ClickCancel: button(*dialog, "Cancel")->do_callback(); break;
        case PressReturn: press(*dialog, FL_Enter, "\r"); break;
        case PressEscape: press(*dialog, FL_Escape, "\x1b"); break;
        case CloseWindow: dialog->do_callback(); break;  // the window system's close button
        }
        if (dialog->shown()) dialog->hide();  // never leave the test waiting
    }

    static Fl_Widget* button(Fl_Group& group, const char* label) {
        for (int i = 0; i < group.children(); ++i) {
            Fl_Widget* child = group.child(i);
            if (child->visible() && child->label() && std::strcmp(child->label(), label) == 0) return child;
            if (Fl_Group* inner = child->as_group())
                if (Fl_Widget* found = button(*inner, label)) return found;
        }
        return &group;  // none: the window's own callback, which the check on the labels reports
    }

    How how;
};

// Every shown widget of a window, one line each: where it is, its label,
// and for a choice the item it shows. A list's scrollbars are left out:
// they come and go with the names listed.
void describe(Fl_Widget& widget, std::string& text) {
    if (!widget.visible()) return;
    text += std::to_string(widget.x()) + " " + std::to_string(widget.y()) + " " +
            std::to_string(widget.w()) + " " + std::to_string(widget.h()) + " " +
            (widget.label() ? widget.label() : "-");
    if (auto* choice = dynamic_cast<Fl_Choice*>(&widget))
        text += std::string(" showing ") + (choice->text() ? choice->text() : "-");
    text += "\n";
    if (dynamic_cast<Fl_Browser_*>(&widget)) return;
    if (Fl_Group* group = widget.as_group())
        for (int i = 0; i < group->children(); ++i) describe(*group->child(i), text);
}

// Opens a chooser through `open`, takes it to `folder` (its path pasted,
// Return: the preview then shows that folder, whatever the chooser showed
// before), describes its window, closes it with Escape.
std::string describeChooser(const char* title, const std::string& folder,
                            const std::function<void()>& open) {
    struct Watch {
        const char* title;
        std::string folder;
        std::string text;
        static void act(void* self) {
            Watch& watch = *static_cast<Watch*>(self);
            Fl_Window* window = shownWindow(watch.title);
            Fl_File_Input* field = window ? filenameField(*window) : nullptr;
            if (!field || Fl::focus() != field) {
                Fl::repeat_timeout(0.01, act, self);
                return;
            }
            // pasted: the toolkit's own chooser garbles a typed path
            press(*window, 'a', "\x01", FL_CTRL);
            Fl::e_text = const_cast<char*>(watch.folder.c_str());
            Fl::e_length = static_cast<int>(watch.folder.size());
            field->handle(FL_PASTE);
            press(*window, FL_Enter, "\r");
            describe(*window, watch.text);
            press(*window, FL_Escape, "\x1b");
            if (window->shown()) window->hide();
        }
    } watch{title, folder, ""};
    Fl::add_timeout(0.01, Watch::act, &watch);
    open();
    return watch.text;
}

// A folder holding "poses/old.pos", "wave2.pos" and an empty "elsewhere".
struct ChooserFolder {
    ChooserFolder() {
        mkdir(dir.file("poses").c_str(), 0755);
        mkdir(dir.file("elsewhere").c_str(), 0755);
        writeFileText(dir.file("poses/old.pos"), "old\n");
        writeFileText(dir.file("wave2.pos"), "wave2\n");
    }
    TempDir dir;
};

}  // namespace

TEST(FileChooser, TypedNamesShowAsTypedAfterEveryKeyAndComeBackAsThatFile) {
    ChooserFolder folder;
    TempDir empty;
    const struct {
        const char* what;
        std::string inFolder;  // where the chooser is when typing starts
        std::string typed;
        std::string expected;  // the path chooseFile returns
    } cases[] = {
        {"plain name", folder.dir.path(), "wave.pos", folder.dir.file("wave.pos")},
        {"name in a subfolder", folder.dir.path(), "poses/wave.pos", folder.dir.file("poses/wave.pos")},
        {"absolute path", folder.dir.path(), folder.dir.file("elsewhere/wave.pos"),
         folder.dir.file("elsewhere/wave.pos")},
        {"name in an empty folder", empty.path(), "wave.pos", empty.file("wave.pos")},
        {"name without extension", folder.dir.path(), "plainname", folder.dir.file("plainname")},
    };
    for (const auto& c : cases) {
        ChooserUser user(c.inFolder, c.typed, FL_Enter);
        const char* chosen = user.choose("Save .pos File", "*.pos");
        ASSERT_TRUE(user.closed) << c.what;
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_EQ(std::string(chosen), c.expected) << c.what;
        ASSERT_EQ(user.shown.size(), c.typed.size()) << c.what;
        for (size_t i = 0; i < c.typed.size(); ++i) {
            const std::string typed = c.typed.substr(0, i + 1);
            EXPECT_EQ(user.shown[i].compare(0, typed.size(), typed), 0)
                << c.what << ": after " << typed << " the field shows " << user.shown[i];
            EXPECT_EQ(user.cursor[i], static_cast<int>(typed.size())) << c.what << ": after " << typed;
        }
    }
}

TEST(FileChooser, NothingToCompleteLeavesExactlyTheTypedText) {
    TempDir empty;
    ChooserUser user(empty.path(), "poses/wave.pos", FL_Enter);
    const char* chosen = user.choose("Open .pos File", "*.pos");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), empty.file("poses/wave.pos"));
    const std::string typed = "poses/wave.pos";
    for (size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(user.shown[i], typed.substr(0, i + 1));
}

TEST(FileChooser, TheToolkitsCompletionFollowsTheTypedTextAndReturnTakesIt) {
    ChooserFolder folder;
    ChooserUser user(folder.dir.path(), "wav", FL_Enter);
    const char* chosen = user.choose("Open .pos File", "*.pos");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(user.shown.back(), "wave2.pos");  // "e2.pos" highlighted after "wav"
    EXPECT_EQ(user.cursor.back(), 3);
    EXPECT_EQ(std::string(chosen), folder.dir.file("wave2.pos"));
}

TEST(FileChooser, EscapeGivesNullWhateverWasTyped) {
    ChooserFolder folder;
    for (const std::string& typed : {std::string("wave.pos"), std::string("poses/wave.pos"),
                                     folder.dir.file("elsewhere/wave.pos")}) {
        ChooserUser user(folder.dir.path(), typed, FL_Escape);
        EXPECT_EQ(user.choose("Save RAY File", "*.ray"), nullptr) << typed;
        EXPECT_TRUE(user.closed) << typed;
    }
    EXPECT_EQ(listFolder(folder.dir.path()),
              (std::vector<std::string>{"elsewhere", "poses", "wave2.pos"}));
}

TEST(FileChooser, AfterEscapeTheChooserOpensAgainInTheSameFolder) {
    ChooserFolder folder;
    ChooserUser cancelling(folder.dir.path(), "wave.ray", FL_Escape);
    ASSERT_EQ(cancelling.choose("Save RAY File", "*.ray"), nullptr);
    ChooserUser saving("", "scene.ray", FL_Enter);  // types at once, wherever the chooser opens
    const char* chosen = saving.choose("Save RAY File", "*.ray");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), folder.dir.file("scene.ray"));
}

TEST(FileChooser, LooksLikeTheToolkitsOwnChooserWithTheSameTitleAndFilter) {
    const struct { const char* title; const char* pattern; } choosers[] = {
        {"Save RAY File", "*.ray"}, {"Save BMP File", "*.bmp"},
        {"Open .pos File", "*.pos"}, {"Save .pos File", "*.pos"}};
    ChooserFolder folder;
    for (const auto& c : choosers) {
        const std::string toolkits = describeChooser(c.title, folder.dir.path(), [&] {
            EXPECT_EQ(fl_file_chooser(c.title, c.pattern, nullptr, 0), nullptr);
        });
        const std::string ours = describeChooser(c.title, folder.dir.path(), [&] {
            EXPECT_EQ(chooseFile(c.title, c.pattern), nullptr);
        });
        EXPECT_EQ(ours, toolkits) << c.title;
        EXPECT_EQ(ours.rfind(std::string(" showing ") + c.pattern), ours.find(" showing ")) << ours;
        EXPECT_NE(ours.find(" OK\n"), std::string::npos) << ours;
    }
}

TEST(SaveQuestion, IsAskedOnlyWhenTheSaveWouldReplaceAFile) {
    TempDir dir;
    writeFileText(dir.file("old.bmp"), "old\n");
    mkdir(dir.file("folder.bmp").c_str(), 0755);
    ASSERT_EQ(symlink("old.bmp", dir.file("link.bmp").c_str()), 0);
    ASSERT_EQ(symlink("gone.bmp", dir.file("dangling.bmp").c_str()), 0);
    const struct {
        const char* what;
        std::string path;
        bool asks;
    } cases[] = {
        {"a new name", dir.file("new.bmp"), false},
        {"an existing file", dir.file("old.bmp"), true},
        {"a link to an existing file", dir.file("link.bmp"), true},
        {"a link to no file", dir.file("dangling.bmp"), false},
        {"a folder", dir.file("folder.bmp"), false},
        {"a device", "/dev/null", false},
        {"a name in a missing folder", dir.file("missing/new.bmp"), false},
        {"a name under a file", dir.file("old.bmp/new.bmp"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(replacesAFile(c.path.c_str()), c.asks) << c.what;
}

TEST(SaveQuestion, NamesTheFileAsTheChooserGaveIt) {
    EXPECT_EQ(replaceQuestion("/home/me/workspace/bear.bmp"), "Replace /home/me/workspace/bear.bmp?");
    EXPECT_EQ(replaceQuestion("/home/me/scene 2.ray"), "Replace /home/me/scene 2.ray?");
    // the toolkit draws "@@" as one "@"; a single one would start a symbol
    EXPECT_EQ(replaceQuestion("/tmp/me@home.pos"), "Replace /tmp/me@@home.pos?");
}

TEST(SaveQuestion, AnExistingFileIsReplacedOnlyWhenTheUserSaysReplace) {
    ChooserFolder folder;
    const std::string existing = folder.dir.file("wave2.pos");
    stopDismissingDialogs();  // this test answers the questions itself
    const struct {
        const char* what;
        QuestionAnswerer::How how;
        bool replaces;
    } cases[] = {
        {"Replace clicked", QuestionAnswerer::ClickReplace, true},
        {"Cancel clicked", QuestionAnswerer::ClickCancel, false},
        {"Return: the Replace button's key", QuestionAnswerer::PressReturn, true},
        {"Escape", QuestionAnswerer::PressEscape, false},
        {"the question's window closed", QuestionAnswerer::CloseWindow, false},
    };
    for (const auto& c : cases) {
        ChooserUser user(folder.dir.path(), "wave2.pos", FL_Enter);
        QuestionAnswerer answerer(c.how);
        const char* chosen = user.chooseToSave("Save .pos File", "*.pos");
        EXPECT_EQ(answerer.labels, (std::vector<std::string>{"Replace " + existing + "?", "?", "Replace", "Cancel"}))
            << c.what;
        if (c.replaces) {
            ASSERT_NE(chosen, nullptr) << c.what;
            EXPECT_EQ(std::string(chosen), existing) << c.what;
        } else {
            EXPECT_EQ(chosen, nullptr) << c.what;
        }
    }
    // A new name is returned without a question.
    ChooserUser user(folder.dir.path(), "wave3.pos", FL_Enter);
    QuestionAnswerer answerer(QuestionAnswerer::ClickReplace);
    const char* chosen = user.chooseToSave("Save .pos File", "*.pos");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), folder.dir.file("wave3.pos"));
    EXPECT_TRUE(answerer.labels.empty());
    EXPECT_EQ(readFileText(existing), "wave2\n");  // a chooser and a question never write
}

TEST(SaveQuestion, TheTestHarnessAnswersCancelEvenAfterAReplace) {
    // Unit tests run with the dialogs answered for them (Dialogs.h): a
    // question they meet must never replace a file, whatever the toolkit
    // remembers from the question before.
    ChooserFolder folder;
    const std::string existing = folder.dir.file("wave2.pos");
    stopDismissingDialogs();
    {
        ChooserUser user(folder.dir.path(), "wave2.pos", FL_Enter);
        QuestionAnswerer answerer(QuestionAnswerer::ClickReplace);
        ASSERT_NE(user.chooseToSave("Save .pos File", "*.pos"), nullptr);
    }
    autoDismissDialogs();
    const size_t before = dismissedDialogMessages().size();
    ChooserUser user(folder.dir.path(), "wave2.pos", FL_Enter);
    EXPECT_EQ(user.chooseToSave("Save .pos File", "*.pos"), nullptr);
    ASSERT_EQ(dismissedDialogMessages().size(), before + 1);
    EXPECT_NE(dismissedDialogMessages().back().find("Replace " + existing + "?"), std::string::npos);
}
