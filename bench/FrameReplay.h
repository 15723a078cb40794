// The floor of a frame: the GL and GLU calls of one recorded frame of the
// model, replayed from their recorded modelview matrices and materials with
// no application code in between.
#pragma once

#include "draw/SceneSink.h"

#include <GL/gl.h>
#include <vector>

struct ReplayedPiece {
    PieceShape shape;
    double size[9];
    bool textureReloaded;  // the drawer loads its image again for it (a switch of images)
    int texture;           // 0 none, 1 bear, 2 fish
    double modelview[16];  // GL's column order, ready for glLoadMatrixd
    float ambient[4];
    float diffuse[4];
};

struct RecordedFrame {
    int divisions;  // slices and stacks of the curved pieces
    std::vector<ReplayedPiece> pieces;
};

// Records the pieces of the frames drawn while it is an attached scene sink,
// and where a view's drawer reloads an image: at each switch from the image
// bound to the other one.
class FrameRecorder : public SceneSink {
public:
    // `bound`: the image the drawer has bound when the frame starts.
    FrameRecorder(int divisions, PieceTexture bound) : bound(bound) { frame.divisions = divisions; }
    void piece(const ScenePiece& piece) override;
    RecordedFrame frame;

private:
    PieceTexture bound;
};

// The view's per-frame setup as the model does it, stored once.
struct FrameSetup {
    int width, height;
    double projection[16];
    double viewing[16];
    float light0Position[4], light0Diffuse[4], light1Position[4], light1Diffuse[4];
};

class FrameReplayer {
public:
    // bear and fish: the two texture images (packed RGB, bottom row first).
    FrameReplayer(const unsigned char* bear, const unsigned char* fish, int width, int height);
    ~FrameReplayer();

    // Replays one frame. With `reloadTextures` every texture switch the frame
    // recorded uploads the image again (gluBuild2DMipmaps from memory, as the
    // model does after reading the file); without, two textures made once
    // are only bound.
    void replay(const FrameSetup& setup, const RecordedFrame& frame, bool reloadTextures);

private:
    void upload(int which);
    void makeTexture(GLuint& name, int which);  // a new texture object holding image `which`, bound
    const unsigned char* images[3];
    int width, height;
    GLuint textures[3] = {0, 0, 0};  // reloaded ones
    GLuint fixed[3] = {0, 0, 0};     // made once
};
