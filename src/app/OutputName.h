// Output file names of the batch exporter. An output name given with
// --frames may carry one printf-style integer conversion ("frame%03d.bmp");
// it is checked and split here, so that no text from the command line is
// ever handed to printf as a format. Without one, the frame number goes
// before the extension ("walk.ray" -> "walk_0000.ray").
#pragma once

#include <string>

class FramePattern {
public:
    // Splits `text` into literal text and at most one integer conversion
    // "%[flags][width][.precision]d" (or i; flags from "-+ 0", width and
    // precision at most two digits). "%%" stands for a literal '%'. False,
    // with a one-line reason in `error`, for any other use of '%'.
    static bool parse(const std::string& text, FramePattern& pattern, std::string& error);

    bool hasConversion() const { return !conversion.empty(); }

    // The name of one frame's file: the conversion filled in with `frame`,
    // or, without one, "_" and the frame in at least four digits before the
    // extension. `insert` is literal text put before the extension of the
    // name, ahead of an added frame number ("walk.ray", "_sit" ->
    // "walk_sit_0007.ray"; "f%03d.bmp", "_sit" -> "f007_sit.bmp").
    std::string fileName(int frame, const std::string& insert = "") const;  // frame >= 0

private:
    std::string prefix;      // literal, "%%" already turned into '%'
    std::string conversion;  // a checked conversion such as "%03d"; empty when none
    std::string suffix;      // literal
};

// `path` with `text` inserted before the extension of its last component
// ("out.ray", "_a" -> "out_a.ray"; "out" -> "out_a"; "dir.v2/out" -> "dir.v2/out_a").
// A leading dot of the last component does not start an extension.
std::string insertBeforeExtension(const std::string& path, const std::string& text);

// The last component of `path` without its extension ("poses/walk.pos" -> "walk").
std::string poseStem(const std::string& path);
