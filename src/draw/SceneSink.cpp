// The process-wide list of scene sinks and the pieces handed to them.
#include "draw/SceneSink.h"

#include "draw/DrawState.h"

#include <GL/gl.h>
#include <algorithm>  // for: find(), remove()

namespace {

// Holds the one sink list and delivers pieces to it in order. The list is built at first use, with
// the GL drawer in it. All sinks receive the same ScenePiece, so its cached matrix is read from GL
// at most once. A sink must not attach or detach sinks while a piece is being delivered, as that
// can invalidate the running loop.
std::vector<SceneSink*>& sinkList() {
    static std::vector<SceneSink*> sinks{&glSceneSink()};
    return sinks;
}

}  // namespace

ScenePiece::ScenePiece(PieceShape shape_, const double* size_, int count, const char* texture_,
                       bool textured_, bool textureReloaded_)
    : shape(shape_), size{}, texture(texture_), textured(textured_), textureReloaded(textureReloaded_) {
    // Numbers past `count` stay zero, so sinks may copy or compare all nine.
    for (int i = 0; i < count && i < 9; ++i) size[i] = size_[i];
}

const double* ScenePiece::modelview() const {
    if (!matrixRead) {
        glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
        matrixRead = true;
    }
    return matrix;
}

const float* ScenePiece::ambient() const { return DrawState::instance().ambient; }

const float* ScenePiece::diffuse() const { return DrawState::instance().diffuse; }

void attachSceneSink(SceneSink* sink) {
    std::vector<SceneSink*>& sinks = sinkList();
    if (sink && std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void detachSceneSink(SceneSink* sink) {
    std::vector<SceneSink*>& sinks = sinkList();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

const std::vector<SceneSink*>& sceneSinks() { return sinkList(); }

void emitPiece(const ScenePiece& piece) {
    for (SceneSink* sink : sinkList()) sink->piece(piece);
}

SceneSinkSwap::SceneSinkSwap(SceneSink& original, SceneSink& replacement) : saved(sinkList()) {
    std::vector<SceneSink*>& sinks = sinkList();
    auto at = std::find(sinks.begin(), sinks.end(), &original);
    if (at != sinks.end())
        *at = &replacement;
    else
        sinks.push_back(&replacement);
}

// Restores the whole saved list, so sinks attached during the scope drop out too.
SceneSinkSwap::~SceneSinkSwap() { sinkList() = saved; }
