// Our icon: the committed armaton-48.png and armaton-128.png are exactly
// what make_icon makes today, and ImageMagick reads them as square RGBA PNGs
// of a brown bear's head on a transparent background.
#include "ImageTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string Generator = std::string(ARMATON_BINARY_DIR) + "/assets/make_icon";
const std::string Committed = std::string(ARMATON_SOURCE_DIR) + "/assets/";

class IconImageTest : public ::testing::TestWithParam<int> {
protected:
    std::string name() const { return "armaton-" + std::to_string(GetParam()) + ".png"; }
};

// The RGBA of one pixel (x from the left, y from the top) as ImageMagick reads it.
bool pixelAt(const std::string& path, int x, int y, int rgba[4]) {
    std::string out;
    const std::string crop = std::to_string(1) + "x1+" + std::to_string(x) + "+" + std::to_string(y);
    if (!runConvert(shellQuote(path) + " -crop " + crop + " -depth 8 txt:-", &out)) return false;
    // "0,0: (150,96,56,255)  #..." on the second line
    const size_t open = out.find(": (");
    if (open == std::string::npos) return false;
    std::istringstream numbers(out.substr(open + 3));
    char comma;
    return static_cast<bool>(numbers >> rgba[0] >> comma >> rgba[1] >> comma >> rgba[2] >> comma >> rgba[3]);
}

}  // namespace

TEST_P(IconImageTest, CommittedIconIsExactlyWhatTheGeneratorMakesToday) {
    ASSERT_EQ(access(Generator.c_str(), X_OK), 0) << "build the make_icon target first: " << Generator;
    TempDir dir;
    ASSERT_EQ(std::system((shellQuote(Generator) + " " + shellQuote(dir.path())).c_str()), 0);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"armaton-128.png", "armaton-48.png"}));
    const Bytes generated = readBytes(dir.file(name()));
    ASSERT_GT(generated.size(), 8u);
    EXPECT_TRUE(generated == readBytes(Committed + name()))
        << "assets/" << name() << " differs from the generator's output: rerun make_icon on assets/";
}

TEST_P(IconImageTest, ImageMagickReadsASquareRgbaBearHeadOnATransparentGround) {
    ASSERT_IMAGEMAGICK();
    const std::string path = Committed + name();
    const int side = GetParam();
    std::string identified;
    ASSERT_TRUE(runConvert(shellQuote(path) + " -format '%m %wx%h %[channels]' info:", &identified)) << identified;
    EXPECT_EQ(identified, "PNG " + std::to_string(side) + "x" + std::to_string(side) + " srgba");
    int rgba[4];
    // The corners are transparent; the forehead is opaque brown fur; the
    // nose, below the middle, is dark.
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(side - 1, 0), std::make_pair(0, side - 1),
                               std::make_pair(side - 1, side - 1)}) {
        ASSERT_TRUE(pixelAt(path, corner.first, corner.second, rgba));
        EXPECT_EQ(rgba[3], 0) << corner.first << "," << corner.second;
    }
    ASSERT_TRUE(pixelAt(path, side / 2, side * 3 / 10, rgba));
    EXPECT_EQ(rgba[3], 255);
    EXPECT_GT(rgba[0], rgba[1]);
    EXPECT_GT(rgba[1], rgba[2]);
    EXPECT_GT(rgba[0], 100);
    ASSERT_TRUE(pixelAt(path, side / 2, side * 615 / 1000, rgba));
    EXPECT_EQ(rgba[3], 255);
    EXPECT_LT(rgba[0] + rgba[1] + rgba[2], 150);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconImageTest, ::testing::Values(48, 128),
                         [](const ::testing::TestParamInfo<int>& info) { return "Side" + std::to_string(info.param); });
