// Ray files: the text scene description for a ray tracer, written and read
// here from one table of the format's pieces. The writer is a scene sink:
// standing where a view's OpenGL drawer stood (or alone, with no window at
// all), it writes a record of every piece (transform, shape, material). The
// file goes through AtomicFile: it appears under its name only when
// complete, and a failed export never destroys the file that was there. The
// reader parses a file this writer made, record by record.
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

    // The pieces of a record.
    void writeTransform(const Matrix4& placement);  // written row by row
    void writeMaterial(const float* diffuse);       // the diffuse colour, twice

private:
    void writeFormatted(const char* format, const double* numbers);  // every "%f" from `numbers`, in order
    AtomicFile file;
};

// The format's warning line on standard error, which every export of the
// viewer prints first, whatever its outcome.
void warnRayFileFormat();

// The process-wide ray file of an export made piece by piece: opened (with
// the warning line), written a record piece at a time, closed. Writing a
// piece with none open is a fault of the caller: a message on standard
// error and exit status -1.
bool openRayFile(const char* path);  // false (errno set) if not opened
bool closeRayFile();                 // false if any write failed; safe when none is open
bool rayFileOpen();
void writeRayTransform(const Matrix4& placement);
void writeRayMaterial(const float* diffuse);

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
