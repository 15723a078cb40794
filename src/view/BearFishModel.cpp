// The bear-and-fish view: frame set-up, then the scene.
#include "view/BearFishModel.h"

#include "model/Scene.h"
#include "view/OrbitCamera.h"

BearFishModel::BearFishModel(int x, int y, int w, int h, const char* label)
    : ArmatonView(x, y, w, h, label) {}

BearFishModel::~BearFishModel() = default;

void BearFishModel::draw() {
    ArmatonView::draw();
    drawScene(sinks, viewMatrix());
}

void BearFishModel::drawScene(const SceneSinks& to, const Matrix4& base) {
    // Once per drawing of the bear, whatever caused it: a slider move or an
    // export draws the next frame too.
    const AnimationState state = animation.advance();
    drawBearFishScene(pose(), state, base, to);
}

ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label) {
    return new BearFishModel(x, y, w, h, label);
}
