// The pose library in the viewer, with XDG_DATA_HOME pointed at a scratch
// folder: Pose > Save Pose to Library... with a name typed key by key into
// its dialog (a name that cannot be one is refused in the dialog, which
// stays open), the question before a pose of that name is replaced, the
// "Pose Library" window's list and its Apply, Apply Part and Delete (apply
// one step each, the camera kept; delete asks first), damaged entries told
// once and skipped, and failed saves told, losing nothing.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/PoseLibrary.h"
#include "app/PoseLibraryWindow.h"
#include "app/PositionFile.h"
#include "model/Controls.h"
#include "support/AppFixture.h"
#include "support/Dialogs.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }
ArmatonWindows& windows() { return *app().getWindows(); }
PoseLibraryWindow& libraryWindow() { return *windows().poseLibraryWindow; }

// XDG_DATA_HOME set to `folder` for the life of the object, as it was afterwards.
class DataHome {
public:
    explicit DataHome(const std::string& folder) {
        const char* old = std::getenv("XDG_DATA_HOME");
        wasSet = old != nullptr;
        if (old) before = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome() { wasSet ? setenv("XDG_DATA_HOME", before.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    bool wasSet;
    std::string before;
};

// Each test has a data folder of its own; the library is in it, under
// armaton/poses.
class PoseLibraryViewer : public ::testing::Test {
protected:
    PoseLibraryViewer() : home(dir.path()), library(dir.path() + "/armaton/poses") {}

    std::string poseFile(const std::string& name) const { return library.fileOf(name); }

    // Writes a pose into the library as the model code saves one.
    void saved(const std::string& name, const Pose& pose) { ASSERT_TRUE(library.save(name, pose).done()); }

    TempDir dir;
    DataHome home;
    PoseLibrary library;
};

void choose(const char* path) {
    const Fl_Menu_Item* item = windows().menuBar->find_item(path);
    ASSERT_NE(item, nullptr) << path;
    const_cast<Fl_Menu_Item*>(item)->do_callback(windows().menuBar);
}

// Types into the dialog "Save Pose to Library" once it is up, key by key as
// X delivers them: each character of `keys` ('\r' is Return, '\x1b' Escape,
// '\b' BackSpace). After each Return it notes whether the dialog is still
// shown and what its labels say.
class NameTypist {
public:
    explicit NameTypist(std::string keys) : keys(std::move(keys)) { Fl::add_timeout(0.01, act, this); }
    ~NameTypist() { Fl::remove_timeout(act, this); }
    NameTypist(const NameTypist&) = delete;
    NameTypist& operator=(const NameTypist&) = delete;

    struct AfterReturn {
        bool stillShown;
        std::string labels;
    };
    std::vector<AfterReturn> afterReturns;
    bool typed = false;

private:
    static void act(void* self) { static_cast<NameTypist*>(self)->act(); }

    void act() {
        Fl_Window* dialog = Fl::modal();
        if (!dialog || !dialog->label() || std::strcmp(dialog->label(), "Save Pose to Library") != 0) {
            Fl::repeat_timeout(0.01, act, this);
            return;
        }
        for (char c : keys) {
            static char text[2];
            text[0] = c;
            text[1] = '\0';
            Fl::e_keysym = c == '\r' ? FL_Enter : c == '\x1b' ? FL_Escape : c == '\b' ? FL_BackSpace : c;
            Fl::e_state = 0;
            Fl::e_text = text;
            Fl::e_length = 1;
            Fl::handle(FL_KEYBOARD, dialog);
            if (c == '\r') afterReturns.push_back({dialog->shown() != 0, labelsOf(*dialog)});
            if (!dialog->shown()) break;
        }
        typed = true;
        if (dialog->shown()) dialog->hide();  // never leave the test waiting
    }

    static std::string labelsOf(Fl_Group& group) {
        std::string text;
        for (int i = 0; i < group.children(); ++i) {
            Fl_Widget* child = group.child(i);
            if (child->label() && *child->label()) text += std::string(child->label()) + "\n";
        }
        return text;
    }

    std::string keys;
};

// The pose's values as a position file holds them exactly (eighths), a
// camera off its start.
Pose savedPose(double offset) {
    Pose pose = Pose::initial();
    for (int c = 0; c < ControlCount; ++c) pose.controls[c] = 0.125 * ((c * 7 + static_cast<int>(offset * 8)) % 40);
    pose.camera.elevation = 0.5f;
    pose.camera.azimuth = 2.25f;
    pose.camera.dolly = -18.5f;
    pose.camera.lookAt[1] = -0.5f;
    return pose;
}

// The pose shown before a saved one is applied: other values, another camera.
Pose currentPose() {
    Pose pose = Pose::initial();
    for (int c = 0; c < ControlCount; ++c) pose.controls[c] = -0.25 * (c % 9) - 0.5;
    pose.camera.azimuth = 1.0f;
    pose.camera.dolly = -25.0f;
    return pose;
}

std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (int line = 1; line <= libraryWindow().list->size(); ++line) names.push_back(libraryWindow().list->text(line));
    return names;
}

void select(const std::string& name) {
    Fl_Hold_Browser* list = libraryWindow().list;
    for (int line = 1; line <= list->size(); ++line)
        if (name == list->text(line)) {
            list->value(line);
            list->do_callback();
            return;
        }
    ADD_FAILURE() << name << " is not listed";
}

void click(Fl_Button* button) {
    ASSERT_TRUE(button->active()) << button->label();
    button->do_callback();
}

size_t messagesSoFar() { return dismissedDialogMessages().size(); }

std::vector<std::string> messagesSince(size_t start) {
    const std::vector<std::string>& all = dismissedDialogMessages();
    return std::vector<std::string>(all.begin() + static_cast<long>(start), all.end());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// ------------------------------------------------------------- saving

TEST_F(PoseLibraryViewer, ANameTypedIntoTheDialogSavesThePoseShownAsAPositionFile) {
    initApplication();
    app().applyPose(currentPose());
    const size_t start = messagesSoFar();
    NameTypist typist("wave (left)\r");
    choose("Pose/Save Pose to Library...");
    EXPECT_TRUE(typist.typed);
    ASSERT_EQ(typist.afterReturns.size(), 1u);
    EXPECT_FALSE(typist.afterReturns[0].stillShown);
    EXPECT_EQ(readFileText(poseFile("wave (left)")), formatPosition(app().currentPose()));
    EXPECT_TRUE(messagesSince(start).empty()) << "a new name is saved without a question";
    EXPECT_FALSE(app().getHistory().canUndo()) << "saving is no change to the pose";
    // The folders are made private to the user.
    struct stat info;
    ASSERT_EQ(stat((dir.path() + "/armaton").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PoseLibraryViewer, TheDialogSaysWhyANameCannotBeOneAndStaysOpenWithTheNameAsTyped) {
    initApplication();
    // Return on the empty field, "left/right", "left " (six BackSpaces and a
    // space): each refused, with its reason, the field as typed; mended to
    // "left arm", saved.
    NameTypist typist(std::string("\r") + "left/right\r" + std::string(6, '\b') + " \r" + "\b arm\r");
    EXPECT_TRUE(libraryWindow().saveCurrentPose());
    ASSERT_EQ(typist.afterReturns.size(), 4u);
    EXPECT_TRUE(typist.afterReturns[0].stillShown);
    EXPECT_TRUE(contains(typist.afterReturns[0].labels, "Not a name for a pose: the name is empty"));
    EXPECT_TRUE(typist.afterReturns[1].stillShown);
    EXPECT_TRUE(contains(typist.afterReturns[1].labels, "Not a name for a pose: a name cannot hold \"/\""));
    EXPECT_TRUE(typist.afterReturns[2].stillShown);
    EXPECT_TRUE(contains(typist.afterReturns[2].labels, "Not a name for a pose: a name cannot start or end with a space"));
    EXPECT_FALSE(typist.afterReturns[3].stillShown);
    EXPECT_EQ(listFolder(dir.path() + "/armaton/poses"), (std::vector<std::string>{"left arm.pos"}));
}

TEST_F(PoseLibraryViewer, EscapeInTheDialogSavesNothing) {
    initApplication();
    NameTypist typist("wave\x1b");
    EXPECT_FALSE(libraryWindow().saveCurrentPose());
    EXPECT_TRUE(typist.typed);
    EXPECT_FALSE(fileExists(dir.path() + "/armaton"));
}

TEST_F(PoseLibraryViewer, ATakenNameIsReplacedOnlyWhenTheUserSaysReplace) {
    initApplication();
    saved("wave", savedPose(1));
    const std::string before = readFileText(poseFile("wave"));
    app().applyPose(currentPose());

    // The test's dialogs are closed as the close button closes them: Cancel.
    size_t start = messagesSoFar();
    {
        NameTypist typist("wave\r");
        EXPECT_FALSE(libraryWindow().saveCurrentPose());
    }
    std::vector<std::string> asked = messagesSince(start);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(contains(asked[0], "Replace the pose \"wave\" in the pose library?"));
    EXPECT_TRUE(contains(asked[0], "Cancel") && contains(asked[0], "Replace"));
    EXPECT_EQ(readFileText(poseFile("wave")), before);

    answerDialogsWith("Replace");
    start = messagesSoFar();
    {
        NameTypist typist("wave\r");
        EXPECT_TRUE(libraryWindow().saveCurrentPose());
    }
    EXPECT_EQ(messagesSince(start).size(), 1u) << "asked once, nothing else said";
    EXPECT_EQ(readFileText(poseFile("wave")), formatPosition(app().currentPose()));
}

// A save that fails says so, with the file and the reason, and leaves the
// pose that was saved under the name as it was.
TEST_F(PoseLibraryViewer, AFailedSaveIsToldAndLosesNothing) {
    initApplication();
    app().applyPose(currentPose());
    answerDialogsWith("Replace");

    // The data folder is a file: the library's folder cannot be made.
    {
        ASSERT_TRUE(writeFileText(dir.file("a file"), "in the way"));
        DataHome blocked(dir.file("a file"));
        const size_t start = messagesSoFar();
        NameTypist typist("wave\r");
        EXPECT_FALSE(libraryWindow().saveCurrentPose());
        const std::vector<std::string> told = messagesSince(start);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(contains(told[0], "Couldn't save the pose \"wave\" to the pose library as " + dir.file("a file") +
                                          "/armaton/poses/wave.pos: Not a directory. Nothing was written"))
            << told[0];
        EXPECT_EQ(readFileText(dir.file("a file")), "in the way");
    }

    // The pose's file leads to /dev/full.
    ASSERT_EQ(mkdir((dir.path() + "/armaton").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(library.folder().c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/full", poseFile("full").c_str()), 0);
    {
        const size_t start = messagesSoFar();
        NameTypist typist("full\r");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(libraryWindow().saveCurrentPose());
        const std::string line = testing::internal::GetCapturedStderr();
        const std::vector<std::string> told = messagesSince(start);
        ASSERT_EQ(told.size(), 2u) << "the question, then the alert";
        EXPECT_TRUE(contains(told[1], "No space left on device")) << told[1];
        EXPECT_EQ(line, "Error: couldn't write saved pose " + poseFile("full") + ": No space left on device\n");
    }

    // A full disk and a read-only one, with a pose saved under the name before.
    SmallDisk disk(library.folder(), 16);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk is not permitted here";
    saved("wave", savedPose(2));
    const std::string before = readFileText(poseFile("wave"));
    fillDisk(library.folder() + "/filler.txt");
    for (bool readOnly : {false, true}) {
        if (readOnly) {
            ASSERT_TRUE(disk.remountReadOnly());
        }
        const size_t start = messagesSoFar();
        NameTypist typist("wave\r");
        EXPECT_FALSE(libraryWindow().saveCurrentPose());
        const std::vector<std::string> told = messagesSince(start);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_TRUE(contains(told[1], readOnly ? "Read-only file system" : "No space left on device")) << told[1];
        EXPECT_TRUE(contains(told[1], "a pose saved before under that name is unchanged")) << told[1];
        EXPECT_EQ(readFileText(poseFile("wave")), before);
    }
    for (const std::string& name : listFolder(library.folder())) EXPECT_NE(name[0], '.') << "no temporary file left";
}

// ------------------------------------------------------------- the window

TEST_F(PoseLibraryViewer, TheWindowListsTheSavedPosesAndGreysWhatNeedsOneSelected) {
    showApplication();
    saved("wave", savedPose(1));
    saved("Bow", savedPose(2));
    saved("@home", savedPose(3));
    libraryWindow().open();
    EXPECT_TRUE(libraryWindow().shown());
    EXPECT_EQ(listed(), (std::vector<std::string>{"@home", "Bow", "wave"})) << "names as they are, byte order";
    EXPECT_EQ(std::string(libraryWindow().folderBox->label()), "Kept in " + library.folder());
    for (Fl_Button* button : {libraryWindow().applyButton, libraryWindow().applyPartButton, libraryWindow().deleteButton})
        EXPECT_FALSE(button->active()) << button->label();
    EXPECT_TRUE(libraryWindow().saveButton->active());
    select("Bow");
    for (Fl_Button* button : {libraryWindow().applyButton, libraryWindow().applyPartButton, libraryWindow().deleteButton})
        EXPECT_TRUE(button->active()) << button->label();
    // The part choice offers the parts, "ANIMATE" in none of them.
    std::vector<std::string> parts;
    for (int i = 0; i < libraryWindow().partChoice->size() - 1; ++i) parts.push_back(libraryWindow().partChoice->text(i));
    EXPECT_EQ(parts, (std::vector<std::string>{"Head", "Arms", "Body", "Legs and Feet", "Fish"}));

    // A pose saved from the window is listed and selected.
    {
        NameTypist typist("arms up\r");
        click(libraryWindow().saveButton);
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"@home", "Bow", "arms up", "wave"}));
    EXPECT_EQ(libraryWindow().selectedName(), "arms up");
    click(libraryWindow().closeButton);
    EXPECT_FALSE(libraryWindow().shown());
}

// The event loop ends when no window is shown: Exit closes the library's too.
TEST_F(PoseLibraryViewer, ExitClosesTheLibraryWindowWithTheOthers) {
    showApplication();
    libraryWindow().open();
    ASSERT_TRUE(libraryWindow().shown());
    choose("File/Exit");
    EXPECT_FALSE(windows().mainWindow->shown());
    EXPECT_FALSE(windows().modelWindow->shown());
    EXPECT_FALSE(libraryWindow().shown());
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST_F(PoseLibraryViewer, ApplyIsOneStepThatKeepsTheCameraAndUndoGivesThePoseBack) {
    initApplication();
    const Pose pose = savedPose(1);
    saved("wave", pose);
    const Pose before = currentPose();
    app().applyPose(before);
    libraryWindow().open();
    select("wave");
    click(libraryWindow().applyButton);

    Pose expected = pose;
    expected.camera = before.camera;
    EXPECT_TRUE(app().currentPose() == expected);
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
    choose("Pose/Undo");
    EXPECT_TRUE(app().currentPose() == before);
    // Applied again onto itself: nothing changes, no step.
    choose("Pose/Redo");
    click(libraryWindow().applyButton);
    EXPECT_EQ(app().getHistory().undoCount(), 1u);
}

TEST_F(PoseLibraryViewer, ApplyPartChangesThatPartAloneAsOneStep) {
    initApplication();
    const Pose pose = savedPose(1);
    saved("wave", pose);
    const Pose before = currentPose();
    libraryWindow().open();
    select("wave");
    struct Row {
        int choice;  // the part choice's line
        PosePart part;
        std::vector<int> changed;  // the first and last control of each range the part takes
    };
    const Row rows[] = {
        {0, PosePart::Head, {NeckFrontAngle, BearRightEyeAxis2}},
        {1, PosePart::Arms, {LeftUpperArmLateral, RightLowerArmFront}},
        {2, PosePart::Body, {BodyFrontAngle, BodyTwistAngle}},
        {3, PosePart::Legs, {LeftUpperLegLateral, RightFootLateral}},
        {4, PosePart::Fish, {FishXPosition, FishRotateZ, FishSegmentSize, FishRightEyeAxis2}},
    };
    for (const Row& row : rows) {
        app().applyPose(before);
        app().clearHistory();
        libraryWindow().partChoice->value(row.choice);
        EXPECT_EQ(libraryWindow().chosenPart(), row.part);
        click(libraryWindow().applyPartButton);

        Pose expected = before;
        for (size_t r = 0; r < row.changed.size(); r += 2)
            for (int c = row.changed[r]; c <= row.changed[r + 1]; ++c) expected.controls[c] = pose.controls[c];
        EXPECT_TRUE(app().currentPose() == expected) << posePartName(row.part);
        EXPECT_EQ(app().currentPose().controls[AnimateFrame], before.controls[AnimateFrame]) << posePartName(row.part);
        EXPECT_EQ(app().getHistory().undoCount(), 1u) << posePartName(row.part);
        choose("Pose/Undo");
        EXPECT_TRUE(app().currentPose() == before) << posePartName(row.part);
    }
}

TEST_F(PoseLibraryViewer, DeleteAsksFirstAndDeletesOnlyOnDelete) {
    initApplication();
    saved("wave", savedPose(1));
    saved("bow", savedPose(2));
    libraryWindow().open();
    select("wave");

    size_t start = messagesSoFar();
    click(libraryWindow().deleteButton);  // answered as the close button answers: Cancel
    std::vector<std::string> asked = messagesSince(start);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(contains(asked[0], "Delete the pose \"wave\" from the pose library?"));
    EXPECT_TRUE(contains(asked[0], "Cancel") && contains(asked[0], "Delete"));
    EXPECT_TRUE(fileExists(poseFile("wave")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"bow", "wave"}));
    EXPECT_EQ(libraryWindow().selectedName(), "wave");

    answerDialogsWith("Delete");
    start = messagesSoFar();
    click(libraryWindow().deleteButton);
    EXPECT_EQ(messagesSince(start).size(), 1u);
    EXPECT_FALSE(fileExists(poseFile("wave")));
    EXPECT_TRUE(fileExists(poseFile("bow")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"bow"}));
    EXPECT_EQ(libraryWindow().selectedName(), "");
    EXPECT_FALSE(libraryWindow().deleteButton->active());
}

// ------------------------------------------------------------- damage

TEST_F(PoseLibraryViewer, ADamagedEntryIsToldOnceWithItsFileAndReasonAndSkipped) {
    initApplication();
    saved("a", savedPose(1));
    saved("c", savedPose(2));
    const std::string whole = formatPosition(savedPose(3));
    std::string cut = whole.substr(0, whole.find("\n30 "));  // the camera and controls 0 to 29
    ASSERT_TRUE(writeFileText(poseFile("b"), cut + "\n"));

    size_t start = messagesSoFar();
    testing::internal::CaptureStderr();
    libraryWindow().open();
    std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "c"}));
    const std::string problem = poseFile("b") + ": has no value for control 30 (it holds 30 values of the 51)";
    EXPECT_EQ(lines, "Warning: skipped the saved pose " + problem + "\n");
    std::vector<std::string> told = messagesSince(start);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(contains(told[0], "A saved pose cannot be read and is not listed:\n" + problem +
                                      "\nThe file is left as it is; the other poses are listed."))
        << told[0];
    EXPECT_EQ(readFileText(poseFile("b")), cut + "\n");

    // Listed again (a save, the window opened again): not told again.
    start = messagesSoFar();
    testing::internal::CaptureStderr();
    {
        NameTypist typist("d\r");
        EXPECT_TRUE(libraryWindow().saveCurrentPose());
    }
    libraryWindow().open();
    lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(messagesSince(start).empty());
    EXPECT_EQ(lines, "");

    // Damaged in another way, and a second entry: told, both in one alert.
    ASSERT_TRUE(writeFileText(poseFile("b"), "not a pose\n"));
    ASSERT_EQ(mkdir(poseFile("e").c_str(), 0700), 0);
    start = messagesSoFar();
    testing::internal::CaptureStderr();
    libraryWindow().open();
    lines = testing::internal::GetCapturedStderr();
    told = messagesSince(start);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(contains(told[0], "2 saved poses cannot be read and are not listed:\n" + poseFile("b") +
                                      ": holds no position (not one number)\n" + poseFile("e") + ": is not a file\n"))
        << told[0];
    EXPECT_EQ(lines, "Warning: skipped the saved pose " + poseFile("b") + ": holds no position (not one number)\n" +
                         "Warning: skipped the saved pose " + poseFile("e") + ": is not a file\n");
}

TEST_F(PoseLibraryViewer, APoseDamagedSinceItWasListedIsToldOnceAndChangesNothing) {
    initApplication();
    saved("wave", savedPose(1));
    saved("bow", savedPose(2));
    app().applyPose(currentPose());
    libraryWindow().open();
    select("wave");
    ASSERT_TRUE(writeFileText(poseFile("wave"), "0.2 3.1 -20\n"));

    const size_t start = messagesSoFar();
    click(libraryWindow().applyButton);
    const std::vector<std::string> told = messagesSince(start);
    ASSERT_EQ(told.size(), 1u) << "told by Apply, not again by the list read afresh";
    EXPECT_TRUE(contains(told[0], "Couldn't apply the pose \"wave\": " + poseFile("wave") +
                                      ": its camera line stops after 3 of its 7 numbers. Nothing was changed."))
        << told[0];
    EXPECT_TRUE(app().currentPose() == currentPose());
    EXPECT_FALSE(app().getHistory().canUndo());
    EXPECT_EQ(listed(), (std::vector<std::string>{"bow"}));
}
