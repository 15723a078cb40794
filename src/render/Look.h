// The look of Armaton's renders, every constant named once here (and
// documented in docs/rendering.md): the two suns' strength and size, the
// sky, the ground, the exposure, the path length and the default samples.
// Radiance is in the renderer's units: a white Lambertian surface facing a
// sun of irradiance pi at right angles has radiance 1, the brightest the
// OpenGL view's lights make it.
#pragma once

#include "render/RenderMath.h"

namespace render {
namespace look {

// Each of the view's two directional lights (diffuse colour 1 in the view):
// irradiance on a surface facing it, W/m^2. pi * 0.8: a white surface facing
// one sun reflects radiance 0.8, leaving room for the sky's light below white.
constexpr double SunIrradiance = 0.8 * Pi;
// The suns' angular diameter, degrees: soft shadow edges (the real sun's is 0.53).
constexpr double SunAngularDiameter = 3.0;
// The sky: uniform radiance in every direction, a pale blue. It lights the
// scene's shadows (ambient light and occlusion) and is the picture's background.
constexpr Colour SkyRadiance{0.30, 0.36, 0.45};
// The ground plane's albedo: a neutral grey that catches the suns' shadows.
constexpr Colour GroundAlbedo{0.45, 0.45, 0.45};
// Linear radiance is multiplied by this before it is written as sRGB.
constexpr double Exposure = 1.0;
// The longest path: bounces after the camera's hit (Russian roulette ends
// most paths before; it starts after RouletteDepth bounces).
constexpr int MaxBounces = 8;
constexpr int RouletteDepth = 3;
// Samples per pixel of a render when none are asked for: a clean picture at
// the Model window's size (see docs/rendering.md for the noise measured).
constexpr int DefaultSamples = 256;

}  // namespace look
}  // namespace render
