// DrawState: the process-wide drawing state every primitive consults: drawing
// mode, tessellation quality, the current material colours and, during a ray
// export, the open ray file. Created on first use, never destroyed.
#pragma once

#include "image/AtomicFile.h"

enum DrawMode { Normal = 1, Wireframe = 2, FlatShaded = 3 };
enum Quality { High = 0, Medium = 1, Low = 2, Poor = 3 };

struct DrawState {
    AtomicFile rayFile;                         // open only during a ray export
    int drawMode = Normal;                      // a DrawMode
    int quality = Medium;                       // a Quality
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 0.5f;

    static DrawState& instance();

    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

private:
    DrawState() = default;
};

// Material setters: store the colour (alpha 1) and, in Normal mode, send it to
// GL as the front-and-back material; in the other modes only the diffuse
// setter makes a GL call (glColor3f). Components in [0, 1] by convention.
void setAmbientColor(float r, float g, float b);
void setDiffuseColor(float r, float g, float b);
void setSpecularColor(float r, float g, float b);
void setShininess(float s);

void setDrawMode(int mode);      // a DrawMode; stored only
void setQuality(int quality);    // a Quality; stored only
void applyDrawMode();            // polygon mode and shade model from drawMode

// Slices and stacks of the curved primitives for the current quality:
// 32, 20, 12, 8 for High..Poor; a value outside the four draws at Medium.
int qualityDivisions();
