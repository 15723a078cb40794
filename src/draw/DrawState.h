// DrawState: the process-wide drawing state every primitive consults: drawing
// mode, tessellation quality and the current material colours. Created on
// first use, never destroyed. (Where the pieces go, screen or ray file, is
// the scene sinks' business: draw/SceneSink.h.)
#pragma once

enum DrawMode { Normal = 1, Wireframe = 2, FlatShaded = 3 };
enum Quality { High = 0, Medium = 1, Low = 2, Poor = 3 };

struct DrawState {
    static constexpr float DefaultAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float DefaultDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr float DefaultSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float DefaultShininess = 0.5f;

    int drawMode = Normal;                      // a DrawMode
    int quality = Medium;                       // a Quality
    float ambient[4] = {DefaultAmbient[0], DefaultAmbient[1], DefaultAmbient[2], DefaultAmbient[3]};
    float diffuse[4] = {DefaultDiffuse[0], DefaultDiffuse[1], DefaultDiffuse[2], DefaultDiffuse[3]};
    float specular[4] = {DefaultSpecular[0], DefaultSpecular[1], DefaultSpecular[2], DefaultSpecular[3]};
    float shininess = DefaultShininess;

    static DrawState& instance();

    // Back to the state at start-up (mode, quality and colours), for a tool
    // or test that draws several independent scenes in one process. No GL call.
    void reset();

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
