// The scene: the bear, then the fish placed by its six controls.
#include "model/Scene.h"

#include "draw/DrawState.h"
#include "draw/SceneJoint.h"
#include "model/Bear.h"
#include "model/Controls.h"
#include "model/Fish.h"

#include <GL/gl.h>

void drawBearFishScene() {
    setAmbientColor(1, 1, 1);
    setDiffuseColor(0.5f, 0.5f, 0.0f);
    drawBear();

    // Fish placement, left on the matrix (the next frame starts from the
    // identity). At the initial values it is a translation by (0, -3, 5); the
    // rotations turn the fish about (2, 2, 2) + position of the frame below,
    // not about its own origin.
    glRotated(90, 1, 0, 0);
    glTranslated(control(FishXPosition) + 2, control(FishYPosition) + 2, control(FishZPosition) + 2);
    glRotated(control(FishRotateX), 1, 0, 0);
    glRotated(control(FishRotateY), 0, 1, 0);
    glRotated(control(FishRotateZ), 0, 0, 1);
    glTranslated(-2, 3, 1);
    glRotated(-90, 1, 0, 0);
    beginSceneJoint("Fish");
    drawFish();
    endSceneJoint();
}
