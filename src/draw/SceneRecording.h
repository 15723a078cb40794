// Scene recording: one draw of the scene kept as data, the figure's joints
// and every piece in drawing order, each with its matrix, material and
// texture. A SceneRecorder is a scene sink that records; a file format that
// needs the whole scene at once (glTF) is written from recordings, one per
// animation frame. Matrices are GL's column-major modelview matrices: drawn
// onto the identity, they are world matrices.
#pragma once

#include "draw/SceneSink.h"

#include <string>
#include <vector>

struct RecordedJoint {
    std::string name;
    int parent = -1;   // index of the enclosing joint in the recording; -1: none
    double matrix[16]; // the modelview matrix where the joint opened
};

struct RecordedPiece {
    PieceShape shape = PieceShape::Sphere;
    double size[9] = {};  // as ScenePiece::size
    int joint = -1;       // index of the innermost open joint; -1: none
    double matrix[16];    // the piece's modelview matrix
    float diffuse[4];     // DrawState's colours when it was drawn
    float ambient[4];
    std::string texture;  // the image it is textured with, "bear.bmp" or "fish.bmp"; empty: none
};

struct SceneRecording {
    std::vector<RecordedJoint> joints;  // in the order they opened
    std::vector<RecordedPiece> pieces;  // in drawing order

    // The same joints (names and parents) and the same pieces (shapes, sizes,
    // joints, textures) in the same order: two frames of one animation.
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
