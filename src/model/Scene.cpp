// The scene: the bear, then the fish placed by its six controls.
#include "model/Scene.h"

#include "model/Bear.h"
#include "model/Figure.h"
#include "model/Fish.h"

void drawBearFishScene(const Pose& pose, AnimationState animation, const Matrix4& base, const SceneSinks& sinks) {
    Figure f(pose, animation, sinks, base);
    drawBearFishScene(f);
}

void drawBearFishScene(Figure& f) {
    f.setAmbientColor(1, 1, 1);
    f.setDiffuseColor(0.5f, 0.5f, 0.0f);
    drawBear(f);

    // Fish placement, left on the matrix (the draw ends after the fish). At
    // the initial values it is a translation by (0, -3, 5); the rotations
    // turn the fish about (2, 2, 2) + position of the frame below, not about
    // its own origin.
    f.rotate(90, 1, 0, 0);
    f.translate(f.control(FishXPosition) + 2, f.control(FishYPosition) + 2, f.control(FishZPosition) + 2);
    f.rotate(f.control(FishRotateX), 1, 0, 0);
    f.rotate(f.control(FishRotateY), 0, 1, 0);
    f.rotate(f.control(FishRotateZ), 0, 0, 1);
    f.translate(-2, 3, 1);
    f.rotate(-90, 1, 0, 0);
    f.beginJoint("Fish");
    drawFish(f);
    f.endJoint();
}
