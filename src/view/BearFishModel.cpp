// The bear-and-fish view: frame set-up, then the scene.
#include "view/BearFishModel.h"

#include "model/Scene.h"

BearFishModel::BearFishModel(int x, int y, int w, int h, const char* label)
    : ArmatonView(x, y, w, h, label) {}

BearFishModel::~BearFishModel() = default;

void BearFishModel::draw() {
    // Must come first: it clears the buffers and leaves the modelview matrix current, holding the
    // viewing transform that the scene is drawn onto.
    ArmatonView::draw();
    drawBearFishScene();
}

ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label) {
    return new BearFishModel(x, y, w, h, label);
}
