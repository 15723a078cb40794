// The renderer's two ways out: armaton-render on ray files (its help, its
// errors by file, line and column, its refusals before allocating, its safe
// saves) and writeRenderFile for the exporter; and the two ways to one
// picture: a pose rendered from its pose and its ray file rendered by
// armaton-render from the view's eye give the same albedo and normals.
#include "app/FileCommands.h"
#include "app/RenderCommands.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// A status of -1 means that no normal exit was seen; the tests expect 0, 1 or 2, so it can't pass
// for a result.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs a program with its output and errors collected in files of `dir`.
ProgramRun runProgram(const TempDir& dir, const std::string& arguments) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    // `arguments` starts with the program's own path. Because of the cd, file names in it are
    // relative to `dir`, and the program's messages quote them as short names such as bad.ray,
    // which lets tests compare whole messages.
    const std::string command = "cd '" + dir.path() + "' && " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    // std::system returns a wait status, not an exit code. If the program itself dies from a
    // signal, the shell usually reports 128 plus the signal number, which also fails the checks
    // for 0, 1 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFileText(out);
    r.err = readFileText(err);
    // Both files must be gone before returning: several tests compare the folder's exact listing
    // afterwards.
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

const std::string Render = ARMATON_RENDER_PROGRAM;

// Width and height stay 0 unless the whole file was decoded, so a size check also catches a
// missing or damaged PNG.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;  // top row first
};

Picture readPng(const std::string& path, bool withAlpha = false) {
    Picture p;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // The format has to be chosen between the begin and finish calls: libpng converts to it while
    // decoding, and PNG_IMAGE_SIZE below computes the buffer from it. Where alpha is dropped with
    // no background given, pixels are blended onto the buffer, which resize() has filled with
    // zeros, hence onto black.
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    p.channels = withAlpha ? 4 : 3;
    p.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) return Picture();
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    if (!withAlpha && hasAlpha) p.channels = 3;
    return p;
}

// The PNG's colour type byte (2 RGB, 6 RGBA).
int pngColourType(const std::string& path) {
    // The raw byte is read because readPng converts the pixels and so hides what the file stores.
    // The offset is 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 each of width and
    // height and 1 of bit depth: 25. A shorter file gives -1.
    const std::string bytes = readFileText(path);
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

// The line breaks and spacing matter: the malformed file test derives its text from this scene and
// expects an error at an exact line and column.
const char* const SmallScene =
    "QRV-raytracer 1.0\n\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n"
    "transform(\n    (1,0,0,0),\n    (0,1,0,0),\n     (0,0,1,-2),\n    (0,0,0,1),\n"
    "scale(0.5,0.5,0.5,sphere {\nmaterial={\n    diffuse=(1,0.5,0);\n    ambient=(1,0.5,0);\n}\n}))\n";

TEST(RenderProgram, HelpAndVersion) {
    TempDir dir;
    const ProgramRun help = runProgram(dir, Render + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: armaton-render SCENE.ray -o OUT.png"), std::string::npos);
    EXPECT_NE(help.out.find("--view-eye"), std::string::npos);
    const ProgramRun version = runProgram(dir, Render + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("armaton-render ") + ARMATON_VERSION + "\n");
}

TEST(RenderProgram, RendersARayFileToAPngOfTheAskedSize) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("ball.ray"), SmallScene));
    // Both sides are odd, so there is a true centre pixel: column 20 of 41, row 11 of 23.
    const ProgramRun run = runProgram(dir, Render + " ball.ray -o ball.png --samples 4 --size 41x23 --threads 2");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Picture p = readPng(dir.file("ball.png"));
    ASSERT_EQ(p.width, 41);
    ASSERT_EQ(p.height, 23);
    EXPECT_EQ(pngColourType(dir.file("ball.png")), 2);
    // The orange ball in the middle, lit: red above green above blue.
    const unsigned char* centre = &p.pixels[3 * (11 * 41 + 20)];
    // The centre's offset is 3 * (11 * 41 + 20) = 1413, with rows packed without padding.
    EXPECT_GT(centre[0], centre[1]);
    EXPECT_GT(centre[1], centre[2]);

    const ProgramRun transparent = runProgram(dir, Render + " ball.ray -o clear.png --samples 2 --size 41x23 --transparent --no-ground");
    ASSERT_EQ(transparent.status, 0) << transparent.err;
    EXPECT_EQ(pngColourType(dir.file("clear.png")), 6);
    const Picture a = readPng(dir.file("clear.png"), true);
    ASSERT_EQ(a.width, 41);
    // With four channels, index 3 is the alpha of the top left pixel, and the centre's alpha is at
    // 4 * 471 + 3 = 1887.
    EXPECT_EQ(a.pixels[3], 0) << "the corner is sky: transparent";
    EXPECT_EQ(a.pixels[4 * (11 * 41 + 20) + 3], 255) << "the ball is opaque";
}

TEST(RenderProgram, AMalformedFileIsNamedByLineAndColumnAndNothingIsWritten) {
    TempDir dir;
    std::string bad = SmallScene;
    // Both words have six letters, so only the shape's name changes and every position in the file
    // stays put.
    bad.replace(bad.find("sphere"), 6, "teapot");
    ASSERT_TRUE(writeFileText(dir.file("bad.ray"), bad));
    // An existing output file shows whether a failed run truncates or replaces it, which a fresh
    // name could not.
    ASSERT_TRUE(writeFileText(dir.file("old.png"), "the old picture"));
    const ProgramRun run = runProgram(dir, Render + " bad.ray -o old.png --samples 1");
    EXPECT_EQ(run.status, 1);
    // The position can be counted from SmallScene: the scale line is the twelfth, "scale(" takes 6
    // columns and three times "0.5," takes 12, so the shape's name starts at column 19.
    EXPECT_EQ(run.err, "bad.ray:12:19: expected a shape or transform (transform, scale, translate, sphere, box, cone or "
                       "polymesh), found 'teapot'\n");
    EXPECT_EQ(readFileText(dir.file("old.png")), "the old picture");
    // The exact listing also rules out a temporary file left behind.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"bad.ray", "old.png"}));

    const ProgramRun missing = runProgram(dir, Render + " none.ray -o new.png");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "armaton-render: can't read none.ray: No such file or directory\n");
    EXPECT_FALSE(fileExists(dir.file("new.png")));
    // On Linux a folder can be opened for reading and only the read fails, so this covers a
    // different failure from the missing file above.
    const ProgramRun folder = runProgram(dir, Render + " . -o new.png");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "armaton-render: can't read .: Is a directory\n");
    EXPECT_FALSE(fileExists(dir.file("new.png")));
}

struct UsageCase {
    // GoogleTest builds the test's name from this, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    const char* arguments;
    const char* message;
};

class RenderProgramUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RenderProgramUsage, IsRefusedBeforeAnythingIsReadOrAllocated) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("ball.ray"), SmallScene));
    const ProgramRun run = runProgram(dir, Render + " " + GetParam().arguments);
    // Status 2 marks a wrong command line, as opposed to 1 for a run that failed on its files.
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 can match only at the start, so this asks whether the errors begin
    // with the message; the usage text may follow it.
    EXPECT_EQ(run.err.rfind(std::string("armaton-render: ") + GetParam().message, 0), 0U) << run.err;
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"ball.ray"});
}

// The huge size asks for 10,000,000,000 pixels, more than a 32-bit integer holds, so the check has
// to be made without the product wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RenderProgramUsage,
    ::testing::Values(UsageCase{"ZeroSize", "ball.ray -o x.png --size 0x10", "the picture size 0x10 has no pixels"},
                      UsageCase{"HugeSize", "ball.ray -o x.png --size 100000x100000", "the picture size 100000x100000 is too large"},
                      UsageCase{"ZeroSamples", "ball.ray -o x.png --samples 0", "--samples must be 1 or more"},
                      UsageCase{"BadSize", "ball.ray -o x.png --size big", "--size wants WIDTHxHEIGHT"},
                      UsageCase{"NoOutput", "ball.ray", "no output picture given"},
                      UsageCase{"NoInput", "-o x.png", "no ray file given"},
                      UsageCase{"UnknownOption", "ball.ray -o x.png --denoise", "unknown option '--denoise'"},
                      UsageCase{"BadOutputKind", "ball.ray -o x.png --output depth", "--output wants picture, albedo or normal"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// A small disk of the test's own (tmpfs), to make a folder read-only as a
// user's could be; skipped where mounting is not permitted.
class ScratchDisk {
public:
    explicit ScratchDisk(const std::string& folder) : folder(folder) {
        mkdir(folder.c_str(), 0755);
        // Mounting normally needs privileges, so failure here is an expected outcome: callers must
        // ask mounted() before using the folder as a disk.
        ok = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // Both tests declare the disk after their TempDir. Locals are destroyed in reverse order, so
    // it is unmounted before the folder around it goes.
    ~ScratchDisk() {
        if (ok) umount(folder.c_str());
    }
    bool mounted() const { return ok; }
    // A remount keeps the files already there. Permission bits would not do instead, since a user
    // privileged enough to mount can usually write past them.
    bool makeReadOnly() { return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0; }

private:
    std::string folder;
    bool ok = false;
};

TEST(RenderProgram, AnUnwritableOutputLeavesTheOldFileAndNothingElse) {
    TempDir dir;
    ASSERT_TRUE(writeFileText(dir.file("ball.ray"), SmallScene));
    // This case needs no mount and comes first, so it is still checked where the rest of the test
    // is skipped.
    const ProgramRun missingFolder = runProgram(dir, Render + " ball.ray -o nowhere/x.png --samples 1 --size 8x8");
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.err, "armaton-render: can't write nowhere/x.png: No such file or directory (nothing was replaced)\n");

    ScratchDisk disk(dir.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    // The old picture has to be written before the disk turns read-only.
    ASSERT_TRUE(writeFileText(dir.file("disk/old.png"), "the old picture"));
    ASSERT_TRUE(disk.makeReadOnly());
    const ProgramRun readOnly = runProgram(dir, Render + " ball.ray -o disk/old.png --samples 1 --size 8x8");
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find("can't write disk/old.png: Read-only file system"), std::string::npos) << readOnly.err;
    EXPECT_EQ(readFileText(dir.file("disk/old.png")), "the old picture");
    EXPECT_EQ(listFolder(dir.file("disk")), std::vector<std::string>{"old.png"});
}

PoseRenderSettings tiny() {
    PoseRenderSettings s;
    s.picture.width = 34;
    s.picture.height = 30;
    s.picture.samples = 2;
    return s;
}

TEST(WriteRenderFile, WritesThePoseAsAPngOfTheAskedSize) {
    TempDir dir;
    const std::string path = dir.file("pose.png");
    EXPECT_TRUE(writeRenderFile(Pose::initial(), AnimationState{}, tiny(), path.c_str()).written());
    const Picture p = readPng(path);
    EXPECT_EQ(p.width, 34);
    EXPECT_EQ(p.height, 30);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"pose.png"});
}

TEST(WriteRenderFile, RefusedSettingsAndUnwritableOutputsLoseNothing) {
    TempDir dir;
    const std::string path = dir.file("pose.png");
    ASSERT_TRUE(writeFileText(path, "the old picture"));
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three would have three different types and the braced list could not be deduced.
    for (auto change : {+[](PoseRenderSettings& s) { s.picture.width = 0; }, +[](PoseRenderSettings& s) { s.picture.samples = 0; },
                        +[](PoseRenderSettings& s) { s.picture.width = s.picture.height = 15000; }}) {
        PoseRenderSettings s = tiny();
        change(s);
        std::string why;
        const CommandResult r = writeRenderFile(Pose::initial(), AnimationState{}, s, path.c_str(), &why);
        // The last case has valid sides but 15000 * 15000 = 225,000,000 pixels, so it is the total
        // that gets refused. EINVAL sets refused settings apart from the file system's own errors.
        EXPECT_EQ(r.status, CommandResult::Status::NotCreated);
        EXPECT_EQ(r.error, EINVAL);
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(readFileText(path), "the old picture");
    const CommandResult missing = writeRenderFile(Pose::initial(), AnimationState{}, tiny(), dir.file("no/pose.png").c_str());
    EXPECT_EQ(missing.status, CommandResult::Status::NotCreated);
    EXPECT_EQ(missing.error, ENOENT);
    // /dev/full opens normally and fails each write with ENOSPC, which exercises NotWritten where
    // the missing folder gives NotCreated.
    const CommandResult full = writeRenderFile(Pose::initial(), AnimationState{}, tiny(), "/dev/full");
    EXPECT_EQ(full.status, CommandResult::Status::NotWritten);
    EXPECT_EQ(full.error, ENOSPC);

    ScratchDisk disk(dir.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string old = dir.file("disk/old.png");
    ASSERT_TRUE(writeFileText(old, "the old picture"));
    ASSERT_TRUE(disk.makeReadOnly());
    const CommandResult readOnly = writeRenderFile(Pose::initial(), AnimationState{}, tiny(), old.c_str());
    EXPECT_EQ(readOnly.status, CommandResult::Status::NotCreated);
    EXPECT_EQ(readOnly.error, EROFS);
    EXPECT_EQ(readFileText(old), "the old picture");
    EXPECT_EQ(listFolder(dir.file("disk")), std::vector<std::string>{"old.png"});
}

// Two ways, one answer: the albedo and the normals (passes that need no
// light) of a pose, untextured, and of its ray file from the view's eye.
struct TwoWaysCase {
    const char* name;
    // `output` goes to the program's command line and `kind` to the in-process settings; both must
    // name the same pass, or two different pictures are compared.
    const char* output;
    render::RenderOutput kind;
    int width, height;
};

class TwoWays : public ::testing::TestWithParam<TwoWaysCase> {};

TEST_P(TwoWays, APoseAndItsRayFileFromTheViewsEyeGiveOneAnswer) {
    const TwoWaysCase& c = GetParam();
    TempDir dir;
    Pose pose = Pose::initial();
    pose.controls[3] = 25;  // a turned neck and a moved camera
    pose.camera.azimuth = 2.5f;
    pose.camera.elevation = 0.4f;
    ASSERT_TRUE(writeRayFile(pose, AnimationState{}, dir.file("pose.ray").c_str()).written());
    PoseRenderSettings s;
    s.picture.width = c.width;
    s.picture.height = c.height;
    s.picture.samples = 4;
    s.picture.output = c.kind;
    s.textures = false;  // the ray file carries no texture
    s.ground = false;    // nor the scene's ground height
    ASSERT_TRUE(writeRenderFile(pose, AnimationState{}, s, dir.file("pose.png").c_str()).written());
    // The ray file has the camera's viewing transform worked into its records, so the moved camera
    // needs no option here beyond --view-eye. Size, samples, pass and ground must repeat the
    // settings above.
    const ProgramRun run = runProgram(dir, Render + " pose.ray -o ray.png --view-eye --no-ground --samples 4 --output " +
                                        c.output + " --size " + std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture a = readPng(dir.file("pose.png")), b = readPng(dir.file("ray.png"));
    // The loop indexes both pictures by the first one's size, so a mismatch has to stop the test.
    // Two unreadable files would pass here with size 0, but then fail the figure check below, as 0
    // is not greater than 0.
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    double difference = 0;
    int figure = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        difference += std::abs(a.pixels[i] - b.pixels[i]);
        // Counts channel values, not pixels. At 340x296 there are 301,920 of them, so more than
        // 15,096 must be non-zero; this keeps two equally black pictures from passing as
        // agreement.
        figure += a.pixels[i] != 0;
    }
    std::printf("%s: mean difference %.4f of 255 over %zu values\n", c.name, difference / a.pixels.size(), a.pixels.size());
    EXPECT_GT(figure, static_cast<int>(a.pixels.size() / 20)) << "the figure is in the picture";
    // The ray file's six decimals move an edge by far less than a pixel.
    EXPECT_LT(difference / a.pixels.size(), 0.05) << "mean difference in 8-bit steps";
}

// The two sizes differ in shape as well, about 1.15 against 1.37 wide to high, so both ways must
// also agree on how the view fits the picture.
INSTANTIATE_TEST_SUITE_P(Passes, TwoWays,
                         ::testing::Values(TwoWaysCase{"Albedo", "albedo", render::RenderOutput::Albedo, 340, 296},
                                           TwoWaysCase{"NormalsOddSize", "normal", render::RenderOutput::Normal, 201, 147}),
                         [](const ::testing::TestParamInfo<TwoWaysCase>& info) { return std::string(info.param.name); });

}  // namespace
