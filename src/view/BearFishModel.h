// BearFishModel: the view of the bear-and-fish scene: the view's frame set-up
// (ArmatonView::draw), then the scene (model/Scene.h) for the view's pose, in
// the state of its animation clock, which it advances once per frame.
#pragma once

#include "view/ArmatonView.h"

class BearFishModel : public ArmatonView {
public:
    BearFishModel(int x, int y, int w, int h, const char* label);
    ~BearFishModel() override;
    void draw() override;
    // The next frame: the clock advances once, then the scene is drawn.
    void drawScene(const SceneSinks& sinks, const Matrix4& base) override;
};

// The factory the application installs the model view with.
ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label);
