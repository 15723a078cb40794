// The drawing modes' OpenGL state and the qualities' tessellation.
#include "draw/DrawState.h"

#include <GL/gl.h>

void applyDrawMode(int drawMode) {
    switch (drawMode) {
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

int qualityDivisions(int quality) {
    switch (quality) {
    case High: return 32;
    case Medium: return 20;
    case Low: return 12;
    case Poor: return 8;
    default: return 20;  // never tessellate with an undefined count
    }
}
