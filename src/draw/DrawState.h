// DrawState: how a view's OpenGL drawer draws the pieces it is handed: the
// drawing mode and the tessellation quality, which the View menu sets. The
// scene itself knows nothing of them: they are the drawer's business (a ray
// file or a render does not depend on them).
#pragma once

enum DrawMode { Normal = 1, Wireframe = 2, FlatShaded = 3 };
enum Quality { High = 0, Medium = 1, Low = 2, Poor = 3 };

struct DrawState {
    int drawMode = Normal;  // a DrawMode
    int quality = Medium;   // a Quality

    void reset() { *this = DrawState(); }  // as at start-up
};

// Slices and stacks of the curved pieces at a quality: 32, 20, 12, 8 for
// High..Poor; a value outside the four draws at Medium.
int qualityDivisions(int quality);

// Polygon mode and shade model for a DrawMode (fill and smooth; line and
// flat; fill and flat). Any other value leaves OpenGL as it is.
void applyDrawMode(int drawMode);
