// Scene recording: one draw of the scene kept as data, the figure's joints
// and every piece in drawing order, each with its matrix, material and
// texture. A SceneRecorder is a scene sink that records; a file format that
// needs the whole scene at once (glTF, the renderer) works from recordings,
// one per animation frame. Placements are in the draw's frame: drawn onto the
// identity, they are world placements.
#pragma once

#include "draw/SceneSink.h"

#include <string>
#include <vector>

struct RecordedJoint {
    std::string name;
    int parent = -1;   // index of the enclosing joint in the recording; -1: none
    Matrix4 matrix;    // its placement where it opened
};

struct RecordedPiece {
    PieceShape shape = PieceShape::Sphere;
    double size[9] = {};  // as ScenePiece::size
    int joint = -1;       // index of the innermost open joint; -1: none
    Matrix4 matrix;       // the piece's placement
    float diffuse[4];     // its material's colours (RGBA)
    float ambient[4];
    PieceTexture texture = PieceTexture::None;  // the image it is covered with
};

struct SceneRecording {
    std::vector<RecordedJoint> joints;  // in the order they opened
    std::vector<RecordedPiece> pieces;  // in drawing order

    // The same joints (names and parents) and the same pieces (shapes,
    // joints, textures) in the same order: two frames of one animation. The
    // pieces' sizes may differ (a sphere that grows, a fin that turns).
    bool sameStructure(const SceneRecording& other) const;
};

class SceneRecorder : public SceneSink {
public:
    void piece(const ScenePiece& piece) override;
    void beginJoint(const SceneJoint& joint) override;
    void endJoint() override;

    // The recording so far; take() hands it over and starts a new one.
    const SceneRecording& recording() const { return current; }
    SceneRecording take();

private:
    SceneRecording current;
    std::vector<int> open;  // indices of the open joints, innermost last
};
