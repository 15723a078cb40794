// Drawing primitives: the only way the model puts geometry on screen or into
// a file. Each applies the drawing mode, then hands its piece to the scene
// sinks attached to the draw (normally the OpenGL drawer; during a ray export
// the ray-file writer), which take its placement from the current modelview
// matrix. Arguments in model units.
#pragma once

void drawSphere(double r);                  // centred on the origin
void drawBox(double x, double y, double z);  // corner at the origin, opposite corner (x, y, z)
void drawCylinder(double h, double r1, double r2);  // along +z: r1 at z = 0, r2 at z = h
void drawTriangle(double x1, double y1, double z1,
                  double x2, double y2, double z2,
                  double x3, double y3, double z3);
