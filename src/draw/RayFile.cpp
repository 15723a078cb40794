// Ray files: the writer (header, transform, shape, material), the
// process-wide file of the viewer's export, and the reader.
#include "draw/RayFile.h"

#include "draw/DrawState.h"

#include <GL/gl.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// Turns pieces into text records and parses such text back into RayRecords. During an export,
// beginRayFile() puts the process-wide writer in the GL drawer's place, so each emitted piece
// reaches RayFileWriter::piece(), until closeRayFile() restores the sinks and commits the file.
// The reader compares text character by character and leaves only the numbers free, so writer
// strings, this header and the shape table must change together.
const char* const Header =
    "QRV-raytracer 1.0\n\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";

// The shape opening's format and its closing, which closes the shape's
// brace, one parenthesis per wrapper and the transform's.
struct ShapeFormat {
    const char* keyword;
    const char* opening;
    const char* closing;
    int numbers;
};

// The table's order must match the indices below. The reader uses whole entries, while the writer
// takes only the closing from here and spells the openings out in piece(), so an opening has to be
// edited in both places.
const ShapeFormat& shapeFormat(PieceShape shape) {
    static const ShapeFormat formats[] = {
        {"sphere", "scale(%f,%f,%f,sphere {", "}))", 3},
        {"box", "scale(%f,%f,%f,translate(0.5,0.5,0.5,box {", "})))", 3},
        {"cone", "cone { height=%f; bottom_radius=%f; top_radius=%f;", "})", 3},
        {"polymesh", "polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));", "})", 9},
    };
    switch (shape) {
    case PieceShape::Sphere: return formats[0];
    case PieceShape::Box: return formats[1];
    case PieceShape::Cylinder: return formats[2];
    case PieceShape::Triangle: break;
    }
    return formats[3];
}

}  // namespace

bool RayFileWriter::open(const char* path) {
    if (!path) return false;
    if (!file.open(path)) return false;
    std::fputs(Header, file.stream());
    return true;
}

bool RayFileWriter::commit() {
    if (!file.isOpen()) return true;
    return file.commit();
}

void RayFileWriter::discard() { file.discard(); }

// The order of the parts is the order readRecord() expects. A sphere of radius 2 gives the
// transform rows, "scale(2.000000,2.000000,2.000000,sphere {", the material block and "}))".
void RayFileWriter::piece(const ScenePiece& piece) {
    writeTransform(piece.modelview());
    const double* s = piece.size;
    switch (piece.shape) {
    case PieceShape::Sphere:
        // The scene language's sphere is the unit sphere: the radius is a scale.
        writeText("scale(%f,%f,%f,sphere {\n", s[0], s[0], s[0]);
        break;
    case PieceShape::Box:
        // ... and its box the unit cube about the origin: moved, then scaled.
        writeText("scale(%f,%f,%f,translate(0.5,0.5,0.5,box {\n", s[0], s[1], s[2]);
        break;
    case PieceShape::Cylinder:
        writeText("cone { height=%f; bottom_radius=%f; top_radius=%f;\n", s[0], s[1], s[2]);
        break;
    case PieceShape::Triangle:
        writeText("polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));\n",
                  s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
        break;
    }
    writeMaterial(piece.diffuse());
    writeText("%s\n", shapeFormat(piece.shape).closing);
}

// Row r takes elements r, r + 4, r + 8 and r + 12. After a translation by (1, 2, 3) alone, m[12]
// is 1 and the first row reads (1.000000,0.000000,0.000000,1.000000).
void RayFileWriter::writeTransform(const double* m) {
    // GL stores columns; the file holds rows, the translation in the last
    // column. The third row's five-space indent is part of the format.
    writeText("transform(\n"
              "    (%f,%f,%f,%f),\n"
              "    (%f,%f,%f,%f),\n"
              "     (%f,%f,%f,%f),\n"
              "    (%f,%f,%f,%f),\n",
              m[0], m[4], m[8], m[12],
              m[1], m[5], m[9], m[13],
              m[2], m[6], m[10], m[14],
              m[3], m[7], m[11], m[15]);
}

void RayFileWriter::writeMaterial(const float* d) {
    // The ambient line repeats the diffuse colour: the ray tracer's ambient
    // term is meant to follow the surface colour.
    writeText("material={\n"
              "    diffuse=(%f,%f,%f);\n"
              "    ambient=(%f,%f,%f);\n"
              "}\n",
              static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2]),
              static_cast<double>(d[0]), static_cast<double>(d[1]), static_cast<double>(d[2]));
}

// "%f" keeps six decimals, so a value read back is the rounded one: 0.1234567 returns as 0.123457.
void RayFileWriter::writeText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(file.stream(), format, args);
    va_end(args);
}

// ---------------------------------------------------------------- the export's file

namespace {

// The open file of the export, and the swap that puts its writer in the
// OpenGL drawer's place for as long as it is open.
struct OpenRayFile {
    RayFileWriter writer;
    std::unique_ptr<SceneSinkSwap> swap;
};

OpenRayFile& exportFile() {
    static OpenRayFile file;
    return file;
}

// Ends the process when no file is open, so callers can use the returned writer without a check.
RayFileWriter& openWriterOrBail() {
    RayFileWriter& writer = exportFile().writer;
    if (!writer.isOpen()) {
        std::fputs("No .ray file opened for writing, bailing out.\n", stderr);
        std::exit(-1);
    }
    return writer;
}

}  // namespace

void warnRayFileFormat() { std::fputs("Ray file format output is buggy (kwar)\n", stderr); }

bool openRayFile(const char* path) {
    warnRayFileFormat();
    return beginRayFile(path);
}

// An export still open is closed first, so that the new swap saves a list with the GL drawer in it
// and not the writer. The sinks are swapped only after the file has opened; on failure the view
// goes on drawing.
bool beginRayFile(const char* path) {
    if (!path) return false;
    OpenRayFile& file = exportFile();
    if (file.writer.isOpen()) closeRayFile();
    if (!file.writer.open(path)) return false;
    file.swap = std::make_unique<SceneSinkSwap>(glSceneSink(), file.writer);
    return true;
}

bool closeRayFile() {
    OpenRayFile& file = exportFile();
    // The sinks are restored before the commit, so drawing returns to the screen even when the
    // commit fails. With no export open this does nothing, and commit() returns true.
    file.swap.reset();
    return file.writer.commit();
}

bool rayFileOpen() { return exportFile().writer.isOpen(); }

void writeRayTransform() {
    RayFileWriter& writer = openWriterOrBail();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    writer.writeTransform(m);
}

void writeRayMaterial() { openWriterOrBail().writeMaterial(DrawState::instance().diffuse); }

// ---------------------------------------------------------------- the reader

namespace {

// Reads one text from front to back. The text is copied into the stream, but `error` refers to the
// caller's string, which must outlive the reader.
class RayFileReader {
public:
    RayFileReader(const std::string& text, std::string& error) : in(text), error(error) {}

    bool read(std::vector<RayRecord>& records) {
        if (!expect(Header, "the header")) return false;
        // The end of the text is accepted only here, between records, so a header alone gives an
        // empty list and success, while a record cut short fails inside readRecord(). A record is
        // stored only once complete, and its index counts from 0.
        while (in.peek() != EOF) {
            RayRecord record;
            if (!readRecord(record, records.size())) return false;
            records.push_back(record);
        }
        return true;
    }

private:
    bool fail(const std::string& what) {
        error = what;
        return false;
    }

    // Consumes exactly as many characters as `text` has, line breaks included. Near the end fewer
    // may arrive; trimming to gcount() keeps the padding zeros out of the message.
    bool expect(const std::string& text, const std::string& where) {
        std::string got(text.size(), '\0');
        in.read(got.data(), static_cast<std::streamsize>(text.size()));
        got.resize(static_cast<size_t>(in.gcount()));
        if (got != text) return fail("expected '" + text + "' in " + where + ", found '" + got + "'");
        return true;
    }

    // Reads one line that must match `format`, in which every number is "%f".
    static bool readNumbers(const std::string& line, const char* format, double* out, int count) {
        const std::string pattern(format);
        size_t pos = 0;
        int n = 0;
        const char* cursor = line.c_str();
        while (pos < pattern.size()) {
            if (pattern.compare(pos, 2, "%f") == 0) {
                char* end = nullptr;
                // Checked before the store, so a pattern with more numbers than `count` cannot
                // write past `out`.
                if (n == count) return false;
                out[n++] = std::strtod(cursor, &end);
                // strtod() leaves `end` at the start when it finds no number.
                if (end == cursor) return false;
                cursor = end;
                pos += 2;
            } else {
                // On a line that is too short the cursor stands on the terminating zero, which
                // equals no pattern character, so the walk stops there.
                if (*cursor != pattern[pos]) return false;
                ++cursor;
                ++pos;
            }
        }
        // Both too few numbers and text left over after the pattern are refused.
        return n == count && *cursor == '\0';
    }

    // getline() drops the line break, so formats passed here have none, unlike the strings given
    // to expect().
    bool readLine(const char* format, double* out, int count, const std::string& where) {
        std::string line;
        std::getline(in, line);
        if (!readNumbers(line, format, out, count)) return fail("bad " + where + ": '" + line + "'");
        return true;
    }

    bool readRecord(RayRecord& record, size_t index) {
        const std::string where = "record " + std::to_string(index);
        if (!expect("transform(\n", where)) return false;
        const char* rowFormats[4] = {"    (%f,%f,%f,%f),", "    (%f,%f,%f,%f),",
                                     "     (%f,%f,%f,%f),", "    (%f,%f,%f,%f),"};
        // Row r fills matrix[4r] to matrix[4r + 3], so the translation lands in elements 3, 7 and
        // 11.
        for (int r = 0; r < 4; ++r)
            if (!readLine(rowFormats[r], record.matrix + 4 * r, 4, "transform row in " + where)) return false;

        std::string opening;
        std::getline(in, opening);
        const ShapeFormat* shape = nullptr;
        double numbers[9];
        // Sphere and box openings both start with "scale(" and three numbers. A box line therefore
        // fills `numbers` in the sphere attempt before failing at "translate", and the box attempt
        // writes them again.
        for (PieceShape s : {PieceShape::Sphere, PieceShape::Box, PieceShape::Cylinder, PieceShape::Triangle}) {
            const ShapeFormat& format = shapeFormat(s);
            if (readNumbers(opening, format.opening, numbers, format.numbers)) {
                shape = &format;
                break;
            }
        }
        if (!shape) return fail("unknown shape opening '" + opening + "' in " + where);
        record.shape = shape->keyword;
        record.shapeNumbers.assign(numbers, numbers + shape->numbers);

        if (!expect("material={\n", where)) return false;
        if (!readLine("    diffuse=(%f,%f,%f);", record.diffuse, 3, "diffuse colour in " + where) ||
            !readLine("    ambient=(%f,%f,%f);", record.ambient, 3, "ambient colour in " + where))
            return false;
        // The closing has to belong to the opening found above: a box record ending in the
        // sphere's "}))" is refused.
        return expect("}\n", where) && expect(std::string(shape->closing) + "\n", where);
    }

    std::istringstream in;
    std::string& error;
};

}  // namespace

// Both outputs are cleared first, so nothing from an earlier call remains and `error` is empty
// after success.
bool parseRayFile(const std::string& text, std::vector<RayRecord>& records, std::string& error) {
    records.clear();
    error.clear();
    return RayFileReader(text, error).read(records);
}
