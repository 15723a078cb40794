// Animation files: the exact text written, a byte-for-byte round trip, the
// first error of a bad file named by line and column (a table of cases),
// nothing half-read, and saves that fail losing nothing.
#include "KeyframeTestSupport.h"

#include "app/AnimationFile.h"
#include "app/PositionFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Text goes through formatAnimation, readAnimation and back, and results are mostly compared as
// formatted text, so one string comparison covers frames, interpolations, camera and controls at
// once. The name passed to the reader here, walk.anim, is the prefix of the error messages the
// tests expect. The bad files are built from one valid two-key text by swapping or cutting lines,
// which keeps the line numbers predictable. The last tests save to real paths, including ones that
// cannot be written, and check the status, the errno value and what is left on disk.
AnimationRead readText(const std::string& text) {
    std::istringstream in(text);
    return readAnimation(in, "walk.anim");
}

// Two keys of the initial pose, at frames 0 (smooth) and 40 (linear): key
// lines 4 and 58, their camera lines 5 and 59, control c of the first key on
// line 6 + c; 110 lines.
KeyedAnimation twoKeys() {
    KeyedAnimation animation;
    animation.setKey(0, Pose::initial(), Interpolation::Smooth);
    animation.setKey(40, Pose::initial(), Interpolation::Linear);
    return animation;
}

// Splits at "\n" and drops it; a final newline does not add an empty last line, so the two-key
// text gives 110 lines and not 111. A "\r" would stay on its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives every line a "\n", so joining what linesOf split from a text ending in a newline restores
// it exactly. With the default count all lines are kept; a count past the end does the same.
std::string joined(const std::vector<std::string>& lines, size_t count = SIZE_MAX) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < count; ++i) text += lines[i] + "\n";
    return text;
}

// The two-key file with lines replaced, each given by its number (from 1).
std::string withLines(const std::vector<std::pair<int, std::string>>& replaced) {
    std::vector<std::string> lines = linesOf(formatAnimation(twoKeys()));
    for (const auto& [number, line] : replaced) lines[static_cast<size_t>(number - 1)] = line;
    return joined(lines);
}

std::string withLine(int number, const std::string& line) { return withLines({{number, line}}); }

// Cuts after a whole line: 3 leaves the header, the setting and the blank line, 4 adds the first
// key line, and 110 is the complete file.
std::string firstLines(size_t count) { return joined(linesOf(formatAnimation(twoKeys())), count); }

TEST(AnimationFile, TheTextIsTheHeaderThenEachKeyAsAPositionFile) {
    const std::string text = formatAnimation(twoKeys());
    const std::string position = formatPosition(Pose::initial());
    EXPECT_EQ(text, "Armaton animation 1\ncamera not keyed\n\nkey 0 smooth\n" + position + "\nkey 40 linear\n" + position);
    EXPECT_EQ(linesOf(text).size(), 110u);
    EXPECT_EQ(linesOf(text)[4], "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000");
    KeyedAnimation keyed = twoKeys();
    keyed.setCameraKeyed(true);
    keyed.setInterpolation(40, Interpolation::Step);
    EXPECT_EQ(linesOf(formatAnimation(keyed))[1], "camera keyed");
    EXPECT_EQ(linesOf(formatAnimation(keyed))[57], "key 40 step");
}

// Written, read and written again: the same bytes; and the keys read are
// the keys written (their values to the six decimals of position files).
TEST(AnimationFile, ARoundTripGivesTheSameBytes) {
    // The fixed seed gives the same number sequence on every run, so a failure can be repeated.
    std::mt19937_64 random(79);
    KeyedAnimation animation;
    animation.setCameraKeyed(true);
    const Interpolation kinds[] = {Interpolation::Smooth, Interpolation::Linear, Interpolation::Step};
    for (int i = 0; i < 9; ++i) {
        Pose pose = randomPose(random);
        pose.camera.elevation = 0.3f * i;
        pose.camera.azimuth = -1.7f * i;
        pose.camera.dolly = -20.0f + i;
        pose.camera.lookAt[2] = 0.123456f * i;
        // The frames are 0, 7, 28, 63 and so on to 448: increasing, as the file requires, but
        // unevenly spaced. Nine keys use each interpolation three times.
        animation.setKey(i * i * 7, pose, kinds[i % 3]);
    }
    const std::string first = formatAnimation(animation);
    const AnimationRead read = readText(first);
    ASSERT_TRUE(read.ok) << read.error;
    // The values read are already rounded to six decimals; writing them again must not shift a
    // digit, or a file would change each time it is opened and saved.
    EXPECT_EQ(formatAnimation(read.animation), first);
    // This must stop the test on a mismatch, because the loop below indexes both key lists with
    // the same i.
    ASSERT_EQ(read.animation.keyCount(), animation.keyCount());
    EXPECT_TRUE(read.animation.cameraKeyed());
    for (int i = 0; i < animation.keyCount(); ++i) {
        const Key& a = animation.keys()[static_cast<size_t>(i)];
        const Key& b = read.animation.keys()[static_cast<size_t>(i)];
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.interpolation, b.interpolation);
        EXPECT_EQ(formatPosition(a.pose), formatPosition(b.pose));
        // Rounding to six decimals moves a value by at most half a millionth, hence 5e-7.
        for (int c = 0; c < ControlCount; ++c) EXPECT_NEAR(a.pose.controls[c], b.pose.controls[c], 5e-7);
    }
}

TEST(AnimationFile, SavedAndOpenedThroughAFile) {
    TempDir dir;
    const KeyedAnimation animation = twoKeys();
    ASSERT_TRUE(saveAnimationFile(animation, dir.file("walk.anim")).done());
    EXPECT_EQ(readFileText(dir.file("walk.anim")), formatAnimation(animation));
    const AnimationRead read = readAnimationFile(dir.file("walk.anim"));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(formatAnimation(read.animation), formatAnimation(animation));
    // Values come back as the six decimals written: a control as the double
    // nearest them (0.2f, "Fish Body Segment Size", as 0.2), the camera's
    // numbers as the float nearest (pi in single precision as 3.141593f).
    ASSERT_EQ(read.animation.keyCount(), 2);
    for (const Key& key : read.animation.keys()) {
        for (int c = 0; c < ControlCount; ++c) {
            char written[64];
            // Repeats the trip through text for one control: printed with six decimals, then
            // parsed to the nearest double. The comparison can therefore be exact, without a
            // tolerance.
            std::snprintf(written, sizeof written, "%f", Pose::initial().controls[c]);
            EXPECT_EQ(key.pose.controls[c], std::strtod(written, nullptr)) << c;
        }
        EXPECT_EQ(key.pose.controls[FishSegmentSize], 0.2);
        EXPECT_EQ(key.pose.camera.azimuth, 3.141593f);
    }
}

// What a person may do to a file by hand: comments, blank lines, spaces
// and tabs, "\r\n" line ends, numbers written their own way.
TEST(AnimationFile, AHandEditedFileReadsLikeTheWrittenOne) {
    std::string text = "Armaton animation 1\r\n# a walk, second try\r\n\r\ncamera not keyed\r\n";
    for (int frame : {0, 40}) {
        text += "# the key at frame " + std::to_string(frame) + "\r\n";
        text += std::string("key\t") + std::to_string(frame) + "   " + (frame ? "linear" : "smooth") + "  \r\n";
        // The same seven camera numbers as the written line, with a missing leading zero, an
        // exponent, a plus sign and a bare trailing point.
        text += ".2 3.141593e0 -20 0 +0.0 0. 0\r\n";
        for (int c = 0; c < ControlCount; ++c) {
            std::ostringstream line;
            // 17 significant digits identify a double exactly, so 0.2f is written as
            // 0.20000000298023224. The reader has to accept more digits than the program writes,
            // and the text formatted afterwards still says 0.200000.
            line.precision(17);
            line << "  " << c << "\t" << Pose::initial().controls[c] << "\r\n";
            text += line.str();
            // Blank and comment lines are allowed inside a key too, here between controls 20 and
            // 21, and must not upset the count of controls.
            if (c == 20) text += "\r\n# halfway\r\n";
        }
    }
    const AnimationRead read = readText(text);
    ASSERT_TRUE(read.ok) << read.error;
    // Comments and spacing are not kept: formatting what was read gives the plain two-key text.
    EXPECT_EQ(formatAnimation(read.animation), formatAnimation(twoKeys()));
}

// One row of the table: a text with an error and the message it must give. The name becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
struct BadFile {
    const char* name;
    std::string text;
    std::string error;  // the whole message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failure would show the struct as a dump of its bytes instead of the case's name.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

std::vector<BadFile> badFiles() {
    // The line is 64 characters long, so in CameraLineLong the extra "1" after a space stands at
    // column 66. CameraNaN drops the first 8 characters, "0.200000", and keeps the space after
    // them.
    const std::string cameraLine = "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000";
    return {
        {"EmptyFile", "",
         "walk.anim:1:1: expected \"Armaton animation 1\" (the first line of an animation file), found the end of the file"},
        {"NotAnAnimation", "hello\n" + firstLines(110).substr(20),
         "walk.anim:1:1: expected \"Armaton animation 1\" (the first line of an animation file), found \"hello\""},
        {"HeaderNotFirst", "\n" + firstLines(110),
         "walk.anim:1:1: expected \"Armaton animation 1\" (the first line of an animation file), found \"\""},
        {"AnotherVersion", withLine(1, "Armaton animation 2"),
         "walk.anim:1:19: this program reads version 1 of the animation format, not version \"2\""},
        {"UnknownSetting", withLine(2, "speed 2"),
         "walk.anim:2:1: expected a setting (\"camera keyed\" or \"camera not keyed\") or a key "
         "(\"key FRAME INTERPOLATION\"), found \"speed\""},
        {"BadCameraSetting", withLine(2, "camera sideways"),
         "walk.anim:2:8: expected \"camera keyed\" or \"camera not keyed\""},
        {"CameraSettingTwice", withLine(3, "camera keyed"),
         "walk.anim:3:1: the camera setting is given twice (first on line 2)"},
        {"SettingWithMore", withLine(2, "camera keyed now"), "walk.anim:2:14: expected the end of the line, found \"now\""},
        {"EmptyAnimation", firstLines(3),
         "walk.anim:4:1: expected a key (\"key FRAME INTERPOLATION\"), found the end of the file: "
         "an animation holds at least one key"},
        {"NegativeFrame", withLine(4, "key -4 smooth"),
         "walk.anim:4:5: expected a frame number from 0 to 1000000, found \"-4\""},
        {"FrameBeyondTheBound", withLine(4, "key 1000001 smooth"),
         "walk.anim:4:5: expected a frame number from 0 to 1000000, found \"1000001\""},
        {"HugeFrame", withLine(4, "key 99999999999999999999 smooth"),
         "walk.anim:4:5: expected a frame number from 0 to 1000000, found \"99999999999999999999\""},
        {"FractionalFrame", withLine(4, "key 1.5 smooth"),
         "walk.anim:4:5: expected a frame number from 0 to 1000000, found \"1.5\""},
        {"NoFrame", withLine(4, "key"),
         "walk.anim:4:4: expected a frame number from 0 to 1000000, found the end of the line"},
        {"UnknownInterpolation", withLine(4, "key 0 cubic"),
         "walk.anim:4:7: expected an interpolation (smooth, linear or step), found \"cubic\""},
        {"NoInterpolation", withLine(4, "key 0"),
         "walk.anim:4:6: expected an interpolation (smooth, linear or step), found the end of the line"},
        {"LongWordCut", withLine(4, "key 0 " + std::string(50, 'x')),
         "walk.anim:4:7: expected an interpolation (smooth, linear or step), found \"" + std::string(40, 'x') + "...\""},
        {"KeysOutOfOrder", withLines({{4, "key 40 smooth"}, {58, "key 30 linear"}}),
         "walk.anim:58:5: keys go in frame order: frame 30 comes after frame 40 (line 4)"},
        {"DuplicatedFrame", withLine(58, "key 0 linear"), "walk.anim:58:5: frame 0 has a key already (line 4)"},
        {"CameraNotANumber", withLine(5, "0.200000 3.141593 abc 0.000000 0.000000 0.000000 0.000000"),
         "walk.anim:5:19: expected the camera's dolly (a number), found \"abc\""},
        {"CameraNaN", withLine(5, "nan" + cameraLine.substr(8)),
         "walk.anim:5:1: expected the camera's elevation as a finite number, found \"nan\""},
        {"CameraBeyondItsNumbers", withLine(5, "0.200000 3.141593 -1e39 0.000000 0.000000 0.000000 0.000000"),
         "walk.anim:5:19: the camera's dolly is beyond the range of the camera's numbers: \"-1e39\""},
        {"CameraLineShort", withLine(5, "0.200000 3.141593"),
         "walk.anim:5:18: expected the camera's dolly, found the end of the line"},
        {"CameraLineLong", withLine(5, cameraLine + " 1"), "walk.anim:5:66: expected the end of the line, found \"1\""},
        {"ControlInfinite", withLine(11, "5 inf"),
         "walk.anim:11:3: expected control 5's value as a finite number, found \"inf\""},
        {"ControlNegativeInfinite", withLine(11, "5 -Infinity"),
         "walk.anim:11:3: expected control 5's value as a finite number, found \"-Infinity\""},
        {"ControlBeyondDoubles", withLine(11, "5 1e400"),
         "walk.anim:11:3: control 5's value is beyond the range of numbers held: \"1e400\""},
        {"ControlHexadecimal", withLine(11, "5 0x10"),
         "walk.anim:11:3: expected control 5's value (a number), found \"0x10\""},
        {"ControlWord", withLine(11, "5 five"), "walk.anim:11:3: expected control 5's value (a number), found \"five\""},
        {"ControlMissingValue", withLine(11, "5"), "walk.anim:11:2: expected control 5's value, found the end of the line"},
        {"ControlWrongIndex", withLine(11, "6 0.000000"),
         "walk.anim:11:1: expected control 5's line (\"5 VALUE\"), found \"6\""},
        {"ControlWithMore", withLine(11, "5 0.000000 7"), "walk.anim:11:12: expected the end of the line, found \"7\""},
        {"CutInsideAKey", firstLines(30),
         "walk.anim:31:1: expected control 25's line (\"25 VALUE\"), found the end of the file"},
        {"CutAfterAKeyLine", firstLines(4),
         "walk.anim:5:1: expected the key's camera line (7 numbers), found the end of the file"},
        {"TextAfterTheKeys", firstLines(110) + "the end\n",
         "walk.anim:111:1: expected a key (\"key FRAME INTERPOLATION\") or the end of the file, found \"the\""},
    };
}

class BadAnimationFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadAnimationFile, GivesItsFirstErrorAndNoAnimation) {
    const BadFile& bad = GetParam();
    const AnimationRead read = readText(bad.text);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, bad.error);
    EXPECT_TRUE(read.animation.empty()) << "nothing half-read";
    EXPECT_FALSE(read.animation.cameraKeyed());
}

INSTANTIATE_TEST_SUITE_P(Table, BadAnimationFile, ::testing::ValuesIn(badFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Callers can use the position without parsing the message: in "5 five" the index is column 1, the
// space column 2 and the bad word column 3.
TEST(AnimationFile, TheLineAndColumnAreGivenApart) {
    const AnimationRead read = readText(withLine(11, "5 five"));
    EXPECT_EQ(read.line, 11);
    EXPECT_EQ(read.column, 3);
}

TEST(AnimationFile, AFileThatCannotBeOpenedIsNamed) {
    TempDir dir;
    const AnimationRead read = readAnimationFile(dir.file("missing.anim"));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, dir.file("missing.anim") + ": cannot be opened: No such file or directory");
    EXPECT_EQ(read.openError, ENOENT);
    const AnimationRead folder = readAnimationFile(dir.path());
    // Linux lets a folder be opened for reading and fails only when it is read, but the message
    // expected is still that it cannot be opened.
    EXPECT_EQ(folder.error, dir.path() + ": cannot be opened: Is a directory");
}

// A picture opened by mistake: its bytes are not shown raw.
TEST(AnimationFile, APictureIsNotAnAnimation) {
    const char header[] = {'B', 'M', '6', 0x10, 0x0e, 0, 0, 0, 0, 0, '6', 0, 0, 0, '(', 0, '\n'};
    // The length is passed because the bytes include zeros, which would end a plain C string
    // early.
    const std::string bmp(header, sizeof header);
    // Each control byte appears as one "?": seven after "BM6", three after the next "6" and one
    // after "(". The newline ends the first line and is not shown.
    EXPECT_EQ(readText(bmp).error, "walk.anim:1:1: expected \"Armaton animation 1\" (the first line of an animation "
                                   "file), found \"BM6" + std::string(7, '?') + "6" + std::string(3, '?') + "(?\"");
}

TEST(AnimationFile, AnEmptyAnimationIsNotSaved) {
    TempDir dir;
    EXPECT_EQ(saveAnimationFile(KeyedAnimation(), dir.file("empty.anim")).status, AnimationSave::Status::Empty);
    // The refusal must come before the path is touched, so not even an empty file appears.
    EXPECT_FALSE(fileExists(dir.file("empty.anim")));
}

TEST(AnimationFile, SavesThatCannotBeDoneAreReported) {
    TempDir dir;
    const AnimationSave missing = saveAnimationFile(twoKeys(), dir.file("no such folder/walk.anim"));
    // The two statuses tell how far the save got: NotCreated when there was nowhere to put the
    // file, NotWritten when it was opened but its bytes did not go in, as with /dev/full below.
    EXPECT_EQ(missing.status, AnimationSave::Status::NotCreated);
    EXPECT_EQ(missing.error, ENOENT);
    const AnimationSave full = saveAnimationFile(twoKeys(), "/dev/full");
    EXPECT_EQ(full.status, AnimationSave::Status::NotWritten);
    EXPECT_EQ(full.error, ENOSPC);
}

// On a full disk and on a read-only one a failed save leaves the file that
// was there byte for byte, and no temporary file beside it.
TEST(AnimationFile, AFailedSaveKeepsTheFileThatWasThere) {
    TempDir dir;
    // Declared after dir, so it is destroyed first, while the folder it was given still exists.
    SmallDisk disk(dir.path(), 64);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk is not permitted here";
    const std::string path = dir.file("walk.anim");
    // The old file must be saved after the mount; one written before it would be hidden under the
    // mounted disk. This save also shows that two keys fit.
    ASSERT_TRUE(saveAnimationFile(twoKeys(), path).done());
    const std::string before = readFileText(path);
    KeyedAnimation longer;
    for (int i = 0; i < 200; ++i) longer.setKey(i, Pose::initial());  // about 120 KB: more than the disk holds
    const AnimationSave full = saveAnimationFile(longer, path);
    EXPECT_EQ(full.status, AnimationSave::Status::NotWritten);
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(readFileText(path), before);
    ASSERT_TRUE(disk.remountReadOnly());
    // This short animation fitted before, so the read-only disk is what stops it, and it does so
    // at creation: NotCreated, not NotWritten.
    EXPECT_EQ(saveAnimationFile(twoKeys(), path).status, AnimationSave::Status::NotCreated);
    EXPECT_EQ(readFileText(path), before);
    // Checked after both failures, so a leftover from the full disk or from the read-only one
    // would appear in the list.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"walk.anim"}));
}

}  // namespace
