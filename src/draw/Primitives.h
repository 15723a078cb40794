// Drawing primitives: the only way the model puts geometry on screen or into
// a ray file. Each applies the drawing mode, then either writes its ray record
// (a ray file is open) or draws in immediate mode in its local frame, taking
// its placement from the current modelview matrix. Arguments in model units.
#pragma once

void drawSphere(double r);                  // centred on the origin
void drawBox(double x, double y, double z);  // corner at the origin, opposite corner (x, y, z)
void drawCylinder(double h, double r1, double r2);  // along +z: r1 at z = 0, r2 at z = h
void drawTriangle(double x1, double y1, double z1,
                  double x2, double y2, double z2,
                  double x3, double y3, double z3);

// Building blocks shared with the textured primitives.
void writeSphereRecord(double r);
void writeCylinderRecord(double h, double r1, double r2);
void drawSphereGeometry(double r);
void drawCylinderGeometry(double h, double r1, double r2);
