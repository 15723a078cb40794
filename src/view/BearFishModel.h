// BearFishModel: the view of the bear-and-fish scene: the view's frame set-up
// (ArmatonView::draw), the ghosts when the frame shows them, then the scene
// (model/Scene.h) for the view's pose, in the state of its animation clock,
// which it advances once per frame.
#pragma once

#include "view/ArmatonView.h"

class BearFishModel : public ArmatonView {
public:
    BearFishModel(int x, int y, int w, int h, const char* label);
    ~BearFishModel() override;
    void draw() override;
    // The next frame: the clock advances once, then the scene is drawn.
    void drawScene(const SceneSinks& sinks, const Matrix4& base) override;

private:
    void drawGhosts();  // each ghost's scene, under its tint, then the depth buffer cleared
};

// The factory the application installs the model view with.
ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label);
