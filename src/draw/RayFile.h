// Ray files: the text scene description for a ray tracer, written and read
// here. The writer is a scene sink: while a ray file is open it stands where
// the OpenGL drawer stood, so every primitive the view draws writes a record
// of itself (transform, shape, material) instead of drawing. The file goes
// through AtomicFile: it appears under its name only when complete, and a
// failed export never destroys the file that was there. The reader parses a
// file this writer made, record by record.
#pragma once

#include "draw/SceneSink.h"
#include "image/AtomicFile.h"

#include <string>
#include <vector>

// Writes one ray file: the fixed header at open, then one record per piece.
class RayFileWriter : public SceneSink {
public:
    bool open(const char* path);  // header written; false (errno set) when not created
    bool commit();                // false if any write failed; the target is then untouched
    void discard();               // drops the file; the target is untouched
    bool isOpen() const { return file.isOpen(); }

    void piece(const ScenePiece& piece) override;  // the piece's record

    // The pieces of a record, for the primitives' shapes and for tests.
    void writeTransform(const double* modelview);  // GL's column-major matrix, written row by row
    void writeMaterial(const float* diffuse);      // the diffuse colour, twice
    void writeText(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    AtomicFile file;
};

// The process-wide ray file of the "Save Raytracer File" export. While it is
// open its writer replaces the OpenGL drawer among the scene sinks.
bool openRayFile(const char* path);   // warning line, then beginRayFile
bool beginRayFile(const char* path);  // opens and writes the header; false (errno set) if not opened
void warnRayFileFormat();             // the format warning line on standard error
bool closeRayFile();                  // false if any write failed; safe when none is open
bool rayFileOpen();

// Record pieces for the current GL modelview matrix and DrawState's diffuse
// colour, into the open file. With none open: a message and exit status -1.
void writeRayTransform();
void writeRayMaterial();

// One record of a ray file: its shape keyword, its transform and material.
struct RayRecord {
    std::string shape;                // "sphere", "box", "cone" or "polymesh"
    double matrix[16];                // rows as written: the translation in the last column
    std::vector<double> shapeNumbers; // the numbers of the shape opening, in order
    double diffuse[3];
    double ambient[3];
};

// Parses a ray file's text as this writer makes it: the header, then records.
// False, with the first problem and the record it is in described in
// `error`, at the first text that does not follow the format; `records` then
// holds the records before it.
bool parseRayFile(const std::string& text, std::vector<RayRecord>& records, std::string& error);
