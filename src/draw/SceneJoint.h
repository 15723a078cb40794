// Scene joints: the figure's hierarchy as the model draws it. The model opens
// a joint where a part of the figure turns about a point of its own (a
// shoulder, a knee, a fish segment), with the modelview matrix at that point,
// and closes it where that part ends; every piece and joint drawn in between
// moves with it. Sinks that keep the hierarchy (the glTF recorder) take the
// marks; drawing and ray files ignore them, so the marks change no picture
// and no file.
#pragma once

// One joint as the model opens it. Valid only during the sink call.
class SceneJoint {
public:
    explicit SceneJoint(const char* name) : name(name) {}

    const char* name;  // unique in the scene, e.g. "LeftElbow"; not owned

    // The current modelview matrix (GL's column-major order), read at the
    // first call only.
    const double* modelview() const;

private:
    mutable double matrix[16];
    mutable bool matrixRead = false;
};

// Opens the joint `name` at the current modelview matrix for every attached
// sink; endSceneJoint() closes the joint opened last. The model pairs them
// as it pairs glPushMatrix and glPopMatrix, and closes a joint before the pop
// that ends its part of the figure.
void beginSceneJoint(const char* name);  // `name` is copied by the sinks that keep it
void endSceneJoint();
