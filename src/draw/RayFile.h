// Ray file writer: while a ray file is open in DrawState, every primitive
// writes a record of itself (transform, shape, material) instead of drawing.
// The file is written beside its target and moved into place on close, so a
// failed export never destroys the file that was there.
#pragma once

bool openRayFile(const char* path);   // warning line, then beginRayFile
bool beginRayFile(const char* path);  // opens and writes the header; false if not opened
void warnRayFileFormat();             // the format warning line on standard error
bool closeRayFile();                  // false if any write failed; safe when none is open
bool rayFileOpen();

void writeRayTransform();  // current modelview matrix, row by row
void writeRayMaterial();   // current diffuse colour, twice

// printf-style write to the open ray file (shape openings and closings).
void writeRayText(const char* format, ...) __attribute__((format(printf, 1, 2)));
