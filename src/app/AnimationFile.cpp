// Animation files: the writer (position-file lines under each key line) and
// a strict reader that names the first thing it did not expect.
#include "app/AnimationFile.h"

#include "app/PositionFile.h"
#include "image/AtomicFile.h"

#include <cerrno>     // for: errno
#include <cfloat>     // for: FLT_MAX
#include <charconv>   // for: from_chars(), to_chars()
#include <cmath>      // for: fabs()
#include <cstring>    // for: strerror()
#include <fstream>
#include <string_view>
#include <sys/stat.h>  // for: stat()
#include <vector>

namespace {

// The writer and the error messages use this text whole, while settings() compares the words
// "camera", "not" and "keyed" one by one, so any spacing between them is read. A change of wording
// has to be made in both places.
const char* const CameraKeyed = "camera keyed";
const char* const CameraNotKeyed = "camera not keyed";
const char* const KeyWord = "key";

// Same order as the numbers of the camera line and as the pointer array in keyPose(), which uses
// one index for both.
const char* const cameraNumberNames[7] = {"the camera's elevation", "the camera's azimuth", "the camera's dolly",
                                          "the camera's twist", "the camera's look-at x", "the camera's look-at y",
                                          "the camera's look-at z"};

// The text is a view into the line it was split from, so a token is valid until that string
// changes. Reader refills its line and its tokens together for this reason.
struct Token {
    std::string_view text;
    int column;  // from 1
};

// Counting '\r' as a space lets files with "\r\n" line ends read like the others, since getline()
// removes just the '\n'.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits `line` into `tokens` (cleared first, its storage kept).
void tokensOf(const std::string& line, std::vector<Token>& tokens) {
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        // Spaces at the end of a line leave i equal to start and give no token, so a token's text
        // has at least one character. "key 40" gives "key" at column 1 and "40" at column 5.
        if (i > start) tokens.push_back({std::string_view(line).substr(start, i - start), static_cast<int>(start) + 1});
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as people and printf write them: an optional sign,
// digits with an optional point (or a point and digits), an optional
// exponent. No "nan", "inf" or hexadecimal.
bool isDecimal(std::string_view text) {
    // Walks sign, digits, point, digits and exponent in turn, each step moving i past what it
    // accepts. "-.5e3" passes; ".", "+" and "1e" do not.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // The count covers both sides of the point, so "5." and ".5" pass but a lone sign or point
    // fails.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Anything left over refuses the whole word: "0x10" stops at the "x" and "1.5mm" at the first
    // "m".
    return i == text.size();
}

// Whether `text` is the index `index` in decimal digits, as written.
bool isIndex(std::string_view text, int index) {
    // Room for the longest 32-bit int, "-2147483648" (11 characters). to_chars() writes no
    // terminating null, so the length comes from the pointer it returns.
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, index);
    // Comparing text, not values, refuses "07" and "+7" where "7" is due.
    return text == std::string_view(digits, static_cast<size_t>(written.ptr - digits));
}

// isDecimal() would refuse these words too; testing for them first lets number() say that a finite
// number is wanted.
bool looksInfinite(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    std::string lower;
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// A word of the file as a message shows it: quoted, cut after 40 bytes,
// control characters (a picture opened by mistake) shown as "?".
std::string quoted(std::string_view text) {
    constexpr size_t Longest = 40;
    std::string shown(text.substr(0, Longest));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (text.size() > Longest) shown += "...";
    return "\"" + shown + "\"";
}

// A reader for one pass over one stream. Each parsing step returns true to go on, or records a
// position and message through fail() and returns false, which its callers pass straight up, so
// the error reported is the first one met.
class Reader {
public:
    Reader(std::istream& in, const std::string& name) : in(in), name(name) {}

    // The animation is built in a local and moved into the result on success, so a file that fails
    // halfway leaves no partial keys in the result.
    AnimationRead read() {
        AnimationRead result;
        KeyedAnimation animation;
        if (readAll(animation)) {
            result.ok = true;
            result.animation = std::move(animation);
        } else {
            result.error = name + ":" + std::to_string(failLine) + ":" + std::to_string(failColumn) + ": " + message;
            result.line = failLine;
            result.column = failColumn;
        }
        return result;
    }

private:
    std::istream& in;
    // Held by reference, like the stream: both must outlive the reader.
    const std::string& name;
    std::string line;
    int lineNumber = 0;
    // Set once the end is reached, so that asking again does not push lineNumber further past the
    // last line.
    bool atEnd = false;
    std::vector<Token> tokens;

    int failLine = 0, failColumn = 0;
    std::string message;

    // Takes the line number from the current state, so it must be called before another line is
    // read. It returns false so that a caller can report and give up in one statement.
    bool fail(int column, std::string what) {
        failLine = lineNumber;
        failColumn = column;
        message = std::move(what);
        return false;
    }

    // Where the next thing was expected on this line: after its last character.
    int endColumn() const {
        // For "key 40" followed by two spaces this gives column 7, just after the "0"; for an
        // empty line it gives 1.
        size_t end = line.size();
        while (end > 0 && isSpace(line[end - 1])) --end;
        return static_cast<int>(end) + 1;
    }

    // The next line that is not blank or a comment ("#" first), split into
    // tokens; false at the end of the input (the line number then points
    // past the last line).
    bool nextLine() {
        while (std::getline(in, line)) {
            ++lineNumber;
            tokensOf(line, tokens);
            // A "#" starts a comment only as the first character of the first word. After other
            // words it is a word like any other, and expectLineEnd() refuses it.
            if (!tokens.empty() && tokens[0].text[0] != '#') return true;
        }
        if (!atEnd) {
            atEnd = true;
            ++lineNumber;
            line.clear();
            tokens.clear();
        }
        return false;
    }

    // `used` is how many words the caller has consumed; the error points at the first one beyond
    // them.
    bool expectLineEnd(size_t used) {
        if (tokens.size() > used)
            return fail(tokens[used].column, "expected the end of the line, found " + quoted(tokens[used].text));
        return true;
    }

    // The number of token `index`; `whatOf()` names it in a message (made only
    // when there is one to give).
    template <typename Naming>
    bool number(size_t index, const Naming& whatOf, double& value) {
        if (index >= tokens.size()) return fail(endColumn(), "expected " + whatOf() + ", found the end of the line");
        const Token& token = tokens[index];
        if (looksInfinite(token.text))
            return fail(token.column, "expected " + whatOf() + " as a finite number, found " + quoted(token.text));
        if (!isDecimal(token.text))
            return fail(token.column, "expected " + whatOf() + " (a number), found " + quoted(token.text));
        std::string_view digits = token.text;
        // from_chars() takes a leading "-" but not a "+". The word is known to hold at least one
        // digit by now, so looking at its first character is fine.
        if (digits[0] == '+') digits.remove_prefix(1);
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The word is well formed but its value does not fit a double, as with "1e999".
        if (parsed.ec == std::errc::result_out_of_range)
            return fail(token.column, whatOf() + " is beyond the range of numbers held: " + quoted(token.text));
        if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
            return fail(token.column, "expected " + whatOf() + " (a number), found " + quoted(token.text));
        return true;
    }

    // The first line, exactly (a line end of "\r\n" allowed).
    bool header() {
        lineNumber = 1;
        const std::string wanted = std::string("expected \"") + AnimationFileFirstLine + "\" (the first line of an animation file)";
        if (!std::getline(in, line)) return fail(1, wanted + ", found the end of the file");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == AnimationFileFirstLine) return true;
        // The file is refused from here on; the words just choose the message. For "Armaton
        // animation 2" the error points at column 19, the version.
        tokensOf(line, tokens);
        // "Armaton animation N": a version of the format this program does not know.
        if (tokens.size() == 3 && tokens[0].text == "Armaton" && tokens[1].text == "animation")
            return fail(tokens[2].column, "this program reads version 1 of the animation format, not version " +
                                              quoted(tokens[2].text));
        return fail(1, wanted + ", found " + quoted(line));
    }

    // The settings before the first key; leaves the first key's line read.
    bool settings(KeyedAnimation& animation) {
        // Zero means no camera setting yet, as line numbers start at 1. The setting may be left
        // out, and the animation then keeps the value it was constructed with.
        int cameraLine = 0;
        while (nextLine()) {
            // The key line stays in `tokens` for keyLine(); reading another line before that call
            // would lose it.
            if (tokens[0].text == KeyWord) return true;
            if (tokens[0].text != "camera")
                return fail(tokens[0].column, "expected a setting (\"" + std::string(CameraKeyed) + "\" or \"" +
                                                  CameraNotKeyed + "\") or a key (\"key FRAME INTERPOLATION\"), found " +
                                                  quoted(tokens[0].text));
            // A second setting is refused even when it agrees with the first.
            if (cameraLine)
                return fail(tokens[0].column, "the camera setting is given twice (first on line " +
                                                  std::to_string(cameraLine) + ")");
            cameraLine = lineNumber;
            if (tokens.size() >= 2 && tokens[1].text == "keyed") {
                animation.setCameraKeyed(true);
                if (!expectLineEnd(2)) return false;
            } else if (tokens.size() >= 3 && tokens[1].text == "not" && tokens[2].text == "keyed") {
                animation.setCameraKeyed(false);
                if (!expectLineEnd(3)) return false;
            } else {
                const int column = tokens.size() >= 2 ? tokens[1].column : endColumn();
                return fail(column, std::string("expected \"") + CameraKeyed + "\" or \"" + CameraNotKeyed + "\"");
            }
        }
        return fail(1, "expected a key (\"key FRAME INTERPOLATION\"), found the end of the file: "
                       "an animation holds at least one key");
    }

    // The key line already read: "key FRAME INTERPOLATION".
    bool keyLine(Key& key, const KeyedAnimation& animation, std::vector<int>& keyLines) {
        // For the first key settings() has already checked this word. For later keys this catches
        // a stray line after the previous key's last control.
        if (tokens[0].text != KeyWord)
            return fail(tokens[0].column, "expected a key (\"key FRAME INTERPOLATION\") or the end of the file, found " +
                                              quoted(tokens[0].text));
        const std::string frameWanted =
            "expected a frame number from 0 to " + std::to_string(KeyedAnimation::MaxFrame);
        if (tokens.size() < 2) return fail(endColumn(), frameWanted + ", found the end of the line");
        const Token& frame = tokens[1];
        // Digits are added while the value is within MaxFrame, so it ends at 10 * MaxFrame + 9 at
        // most and a very long run of digits cannot overflow. Leading zeros are accepted: "007" is
        // frame 7.
        long long value = 0;
        bool digits = !frame.text.empty();
        for (char c : frame.text) {
            if (!isDigit(c)) digits = false;
            else if (value <= KeyedAnimation::MaxFrame) value = value * 10 + (c - '0');
        }
        if (!digits || value > KeyedAnimation::MaxFrame) return fail(frame.column, frameWanted + ", found " + quoted(frame.text));
        key.frame = static_cast<int>(value);
        // keyAt() points into keys(), so the distance from its start is the key's index, and
        // keyLines holds the line under that same index. This works because frames are accepted in
        // rising order, which makes reading order and key order the same.
        if (const Key* there = animation.keyAt(key.frame)) {
            const size_t index = static_cast<size_t>(there - animation.keys().data());
            return fail(frame.column, "frame " + std::to_string(key.frame) + " has a key already (line " +
                                          std::to_string(keyLines[index]) + ")");
        }
        // Equal frames were dealt with above, so "less than" is enough. Frames 0, 40, 20 fail at
        // the 20, naming frame 40 and its line.
        if (!animation.empty() && key.frame < animation.lastFrame())
            return fail(frame.column, "keys go in frame order: frame " + std::to_string(key.frame) +
                                          " comes after frame " + std::to_string(animation.lastFrame()) + " (line " +
                                          std::to_string(keyLines.back()) + ")");
        const std::string interpolationWanted = "expected an interpolation (smooth, linear or step)";
        if (tokens.size() < 3) return fail(endColumn(), interpolationWanted + ", found the end of the line");
        // A string_view has no terminating null, so the word is copied into a string before it is
        // passed as a C string.
        const std::optional<Interpolation> interpolation = interpolationNamed(std::string(tokens[2].text).c_str());
        if (!interpolation) return fail(tokens[2].column, interpolationWanted + ", found " + quoted(tokens[2].text));
        key.interpolation = *interpolation;
        return expectLineEnd(3);
    }

    // The key's position-file lines: the camera line, then controls 0 to 50 in order.
    bool keyPose(Key& key) {
        if (!nextLine()) return fail(1, "expected the key's camera line (7 numbers), found the end of the file");
        // Pointers into the key's pose in the order of the file's numbers, so one loop can read,
        // check and store all seven.
        float* camera[7] = {&key.pose.camera.elevation, &key.pose.camera.azimuth, &key.pose.camera.dolly,
                            &key.pose.camera.twist, &key.pose.camera.lookAt[0], &key.pose.camera.lookAt[1],
                            &key.pose.camera.lookAt[2]};
        for (size_t i = 0; i < 7; ++i) {
            double value;
            if (!number(i, [&] { return std::string(cameraNumberNames[i]); }, value)) return false;
            // The file's numbers are read as doubles but the camera holds floats, and converting a
            // double beyond float's range is undefined. "1e39" passes number() and is stopped
            // here.
            if (std::fabs(value) > FLT_MAX)
                return fail(tokens[i].column, std::string(cameraNumberNames[i]) +
                                                  " is beyond the range of the camera's numbers: " + quoted(tokens[i].text));
            *camera[i] = static_cast<float>(value);
        }
        if (!expectLineEnd(7)) return false;

        // Every control must be present, in order. If the line for control 3 is missing, the line
        // starting "4" is met while 3 is due and the error is given there.
        for (int c = 0; c < ControlCount; ++c) {
            auto wanted = [c] { return "control " + std::to_string(c) + "'s line (\"" + std::to_string(c) + " VALUE\")"; };
            if (!nextLine()) return fail(1, "expected " + wanted() + ", found the end of the file");
            const Token& index = tokens[0];
            if (!isIndex(index.text, c))
                return fail(index.column, "expected " + wanted() + ", found " + quoted(index.text));
            if (!number(1, [c] { return "control " + std::to_string(c) + "'s value"; }, key.pose.controls[c]))
                return false;
            if (!expectLineEnd(2)) return false;
        }
        return true;
    }

    // On entry to each round the key's first line is already in `tokens`: settings() leaves the
    // first one there and nextLine() the later ones.
    bool readAll(KeyedAnimation& animation) {
        if (!header() || !settings(animation)) return false;
        std::vector<int> keyLines;  // the line of each key read, by index
        bool more = true;
        while (more) {
            Key key;
            // This local is a number and hides the member holding the line's text. It is taken
            // before keyPose(), which moves lineNumber on past the key's other lines.
            const int line = lineNumber;
            if (!keyLine(key, animation, keyLines) || !keyPose(key)) return false;
            // The key goes in once all its lines are accepted, and before the next keyLine(),
            // which checks new frames against the keys held.
            animation.setKey(key.frame, key.pose, key.interpolation);
            keyLines.push_back(line);
            // The end of the input is accepted here, between whole keys; within a key, keyPose()
            // reports it as an error.
            more = nextLine();
        }
        return true;
    }
};

}  // namespace

std::string formatAnimation(const KeyedAnimation& animation) {
    std::string text = AnimationFileFirstLine;
    text += "\n";
    text += animation.cameraKeyed() ? CameraKeyed : CameraNotKeyed;
    text += "\n";
    for (const Key& key : animation.keys()) {
        // The blank line is for people reading the file; nextLine() skips it.
        text += "\n";
        text += std::string(KeyWord) + " " + std::to_string(key.frame) + " " + interpolationName(key.interpolation) + "\n";
        text += formatPosition(key.pose);
    }
    return text;
}

// The reader's references last for this one expression, and the result is returned by value.
AnimationRead readAnimation(std::istream& in, const std::string& fileName) { return Reader(in, fileName).read(); }

AnimationRead readAnimationFile(const std::string& path) {
    // A folder opens as a stream that reads nothing: it is refused by name.
    struct stat info;
    // When stat() fails, as for a missing file, this is false and the attempt to open the file
    // supplies the error.
    const bool folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    std::ifstream in;
    if (!folder) in.open(path, std::ios::binary);
    if (folder || !in) {
        AnimationRead result;
        // For a folder no call has failed, so errno says nothing useful and the code is set by
        // hand. Otherwise errno is read before other calls can change it.
        result.openError = folder ? EISDIR : errno;
        result.error = path + ": cannot be opened: " + std::strerror(result.openError);
        return result;
    }
    return readAnimation(in, path);
}

AnimationSave saveAnimationFile(const KeyedAnimation& animation, const std::string& path) {
    AnimationSave result;
    // Checked before the file is opened, so a save with no keys does not touch what is at the
    // path.
    if (animation.empty()) {
        result.status = AnimationSave::Status::Empty;
        return result;
    }
    const std::string text = formatAnimation(animation);
    AtomicFile out;
    if (!out.open(path.c_str())) {
        result.status = AnimationSave::Status::NotCreated;
        result.error = errno;
        return result;
    }
    std::fwrite(text.data(), 1, text.size(), out.stream());
    // The status stays at its default, Done, unless commit() reports failure; errno is taken right
    // after the call.
    if (!out.commit()) {
        result.status = AnimationSave::Status::NotWritten;
        result.error = errno;
    }
    return result;
}
