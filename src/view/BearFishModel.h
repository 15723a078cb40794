// BearFishModel: the view of the bear-and-fish scene: the view's frame set-up
// (ArmatonView::draw), then the scene (model/Scene.h).
#pragma once

#include "view/ArmatonView.h"

class BearFishModel : public ArmatonView {
public:
    BearFishModel(int x, int y, int w, int h, const char* label);
    ~BearFishModel() override;
    void draw() override;
};

// The factory the application installs the model view with.
ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label);
