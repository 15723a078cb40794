// Ray file writer: header, transform opening and material record. The file
// goes through AtomicFile, so it appears under its name only when complete.
#include "draw/RayFile.h"

#include "draw/DrawState.h"

#include <GL/gl.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

FILE* openStreamOrBail() {
    FILE* out = DrawState::instance().rayFile.stream();
    if (!out) {
        std::fputs("No .ray file opened for writing, bailing out.\n", stderr);
        std::exit(-1);
    }
    return out;
}

}  // namespace

void warnRayFileFormat() { std::fputs("Ray file format output is buggy (kwar)\n", stderr); }

bool openRayFile(const char* path) {
    warnRayFileFormat();
    return beginRayFile(path);
}

bool beginRayFile(const char* path) {
    if (!path) return false;
    AtomicFile& file = DrawState::instance().rayFile;
    if (file.isOpen()) closeRayFile();
    if (!file.open(path)) return false;
    std::fputs("QRV-raytracer 1.0\n\n", file.stream());
    std::fputs("camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n", file.stream());
    std::fputs("directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n", file.stream());
    return true;
}

bool closeRayFile() {
    AtomicFile& file = DrawState::instance().rayFile;
    if (!file.isOpen()) return true;
    return file.commit();
}

bool rayFileOpen() { return DrawState::instance().rayFile.isOpen(); }

void writeRayTransform() {
    FILE* out = openStreamOrBail();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // GL stores columns; the file holds rows, the translation in the last
    // column. The third row's five-space indent is part of the format.
    std::fprintf(out,
                 "transform(\n"
                 "    (%f,%f,%f,%f),\n"
                 "    (%f,%f,%f,%f),\n"
                 "     (%f,%f,%f,%f),\n"
                 "    (%f,%f,%f,%f),\n",
                 m[0], m[4], m[8], m[12],
                 m[1], m[5], m[9], m[13],
                 m[2], m[6], m[10], m[14],
                 m[3], m[7], m[11], m[15]);
}

void writeRayMaterial() {
    FILE* out = openStreamOrBail();
    const float* d = DrawState::instance().diffuse;
    // The ambient line repeats the diffuse colour: the ray tracer's ambient
    // term is meant to follow the surface colour.
    std::fprintf(out,
                 "material={\n"
                 "    diffuse=(%f,%f,%f);\n"
                 "    ambient=(%f,%f,%f);\n"
                 "}\n",
                 static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2]),
                 static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2]));
}

void writeRayText(const char* format, ...) {
    FILE* out = openStreamOrBail();
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}
