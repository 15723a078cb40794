// The bear-and-fish view: frame set-up, the ghosts on the screen, then the scene.
#include "view/BearFishModel.h"

#include "model/Scene.h"
#include "view/OrbitCamera.h"

#include <FL/gl.h>

namespace {

// The light a ghost is drawn under besides its tint: the faint ambient
// light, and OpenGL's default ambient light, which the scene is drawn under.
const float GhostAmbient[4] = {0.05f, 0.05f, 0.05f, 1.0f};
const float DefaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};

}  // namespace

BearFishModel::BearFishModel(int x, int y, int w, int h, const char* label)
    : ArmatonView(x, y, w, h, label) {}

BearFishModel::~BearFishModel() = default;

void BearFishModel::draw() {
    ArmatonView::draw();
    if (showsGhosts()) drawGhosts();
    drawScene(sinks, viewMatrix());
}

void BearFishModel::drawScene(const SceneSinks& to, const Matrix4& base) {
    // Once per drawing of the bear, whatever caused it: a slider move or an
    // export draws the next frame too.
    const AnimationState state = animation.advance();
    drawBearFishScene(pose(), state, base, to);
}

void BearFishModel::drawGhosts() {
    const Matrix4 base = viewMatrix();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, GhostAmbient);
    for (const Ghost& ghost : ghosts) {
        const float tint[4] = {ghost.tint[0], ghost.tint[1], ghost.tint[2], 1.0f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, tint);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, tint);
        // Straight to the drawer, never to the other sinks; the animation
        // clock is left alone (a ghost is a key's pose as it is).
        drawBearFishScene(ghost.pose, AnimationState{}, base, SceneSinks{&drawer});
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, DefaultAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1Diffuse);
    // The scene goes over every ghost: behind it, whatever their depths.
    glClear(GL_DEPTH_BUFFER_BIT);
}

ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label) {
    return new BearFishModel(x, y, w, h, label);
}
