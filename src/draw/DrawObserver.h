// DrawObserver: a watcher told of every piece the primitives draw or write to
// a ray file, in drawing order, at the moment the piece's modelview matrix and
// material are current (the observer may read them back from GL and
// DrawState). None is set by default, and then the primitives do no extra work.
// Tools use it to record a frame, e.g. to replay its GL calls alone.
#pragma once

enum class PieceShape { Sphere, Box, Cylinder, Triangle };

struct DrawnPiece {
    PieceShape shape;
    double size[9];        // sphere: r; box: x, y, z; cylinder: h, r1, r2; triangle: three points
    const char* texture;   // a textured primitive's image, "bear.bmp" or "fish.bmp" (even
                           // when it could not be read and the piece is drawn plain), else null
    bool textureReloaded;  // the texture was read from its file for this piece
};

class DrawObserver {
public:
    virtual ~DrawObserver() = default;
    virtual void pieceDrawn(const DrawnPiece& piece) = 0;
};

// The observer the primitives report to; null (the default) for none. The
// caller keeps it alive while it is set.
void setDrawObserver(DrawObserver* observer);
DrawObserver* drawObserver();

// Tells the observer, if one is set, of a piece.
void notifyDrawObserver(PieceShape shape, const double* size, int count,
                        const char* texture = nullptr, bool textureReloaded = false);
