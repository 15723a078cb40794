// Ray files in their whole grammar: our own files read back piece for piece
// as the recording placed them; the same scene in any whitespace, line ends
// and number spellings; wrappers nested as deep as wanted; and every
// malformed file refused at its line and column with what was expected.
#include "draw/RayFile.h"
#include "draw/SceneRecording.h"
#include "model/Scene.h"
#include "render/RayScene.h"
#include "render/SceneFromRecording.h"
#include "view/OrbitCamera.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace render;

namespace {

// Only the plain text below starts with this. The odd text spells out the same camera and light
// itself, so a value changed here has to change there too, or the two scenes stop being equal.
const char* const Header =
    "QRV-raytracer 1.0\n\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";

// The text goes through a real file under the temporary directory, which is removed again before
// the function returns. The checks are EXPECT and not ASSERT because a fatal assertion can stand
// only in a function that returns void.
std::string ourRayFile(const Pose& pose) {
    const std::string path = testing::TempDir() + "render-grammar.ray";
    RayFileWriter writer;
    EXPECT_TRUE(writer.open(path.c_str()));
    drawBearFishScene(pose, AnimationState{}, viewingTransform(pose.camera), SceneSinks{&writer});
    EXPECT_TRUE(writer.commit());
    std::ifstream in(path);
    std::stringstream text;
    // Streaming the buffer copies the bytes with their spaces and line ends. A file that could not
    // be opened leaves the text empty, and the parser refuses that at 1:1.
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

TEST(RayGrammar, OurOwnFileIsReadPieceForPieceAsTheRecordingPlacedIt) {
    Pose pose = Pose::initial();
    // The same pose and viewing transform must go to the writer and to the recorder below, since
    // the pieces are compared by index.
    pose.controls[3] = 30;
    const std::string text = ourRayFile(pose);
    RayScene scene;
    RayParseError error;
    ASSERT_TRUE(parseRayScene(text, scene, error)) << error.line << ":" << error.column << ": " << error.message;
    SceneRecorder recorder;
    drawBearFishScene(pose, AnimationState{}, viewingTransform(pose.camera), SceneSinks{&recorder});
    const SceneRecording recording = recorder.take();
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(scene.pieces.size(), recording.pieces.size());
    EXPECT_TRUE(scene.hasCamera);
    EXPECT_EQ(scene.fieldOfView, 30);
    // Compared exactly: reading the printed 0.8 has to give the same double as the literal.
    EXPECT_EQ(scene.position, Vector3(0, 0.8, 5));
    ASSERT_EQ(scene.lights.size(), 1U);
    EXPECT_EQ(scene.lights[0].direction, Vector3(-1, -2, -1));
    for (size_t i = 0; i < scene.pieces.size(); ++i) {
        const RecordedPiece& expected = recording.pieces[i];
        // The recorded piece is rebuilt as a shape and placed by its matrix, so that both sides
        // can be asked for their bounds.
        Shape shape = shapeOfPiece(expected.shape, expected.size);
        ASSERT_TRUE(shape.place(expected.matrix));
        // The bounds bring size and placement into one comparison. The distances between the low
        // corners and between the high corners are added, and the sum must stay below 1e-4.
        const Bounds a = shape.bounds(), b = scene.pieces[i].shape.bounds();
        // Printed with six decimals: the same piece within the rounding.
        EXPECT_LT(length(a.lo - b.lo) + length(a.hi - b.hi), 1e-4) << "piece " << i;
        // The diffuse colour is checked against the recording in its first component only. The
        // next check compares whole colours, exactly, as both were read from the file.
        EXPECT_NEAR(scene.pieces[i].diffuse.x, expected.diffuse[0], 1e-6);
        EXPECT_EQ(scene.pieces[i].diffuse, scene.pieces[i].ambient) << "our writer repeats the diffuse colour";
    }
}

TEST(RayGrammar, AnyWhitespaceLineEndsAndNumberSpellingsMeanTheSameScene) {
    // The scale stands inside the transform, so the sphere is halved first and then moved to z =
    // -10.
    const std::string plain = std::string(Header) +
                              "transform(\n    (1,0,0,0),\n    (0,1,0,0),\n     (0,0,1,-10),\n    (0,0,0,1),\n"
                              "scale(0.5,0.5,0.5,sphere {\nmaterial={\n    diffuse=(1,0.5,0);\n    ambient=(1,0.5,0);\n}\n}))\n";
    // Besides the number spellings this mixes tabs, CR LF, a lone CR and no space at all, puts
    // ambient before diffuse, and starts the transform right after the light's closing brace.
    const std::string odd =
        "QRV-raytracer\t1.000\r\n"
        "camera{fov=3e1;position=(0,.8,5);direction=(-0,-0.8,-5.0);}\r\n"
        "directional_light {\tdirection = ( -1 , -2 , -1 ) ;\rcolor=(7e-1,0.70,+0.7); }"
        "transform((1.0,0,0,0),(0,1,0,0),(0,0,1,-1e1),(0,0,0,1),\n\n\n"
        "  scale( 5e-1 , 0.5 , 0.5 , sphere{ material = { ambient=(1,0.5,0); diffuse=(1,5e-1,0);} } ) )";
    RayScene a, b;
    RayParseError error;
    ASSERT_TRUE(parseRayScene(plain, a, error)) << error.line << ":" << error.column << ": " << error.message;
    ASSERT_TRUE(parseRayScene(odd, b, error)) << error.line << ":" << error.column << ": " << error.message;
    ASSERT_EQ(a.pieces.size(), 1U);
    ASSERT_EQ(b.pieces.size(), 1U);
    // Exact equality, with no tolerance: 5e-1 must give the same double as 0.5, and -1e1 the same
    // as -10.
    EXPECT_EQ(a.pieces[0].shape.toWorld, b.pieces[0].shape.toWorld);
    EXPECT_EQ(a.pieces[0].diffuse, b.pieces[0].diffuse);
    EXPECT_EQ(a.fieldOfView, b.fieldOfView);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.lights[0].colour, b.lights[0].colour);
}

TEST(RayGrammar, WrappersNestAndPolymeshesHoldManyFaces) {
    // The header's version may be written 1 as well as 1.0, and the polymesh's material leaves out
    // ambient, which must not be an error.
    const std::string text =
        "QRV-raytracer 1\n"
        "translate(0,0,-10, scale(2,2,2, translate(1,0,0, box { material={ diffuse=(0.2,0.3,0.4); ambient=(0,0,0); } })))\n"
        "polymesh { points=((0,0,0),(1,0,0),(1,1,0),(0,1,0)); faces=((0,1,2,3),(0,2,1)); material={ diffuse=(1,1,1); } }\n"
        "cone { height=2; bottom_radius=1; top_radius=0; material={ diffuse=(1,1,1); ambient=(1,1,1); } }\n";
    RayScene scene;
    RayParseError error;
    ASSERT_TRUE(parseRayScene(text, scene, error)) << error.line << ":" << error.column << ": " << error.message;
    EXPECT_FALSE(scene.hasCamera);
    ASSERT_EQ(scene.pieces.size(), 5U);  // the box, the quad's two triangles and the triangle, the cone
    // The language's box is the unit cube about the origin: here from (1,-1,-11) to (3,1,-9).
    const Bounds b = scene.pieces[0].shape.bounds();
    // The innermost wrapper acts first. In x the cube's -0.5 to 0.5 becomes 0.5 to 1.5 by the
    // inner translate, then 1 to 3 by the scale, and the outer translate adds 0. In z it is -0.5
    // to 0.5, then -1 to 1, then -11 to -9.
    EXPECT_NEAR(b.lo.x, 1, 1e-6);
    EXPECT_NEAR(b.hi.x, 3, 1e-6);
    EXPECT_NEAR(b.lo.z, -11, 1e-6);
    EXPECT_EQ(scene.pieces[4].shape.kind, ShapeKind::Cone);
    // Pieces keep the order of the file and the line they came from: the box is piece 0, the
    // triangles are 1 to 3, and the cone, on the fourth line, is 4.
    EXPECT_EQ(scene.pieces[4].line, 4);
}

struct BadFile {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    const char* text;
    // Both count from 1. In WrongHeader the name and the space take columns 1 to 14, so the
    // version is at 15.
    int line, column;
    const char* message;  // a part of the message
};

const BadFile badFiles[] = {
    {"Empty", "", 1, 1, "expected the header 'QRV-raytracer 1.0', found the end of the file"},
    {"WrongHeader", "QRV-raytracer 2.0\n", 1, 15, "unsupported version 2.0"},
    {"UnknownStatement", "QRV-raytracer 1.0\n\npoint_light { }\n", 3, 1, "unknown statement 'point_light'"},
    {"UnknownShape", "QRV-raytracer 1.0\ntransform((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,0,1),\n  torus { })\n", 3, 3,
     "expected a shape or transform"},
    {"MissingComma", "QRV-raytracer 1.0\ncamera { fov=30; position=(0 0.8,5); direction=(0,0,-1); }", 2, 30,
     "expected ',' in the camera's position, found the number 0.8"},
    {"UnknownAttribute", "QRV-raytracer 1.0\ncamera { fov=30; up=(0,1,0); }", 2, 18, "unknown attribute 'up' in camera"},
    {"MissingAttribute", "QRV-raytracer 1.0\ncamera { fov=30; position=(0,0,0); }", 2, 36, "expected 'direction=' in camera"},
    {"TwiceGiven", "QRV-raytracer 1.0\ncamera { fov=30; fov=40; }", 2, 18, "'fov' given twice"},
    {"SecondCamera",
     "QRV-raytracer 1.0\ncamera { fov=30; position=(0,0,0); direction=(0,0,-1); }\n"
     "camera { fov=30; position=(0,0,0); direction=(0,0,-1); }",
     3, 1, "a second camera"},
    {"ZeroDirection", "QRV-raytracer 1.0\ndirectional_light { direction=(0,-0,0); color=(1,1,1); }", 2, 31,
     "the light's direction is zero"},
    {"NonFiniteNumber", "QRV-raytracer 1.0\nscale(1e999,1,1, sphere { material={ diffuse=(1,1,1); } })", 2, 7,
     "the number 1e999 is out of range"},
    {"SingularTransform",
     "QRV-raytracer 1.0\n\ntransform((1,0,0,0),(0,0,0,0),(0,0,1,0),(0,0,0,1), sphere { material={ diffuse=(1,1,1); } })", 3,
     1, "the transform is singular"},
    {"ProjectiveTransform",
     "QRV-raytracer 1.0\ntransform((1,0,0,0),(0,1,0,0),(0,0,1,0),(0,0,1,1), sphere { material={ diffuse=(1,1,1); } })", 2,
     1, "last row must be (0,0,0,1)"},
    {"ZeroScale", "QRV-raytracer 1.0\n  scale(1,0,1, sphere { material={ diffuse=(1,1,1); } })", 2, 3, "singular"},
    // Finite numbers whose product is beyond any box the renderer can hold.
    {"ShapeTooLarge", "QRV-raytracer 1.0\nscale(1e200,1,1, sphere { material={ diffuse=(1,1,1); } })", 2, 18,
     "the placement of this sphere is singular, not finite, or too large to render"},
    {"UnclosedWrapper", "QRV-raytracer 1.0\nscale(1,1,1, sphere { material={ diffuse=(1,1,1); } }\n", 3, 1,
     "expected ')' closing 'scale', found the end of the file"},
    {"MissingMaterial", "QRV-raytracer 1.0\nsphere { }", 2, 10, "expected 'material=' in sphere"},
    {"BadFaceIndex", "QRV-raytracer 1.0\npolymesh { points=((0,0,0),(1,0,0),(0,1,0)); faces=((0,1,3)); material={ diffuse=(1,1,1); } }",
     2, 58, "point 3 does not exist"},
    {"FractionalIndex", "QRV-raytracer 1.0\npolymesh { points=((0,0,0)); faces=((0,0.5,0)); material={ diffuse=(1,1,1); } }", 2,
     40, "whole number"},
    {"StrayCharacter", "QRV-raytracer 1.0\n# a comment\n", 2, 1, "expected a statement, found '#'"},
    {"BinaryByte", "QRV-raytracer 1.0\n\x01", 2, 1, "found '\\x01'"},
    {"CarriageReturnLines", "QRV-raytracer 1.0\r\rcamera { fov=200; position=(0,0,0); direction=(0,0,-1); }", 3, 14,
     "the field of view must be above 0 and below 180"},
};

class MalformedRayFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedRayFile, IsRefusedAtItsLineAndColumnWithWhatWasExpected) {
    const BadFile& bad = GetParam();
    RayScene scene;
    RayParseError error;
    // Fatal, since the error's fields are worth checking only after a refusal.
    ASSERT_FALSE(parseRayScene(bad.text, scene, error));
    EXPECT_EQ(error.line, bad.line) << error.message;
    EXPECT_EQ(error.column, bad.column) << error.message;
    // A substring is enough, so the words around the expected part may change without breaking the
    // table.
    EXPECT_NE(error.message.find(bad.message), std::string::npos) << error.message;
}

// The generator names each test after its case instead of its index, so a failure shows which file
// was accepted or misplaced.
INSTANTIATE_TEST_SUITE_P(Files, MalformedRayFile, ::testing::ValuesIn(badFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
