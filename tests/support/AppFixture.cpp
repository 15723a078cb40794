// Test support: the application fixture and a reader for ray files.
#include "support/AppFixture.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "model/BearFishModel.h"
#include "model/Controls.h"
#include "support/GlTestWindow.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

ControlSpec testControls[ControlCount];
bool initialised = false;

}  // namespace

ArmatonWindows& initApplication() {
    if (!initialised) {
        fillControlTable(testControls);
        ArmatonApplication::instance().init(createBearFishModel, testControls, ControlCount);
        initialised = true;
    }
    return *ArmatonApplication::instance().getWindows();
}

ArmatonWindows& showApplication() {
    ArmatonWindows& windows = initApplication();
    Fl::visual(FL_DOUBLE);
    windows.show();
    for (int i = 0; i < 300 && !windows.view->shown(); ++i) Fl::wait(0.01);
    Fl::flush();
    windows.view->make_current();
    return windows;
}

std::string exportRayText(const std::string& path) {
    ArmatonWindows& windows = showApplication();
    EXPECT_TRUE(windows.exportRayFile(path.c_str()));
    return readFileText(path);
}

namespace {

bool expectText(std::istream& in, const std::string& text) {
    std::string got(text.size(), '\0');
    in.read(got.data(), static_cast<std::streamsize>(text.size()));
    if (got != text) {
        ADD_FAILURE() << "expected '" << text << "' in ray file, found '" << got << "'";
        return false;
    }
    return true;
}

bool readNumbers(std::istream& in, const char* format, double* out, int count) {
    // Reads `count` numbers of a printf-like line where every number is "%f".
    std::string line;
    std::getline(in, line);
    std::string pattern(format);
    size_t pos = 0;
    int n = 0;
    const char* cursor = line.c_str();
    while (pos < pattern.size()) {
        if (pattern.compare(pos, 2, "%f") == 0) {
            char* end = nullptr;
            out[n++] = std::strtod(cursor, &end);
            if (end == cursor) return false;
            cursor = end;
            pos += 2;
        } else {
            if (*cursor != pattern[pos]) return false;
            ++cursor;
            ++pos;
        }
    }
    return n == count && *cursor == '\0';
}

}  // namespace

std::vector<RayRecord> parseRayRecords(const std::string& text) {
    std::vector<RayRecord> records;
    std::istringstream in(text);
    const std::string header =
        "QRV-raytracer 1.0\n\n"
        "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
        "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";
    if (!expectText(in, header)) return records;
    while (in.peek() != EOF) {
        RayRecord record;
        if (!expectText(in, "transform(\n")) return records;
        const char* rowFormats[4] = {"    (%f,%f,%f,%f),", "    (%f,%f,%f,%f),",
                                     "     (%f,%f,%f,%f),", "    (%f,%f,%f,%f),"};
        for (int r = 0; r < 4; ++r) {
            if (!readNumbers(in, rowFormats[r], record.matrix + 4 * r, 4)) {
                ADD_FAILURE() << "bad transform row " << r << " in record " << records.size();
                return records;
            }
        }
        std::string opening;
        std::getline(in, opening);
        double numbers[9];
        std::string closing;
        if (std::istringstream s(opening); readNumbers(s, "scale(%f,%f,%f,sphere {", numbers, 3)) {
            record.shape = "sphere";
            closing = "}))\n";
            record.shapeNumbers.assign(numbers, numbers + 3);
        } else if (std::istringstream s(opening);
                   readNumbers(s, "scale(%f,%f,%f,translate(0.5,0.5,0.5,box {", numbers, 3)) {
            record.shape = "box";
            closing = "})))\n";
            record.shapeNumbers.assign(numbers, numbers + 3);
        } else if (std::istringstream s(opening);
                   readNumbers(s, "cone { height=%f; bottom_radius=%f; top_radius=%f;", numbers, 3)) {
            record.shape = "cone";
            closing = "})\n";
            record.shapeNumbers.assign(numbers, numbers + 3);
        } else if (std::istringstream s(opening);
                   readNumbers(s, "polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));",
                               numbers, 9)) {
            record.shape = "polymesh";
            closing = "})\n";
            record.shapeNumbers.assign(numbers, numbers + 9);
        } else {
            ADD_FAILURE() << "unknown shape opening '" << opening << "' in record " << records.size();
            return records;
        }
        if (!expectText(in, "material={\n")) return records;
        if (!readNumbers(in, "    diffuse=(%f,%f,%f);", record.diffuse, 3) ||
            !readNumbers(in, "    ambient=(%f,%f,%f);", record.ambient, 3)) {
            ADD_FAILURE() << "bad material in record " << records.size();
            return records;
        }
        if (!expectText(in, "}\n") || !expectText(in, closing)) return records;
        records.push_back(record);
    }
    return records;
}
