// SceneBuilder: one draw of a scene, as data. The figure code places its
// pieces with the builder's matrix stack, sets their material and calls its
// primitives; each primitive hands its piece, with its placement, material
// and texture, to the sinks the draw was given. Nothing here touches
// OpenGL or any state outside the builder and its sinks, so the same draw
// feeds a window, a file or a renderer, on any thread.
#pragma once

#include "draw/MatrixStack.h"
#include "draw/SceneSink.h"

class SceneBuilder {
public:
    // `base`: the placement of the scene's own frame (a view's viewing
    // transform, or the identity for world coordinates). The sinks outlive
    // the builder.
    SceneBuilder(const SceneSinks& sinks, const Matrix4& base);

    MatrixStack& matrix() { return stack; }
    void translate(double x, double y, double z) { stack.translate(x, y, z); }
    void rotate(double degrees, double x, double y, double z) { stack.rotate(degrees, x, y, z); }  // as glRotated
    void scale(double x, double y, double z) { stack.scale(x, y, z); }

    // The material of the pieces drawn next (alpha 1). A draw starts with
    // ambient (0, 0, 0) and diffuse (0.5, 0.5, 0.5).
    void setAmbientColor(float r, float g, float b);
    void setDiffuseColor(float r, float g, float b);
    const Material& material() const { return currentMaterial; }

    // The primitives, in their own frame at the current placement (model units).
    void drawSphere(double r);                            // centred on the origin
    void drawBox(double x, double y, double z);           // corner at the origin, opposite corner (x, y, z)
    void drawCylinder(double h, double r1, double r2);    // along +z: r1 at z = 0, r2 at z = h
    void drawTriangle(double x1, double y1, double z1,
                      double x2, double y2, double z2,
                      double x3, double y3, double z3);   // the points in this order
    // The same sphere and cylinder, covered with the bear's or the fish's image.
    void drawBearSphere(double r);
    void drawFishSphere(double r);
    void drawBearCylinder(double h, double r1, double r2);
    void drawFishCylinder(double h, double r1, double r2);

    // Opens the joint `name` (copied by the sinks that keep it) at the
    // current placement; endJoint() closes the one opened last. The figure
    // code pairs them as it pairs its matrix scopes.
    void beginJoint(const char* name);
    void endJoint();

private:
    void emit(PieceShape shape, const double* size, PieceTexture texture = PieceTexture::None);

    const SceneSinks& sinks;
    MatrixStack stack;
    Material currentMaterial;
};

// push() and pop() of the builder's matrix for the scope.
class PlacementScope : public MatrixScope {
public:
    explicit PlacementScope(SceneBuilder& builder) : MatrixScope(builder.matrix()) {}
};
