// Output file names: frame patterns checked and filled in without handing
// the user's text to printf, and names with a pose or frame inserted.
#include "app/OutputName.h"

#include <cctype>  // for: isdigit()
#include <cstdio>  // for: snprintf()

namespace {

constexpr int MinimumFrameDigits = 4;  // "walk_0000.ray"
constexpr int MaxSpecDigits = 2;       // width and precision of a conversion

// Reads at most MaxSpecDigits digits at text[i]; false if there are more.
bool skipDigits(const std::string& text, size_t& i) {
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start <= static_cast<size_t>(MaxSpecDigits);
}

std::string formatFrame(const std::string& conversion, int frame) {
    // The conversion is one checked "%[flags][width][.precision]d": its
    // output is at most 99 characters plus a sign.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, conversion.c_str(), frame);
    return buffer;
}

}  // namespace

bool FramePattern::parse(const std::string& text, FramePattern& pattern, std::string& error) {
    FramePattern result;
    std::string* literal = &result.prefix;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *literal += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *literal += '%';
            ++i;
            continue;
        }
        const size_t start = i++;
        while (i < text.size() && std::string("-+ 0").find(text[i]) != std::string::npos) ++i;
        bool fits = skipDigits(text, i);
        if (i < text.size() && text[i] == '.') {
            ++i;
            fits = skipDigits(text, i) && fits;
        }
        if (i >= text.size() || (text[i] != 'd' && text[i] != 'i')) {
            error = "'%' must start one integer conversion such as %04d (write %% for a percent sign)";
            return false;
        }
        if (!fits) {
            error = "the frame number's width is limited to two digits";
            return false;
        }
        if (result.hasConversion()) {
            error = "only one frame number conversion is allowed";
            return false;
        }
        result.conversion = text.substr(start, i + 1 - start);
        literal = &result.suffix;
    }
    pattern = result;
    return true;
}

std::string FramePattern::fileName(int frame, const std::string& insert) const {
    if (hasConversion()) return insertBeforeExtension(prefix + formatFrame(conversion, frame) + suffix, insert);
    char number[32];
    std::snprintf(number, sizeof number, "_%0*d", MinimumFrameDigits, frame);
    return insertBeforeExtension(prefix, insert + number);
}

std::string insertBeforeExtension(const std::string& path, const std::string& text) {
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart) return path + text;
    return path.substr(0, dot) + text + path.substr(dot);
}

std::string poseStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}
