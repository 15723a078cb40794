// Scene joints handed to the attached sinks.
#include "draw/SceneJoint.h"

#include "draw/SceneSink.h"

#include <GL/gl.h>

// Passes joint marks to the sinks in attachment order. They share one SceneJoint, so GL is asked
// for the matrix at most once per joint.
const double* SceneJoint::modelview() const {
    if (!matrixRead) {
        glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
        matrixRead = true;
    }
    return matrix;
}

void beginSceneJoint(const char* name) {
    const SceneJoint joint(name);
    for (SceneSink* sink : sceneSinks()) sink->beginJoint(joint);
}

void endSceneJoint() {
    for (SceneSink* sink : sceneSinks()) sink->endJoint();
}
