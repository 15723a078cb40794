// Ray files: the format's table, the writer (header, transform, shape,
// material), the process-wide file of an export, and the reader.
#include "draw/RayFile.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// ---------------------------------------------------------------- the format

const char* const Header =
    "QRV-raytracer 1.0\n\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";

// The transform's lines: "transform(", then the matrix row by row (the
// translation in the last column). The third row's five-space indent is
// part of the format.
const char* const TransformOpening = "transform(";
// Each row ends in a comma because the shape follows as the last argument of transform(. The
// writer and the reader share these strings, so a change here also changes which existing files
// can be read.
const char* const TransformRows[4] = {"    (%f,%f,%f,%f),", "    (%f,%f,%f,%f),", "     (%f,%f,%f,%f),",
                                      "    (%f,%f,%f,%f),"};
// The material's lines: the ambient line repeats the diffuse colour (the
// ray tracer's ambient term is meant to follow the surface colour).
const char* const MaterialOpening = "material={";
const char* const DiffuseLine = "    diffuse=(%f,%f,%f);";
const char* const AmbientLine = "    ambient=(%f,%f,%f);";
const char* const MaterialClosing = "}";

// A shape's opening line and its closing, which closes the shape's brace,
// one parenthesis per wrapper and the transform's. The scene language's
// sphere is the unit sphere (the radius is a scale) and its box the unit
// cube about the origin (moved, then scaled).
struct ShapeFormat {
    PieceShape shape;
    const char* keyword;
    const char* opening;  // every number "%f"
    // Must equal the count of "%f" in `opening`: the writer fills this many numbers, and the
    // reader rejects a line with more or fewer.
    int numbers;
    int sizeOf[9];        // the piece size each number is
    const char* closing;
};

// For a box of sides 2, 3, 4 the cube about the origin is moved by 0.5 to span 0 to 1, then scaled
// to span 0 to 2, 3 and 4. Its closing "})))" ends the box's brace, translate, scale and
// transform.
const ShapeFormat shapeFormats[] = {
    {PieceShape::Sphere, "sphere", "scale(%f,%f,%f,sphere {", 3, {0, 0, 0}, "}))"},
    {PieceShape::Box, "box", "scale(%f,%f,%f,translate(0.5,0.5,0.5,box {", 3, {0, 1, 2}, "})))"},
    {PieceShape::Cylinder, "cone", "cone { height=%f; bottom_radius=%f; top_radius=%f;", 3, {0, 1, 2}, "})"},
    {PieceShape::Triangle, "polymesh", "polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));", 9,
     {0, 1, 2, 3, 4, 5, 6, 7, 8}, "})"},
};

const ShapeFormat& shapeFormat(PieceShape shape) {
    for (const ShapeFormat& format : shapeFormats)
        if (format.shape == shape) return format;
    return shapeFormats[0];
}

}  // namespace

// ---------------------------------------------------------------- the writer

bool RayFileWriter::open(const char* path) {
    if (!path) return false;
    if (!file.open(path)) return false;
    // Written on opening, so an export with no pieces is still a file the reader accepts, with
    // zero records.
    std::fputs(Header, file.stream());
    return true;
}

bool RayFileWriter::commit() {
    // Nothing open counts as success, so closing twice is harmless.
    if (!file.isOpen()) return true;
    return file.commit();
}

void RayFileWriter::discard() { file.discard(); }

// Copies the format, replacing each "%f" by the next number, and ends the line, so the format
// strings carry no newline of their own. `numbers` may be null when the format has no "%f". Six
// decimals are kept: 1/3 is written as 0.333333 and 0.0000001 as 0.000000.
void RayFileWriter::writeFormatted(const char* format, const double* numbers) {
    FILE* out = file.stream();
    int n = 0;
    for (const char* c = format; *c; ++c) {
        if (c[0] == '%' && c[1] == 'f') {
            std::fprintf(out, "%f", numbers[n++]);
            // Steps onto the 'f'; the loop's own increment then passes it.
            ++c;
        } else {
            std::fputc(*c, out);
        }
    }
    std::fputc('\n', out);
}

// The material goes between the shape's opening and closing because it belongs inside the shape's
// brace. readRecord() expects exactly this order.
void RayFileWriter::piece(const ScenePiece& piece) {
    writeTransform(piece.placement);
    const ShapeFormat& format = shapeFormat(piece.shape);
    double numbers[9];
    // A sphere's table row repeats size 0, so radius 2 is written as scale(2,2,2).
    for (int i = 0; i < format.numbers; ++i) numbers[i] = piece.size[format.sizeOf[i]];
    writeFormatted(format.opening, numbers);
    writeMaterial(piece.diffuse());
    writeFormatted(format.closing, nullptr);
}

void RayFileWriter::writeTransform(const Matrix4& m) {
    writeFormatted(TransformOpening, nullptr);
    for (int r = 0; r < 4; ++r) {
        const double row[4] = {m(r, 0), m(r, 1), m(r, 2), m(r, 3)};
        writeFormatted(TransformRows[r], row);
    }
}

void RayFileWriter::writeMaterial(const float* d) {
    // Widened to double because writeFormatted() takes doubles.
    const double colour[3] = {d[0], d[1], d[2]};
    writeFormatted(MaterialOpening, nullptr);
    writeFormatted(DiffuseLine, colour);
    writeFormatted(AmbientLine, colour);
    writeFormatted(MaterialClosing, nullptr);
}

// ---------------------------------------------------------------- the export's file

namespace {

RayFileWriter& exportFile() {
    // Created on first use and shared by all the export functions below, so there is one export
    // file per process.
    static RayFileWriter writer;
    return writer;
}

// Returns only when a file is open and otherwise ends the process, so callers use the result
// unchecked.
RayFileWriter& openWriterOrBail() {
    RayFileWriter& writer = exportFile();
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
    if (!path) return false;
    RayFileWriter& writer = exportFile();
    // An export still open is committed before the new one starts. A null path has already
    // returned above and leaves it open.
    if (writer.isOpen()) closeRayFile();
    return writer.open(path);
}

bool closeRayFile() { return exportFile().commit(); }

bool rayFileOpen() { return exportFile().isOpen(); }

void writeRayTransform(const Matrix4& placement) { openWriterOrBail().writeTransform(placement); }

void writeRayMaterial(const float* diffuse) { openWriterOrBail().writeMaterial(diffuse); }

// ---------------------------------------------------------------- the reader

namespace {

// Reads back what the writer produces: all text between the numbers must match character for
// character, including spaces and line ends. It stops at the first mismatch, with the reason in
// `error`, which is held by reference and must outlive the reader.
class RayFileReader {
public:
    RayFileReader(const std::string& text, std::string& error) : in(text), error(error) {}

    bool read(std::vector<RayRecord>& records) {
        if (!expect(Header, "the header")) return false;
        // Anything after a record must be another record, so even a blank line at the end is an
        // error.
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

    bool expect(const std::string& text, const std::string& where) {
        std::string got(text.size(), '\0');
        in.read(got.data(), static_cast<std::streamsize>(text.size()));
        // Near the end of the text fewer characters arrive. Cutting to the count read makes the
        // comparison fail and lets the message show what was really there.
        got.resize(static_cast<size_t>(in.gcount()));
        if (got != text) return fail("expected '" + text + "' in " + where + ", found '" + got + "'");
        return true;
    }

    // Whether `line` matches `format`, in which every number is "%f".
    static bool readNumbers(const std::string& line, const char* format, double* out, int count) {
        const std::string pattern(format);
        size_t pos = 0;
        int n = 0;
        const char* cursor = line.c_str();
        while (pos < pattern.size()) {
            if (pattern.compare(pos, 2, "%f") == 0) {
                char* end = nullptr;
                // Checked before the write, so a pattern with more numbers than `count` cannot run
                // past `out`.
                if (n == count) return false;
                // strtod() skips leading spaces and takes forms such as 1e3, so numbers are
                // matched more loosely than the text around them.
                out[n++] = std::strtod(cursor, &end);
                if (end == cursor) return false;
                cursor = end;
                pos += 2;
            } else {
                // At the end of the line the cursor is on the terminating zero, which matches no
                // pattern character, so the walk stops there.
                if (*cursor != pattern[pos]) return false;
                ++cursor;
                ++pos;
            }
        }
        // The whole line must be used up: a trailing space or carriage return is a mismatch.
        return n == count && *cursor == '\0';
    }

    bool readLine(const char* format, double* out, int count, const std::string& where) {
        std::string line;
        std::getline(in, line);
        if (!readNumbers(line, format, out, count)) return fail("bad " + where + ": '" + line + "'");
        return true;
    }

    bool readRecord(RayRecord& record, size_t index) {
        const std::string where = "record " + std::to_string(index);
        if (!expect(std::string(TransformOpening) + "\n", where)) return false;
        for (int r = 0; r < 4; ++r)
            if (!readLine(TransformRows[r], record.matrix + 4 * r, 4, "transform row in " + where)) return false;

        std::string opening;
        std::getline(in, opening);
        const ShapeFormat* shape = nullptr;
        double numbers[9];
        for (const ShapeFormat& format : shapeFormats) {
            // Each attempt starts filling `numbers` afresh, so what a failed format left behind is
            // overwritten by the one that matches.
            if (readNumbers(opening, format.opening, numbers, format.numbers)) {
                shape = &format;
                break;
            }
        }
        if (!shape) return fail("unknown shape opening '" + opening + "' in " + where);
        record.shape = shape->keyword;
        // Kept as they stand in the file: a sphere yields its three scale factors, not one radius.
        record.shapeNumbers.assign(numbers, numbers + shape->numbers);

        if (!expect(std::string(MaterialOpening) + "\n", where)) return false;
        if (!readLine(DiffuseLine, record.diffuse, 3, "diffuse colour in " + where) ||
            !readLine(AmbientLine, record.ambient, 3, "ambient colour in " + where))
            return false;
        // The closing must be that of the shape whose opening matched, so a box closed like a
        // sphere is rejected.
        return expect(std::string(MaterialClosing) + "\n", where) && expect(std::string(shape->closing) + "\n", where);
    }

    std::istringstream in;
    std::string& error;
};

}  // namespace

// On failure `records` keeps those read before the bad one, so callers must check the result and
// not just the list.
bool parseRayFile(const std::string& text, std::vector<RayRecord>& records, std::string& error) {
    records.clear();
    error.clear();
    return RayFileReader(text, error).read(records);
}
