// BearFishModel: the scene view: the bear, then the fish placed by six
// controls, starting from ambient (1, 1, 1) and diffuse (0.5, 0.5, 0).
#pragma once

#include "view/ArmatonView.h"

class BearFishModel : public ArmatonView {
public:
    BearFishModel(int x, int y, int w, int h, const char* label);
    ~BearFishModel() override;
    void draw() override;
};

// The system's ModelFactory.
ArmatonView* createBearFishModel(int x, int y, int w, int h, const char* label);
