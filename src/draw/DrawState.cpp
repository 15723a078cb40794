// The process-wide drawing state and its material and mode operations.
#include "draw/DrawState.h"

#include <GL/gl.h>

DrawState& DrawState::instance() {
    static DrawState state;
    return state;
}

void DrawState::reset() {
    drawMode = Normal;
    quality = Medium;
    // GL still holds the materials last sent to it; they agree with these values again only after
    // the setters have run in Normal mode.
    for (int i = 0; i < 4; ++i) {
        ambient[i] = DefaultAmbient[i];
        diffuse[i] = DefaultDiffuse[i];
        specular[i] = DefaultSpecular[i];
    }
    shininess = DefaultShininess;
}

namespace {

void storeColor(float* target, float r, float g, float b) {
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = 1.0f;
}

// Tells the setters whether GL gets the value. In the other modes a value is stored but not sent,
// so after a return to Normal, GL keeps its older material until the setter is called again.
bool sendsMaterials() { return DrawState::instance().drawMode == Normal; }

}  // namespace

void setAmbientColor(float r, float g, float b) {
    DrawState& state = DrawState::instance();
    storeColor(state.ambient, r, g, b);
    if (sendsMaterials()) glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, state.ambient);
}

void setDiffuseColor(float r, float g, float b) {
    DrawState& state = DrawState::instance();
    storeColor(state.diffuse, r, g, b);
    if (sendsMaterials())
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, state.diffuse);
    else
        glColor3f(r, g, b);  // lighting stays on, so this colour does not show
}

void setSpecularColor(float r, float g, float b) {
    DrawState& state = DrawState::instance();
    storeColor(state.specular, r, g, b);
    if (sendsMaterials()) glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, state.specular);
}

void setShininess(float s) {
    DrawState& state = DrawState::instance();
    state.shininess = s;
    if (sendsMaterials()) glMaterialf(GL_FRONT, GL_SHININESS, s);  // front faces only
}

// The material setters follow the new mode at once, but GL's polygon mode and shade model change
// only when applyDrawMode runs.
void setDrawMode(int mode) { DrawState::instance().drawMode = mode; }

void setQuality(int quality) { DrawState::instance().quality = quality; }

void applyDrawMode() {
    switch (DrawState::instance().drawMode) {
    case Normal:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        break;
    case Wireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glShadeModel(GL_FLAT);
        break;
    case FlatShaded:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        break;
    default:
        break;  // not a mode: leave GL as it is
    }
}

// The count is used both around and along a surface, so the cost grows with its square: a sphere
// has 32 x 32 = 1024 facets at High and 8 x 8 = 64 at Poor.
int qualityDivisions() {
    switch (DrawState::instance().quality) {
    case High: return 32;
    case Medium: return 20;
    case Low: return 12;
    case Poor: return 8;
    default: return 20;  // never tessellate with an undefined count
    }
}
