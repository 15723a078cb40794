// The ray file's grammar: a tokenizer that keeps each token's line and
// column, and a recursive-descent parser over it that says what it expected
// where it stopped.
#include "render/RayScene.h"

#include "render/Look.h"

#include <cmath>    // for: isfinite()
#include <cstdio>   // for: snprintf()
#include <cstdlib>  // for: strtod()

namespace render {

namespace {

// End is the default kind, so a freshly made Token reads as the end of the text. The parser's
// loops rely on End being a kind of its own, distinct from any character in the file.
enum class TokenKind { End, Name, Number, Symbol };

// `line` and `column` are where the token starts, counted from 1, so an error can point at it
// after the tokenizer has moved on. `value` is set only for a Number; `text` keeps the spelling as
// written and is empty for End.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    double value = 0;   // numbers
    int line = 1, column = 1;
};

// Cuts the text into tokens on demand. `pos`, `line` and `column` must move together, so
// characters are consumed through advance() alone.
class Tokenizer {
public:
    explicit Tokenizer(const std::string& text) : text(text) {}

    // The next token; a character that starts none is a Symbol of itself.
    Token next() {
        skipSpace();
        Token t;
        t.line = line;
        t.column = column;
        // At the end this returns an End token placed after any trailing space, and does so again
        // on every further call, so the parser may look ahead without a check.
        if (pos >= text.size()) return t;
        const char c = text[pos];
        if (isLetter(c) || c == '_') {
            // A '-' is part of a name after its first letter, which makes 'QRV-raytracer' one
            // token. It also means that 'a-1' is a single name and not a name followed by a
            // number.
            const size_t start = pos;
            while (pos < text.size() && (isLetter(text[pos]) || isDigit(text[pos]) || text[pos] == '_' || text[pos] == '-')) advance();
            t.kind = TokenKind::Name;
            t.text = text.substr(start, pos - start);
            return t;
        }
        // A sign belongs to a number only when a digit or a point follows: '-.5' is one Number,
        // while '-x' gives the Symbol '-' and then the Name 'x'.
        if (isDigit(c) || c == '.' || ((c == '-' || c == '+') && pos + 1 < text.size() &&
                                       (isDigit(text[pos + 1]) || text[pos + 1] == '.'))) {
            const size_t start = pos;
            if (c == '-' || c == '+') advance();
            while (pos < text.size() && isDigit(text[pos])) advance();
            if (pos < text.size() && text[pos] == '.') {
                advance();
                while (pos < text.size() && isDigit(text[pos])) advance();
            }
            // The exponent is taken only if a digit follows the 'e' and its optional sign, hence
            // the look ahead before anything is consumed. '2e+3' is the number 2000; '2em' is the
            // number 2 followed by the name 'em'.
            if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
                size_t look = pos + 1;
                if (look < text.size() && (text[look] == '-' || text[look] == '+')) ++look;
                if (look < text.size() && isDigit(text[look])) {
                    while (pos < look) advance();
                    while (pos < text.size() && isDigit(text[pos])) advance();
                }
            }
            t.text = text.substr(start, pos - start);
            // A lone sign or point is no number.
            bool digits = false;
            for (char d : t.text) digits = digits || isDigit(d);
            t.kind = digits ? TokenKind::Number : TokenKind::Symbol;
            // A value too large for a double comes back as infinity here; Parser::number() turns
            // that into an error at this token.
            if (digits) t.value = std::strtod(t.text.c_str(), nullptr);
            return t;
        }
        t.kind = TokenKind::Symbol;
        // A byte outside printable ASCII is shown by its code.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            char code[8];
            // Four characters and the terminator, so `code` has room. Being longer than one
            // character, the result can never match isSymbol().
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            t.text = code;
        } else {
            t.text = std::string(1, c);
        }
        advance();
        return t;
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

    // Consumes one character; callers make sure that `pos` is inside the text. For "\r\n" the '\r'
    // only moves the column and the '\n' then ends the line, so the pair counts as one line.
    // Columns count bytes, and a tab counts as one.
    void advance() {
        // A line ends at "\n", "\r\n" or a lone "\r".
        if (text[pos] == '\n' || (text[pos] == '\r' && (pos + 1 >= text.size() || text[pos + 1] != '\n'))) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        ++pos;
    }
    void skipSpace() {
        while (pos < text.size() && isSpace(text[pos])) advance();
    }

    // A reference, not a copy: the string must outlive the tokenizer.
    const std::string& text;
    size_t pos = 0;
    int line = 1, column = 1;
};

// Names a token for the "found ..." half of an error message. Symbols leave the switch and are
// quoted like names, which also gives every path a return.
std::string describe(const Token& t) {
    switch (t.kind) {
    case TokenKind::End: return "the end of the file";
    case TokenKind::Name: return "'" + t.text + "'";
    case TokenKind::Number: return "the number " + t.text;
    case TokenKind::Symbol: break;
    }
    return "'" + t.text + "'";
}

// Thrown to the top of the parse with the first error.
struct Stop {};

// Recursive descent with one token of lookahead. Each grammar method starts with `current` on its
// first token and leaves it on the token after its last. The first error fills `error` and unwinds
// by throwing Stop, so no method has to pass a failure back.
class Parser {
public:
    Parser(const std::string& text, RayScene& scene, RayParseError& error) : tokens(text), scene(scene), error(error) {
        current = tokens.next();
    }

    // Only the header is compulsory: a file that ends right after it parses as a scene with no
    // pieces, lights or camera.
    bool parse() {
        try {
            header();
            while (current.kind != TokenKind::End) statement();
            return true;
        } catch (const Stop&) {
            // fail() has already filled `error`. The scene keeps whatever was read before the
            // error, so a caller should not use it after a false.
            return false;
        }
    }

private:
    // Being [[noreturn]], this lets the checks below go on without an else or a return after a
    // failure.
    [[noreturn]] void fail(const Token& at, const std::string& message) {
        error.line = at.line;
        error.column = at.column;
        error.message = message;
        throw Stop();
    }
    [[noreturn]] void expected(const std::string& what) { fail(current, "expected " + what + ", found " + describe(current)); }

    // Returns the token just consumed and reads the next one. It is a copy because `current` is
    // overwritten at once.
    Token take() {
        Token t = current;
        current = tokens.next();
        return t;
    }
    // The length test keeps out symbols of several characters, such as a '-.' without digits or a
    // byte shown by its code.
    bool isSymbol(char c) const { return current.kind == TokenKind::Symbol && current.text.size() == 1 && current.text[0] == c; }
    bool isName(const char* name) const { return current.kind == TokenKind::Name && current.text == name; }
    // Consumes `c` or fails; `context` is appended to the message and so starts with a space.
    void symbol(char c, const std::string& context = std::string()) {
        if (!isSymbol(c)) expected("'" + std::string(1, c) + "'" + context);
        take();
    }
    // Every number of the file passes through here, so the rest of the parser may count on finite
    // values: '1e999' stops the parse with its position.
    double number(const std::string& what) {
        if (current.kind != TokenKind::Number) expected(what);
        if (!std::isfinite(current.value)) fail(current, "the number " + current.text + " is out of range");
        return take().value;
    }
    Vector3 triple(const std::string& what) {
        if (!isSymbol('(')) expected("'(' opening " + what);
        take();
        Vector3 v;
        v.x = number("a number in " + what);
        symbol(',', " in " + what);
        v.y = number("a number in " + what);
        symbol(',', " in " + what);
        v.z = number("a number in " + what);
        symbol(')', " closing " + what);
        return v;
    }

    void header() {
        if (!isName("QRV-raytracer")) expected("the header 'QRV-raytracer 1.0'");
        take();
        // Kept before number() consumes it, so that the error can quote it. The comparison is by
        // value: '1', '1.0' and '1.00' are all accepted.
        const Token version = current;
        if (number("the version 1.0 after 'QRV-raytracer'") != 1) fail(version, "unsupported version " + version.text + " (this program reads 1.0)");
    }

    void statement() {
        if (isName("camera")) return camera();
        if (isName("directional_light")) return light();
        // An object at the top level starts from the identity placement; the transforms around a
        // shape multiply onto it on the way in.
        if (current.kind == TokenKind::Name && isObjectName()) return object(Matrix4());
        if (current.kind == TokenKind::Name)
            fail(current, "unknown statement '" + current.text +
                              "' (expected camera, directional_light, transform, scale, translate, sphere, box, cone or polymesh)");
        expected("a statement");
    }

    // Compares the text only, so callers check first that the token is a Name.
    bool isObjectName() const {
        for (const char* name : {"transform", "scale", "translate", "sphere", "box", "cone", "polymesh"})
            if (current.text == name) return true;
        return false;
    }

    // `name = value ;` attributes inside braces, any order, each once.
    template <typename Read>
    void attributes(const std::string& owner, const std::vector<std::string>& names, std::vector<bool>& seen, Read read) {
        // `seen` must be as long as `names`, and starts all false. `read(i)` is called with
        // `current` on the first token of the value of names[i] and must consume exactly that
        // value; the punctuation around it is handled here.
        symbol('{', " after '" + owner + "'");
        while (!isSymbol('}')) {
            if (current.kind != TokenKind::Name) expected(listOf(names, seen, owner));
            // names.size() stands for "not found".
            size_t which = names.size();
            for (size_t i = 0; i < names.size(); ++i)
                if (current.text == names[i]) which = i;
            if (which == names.size()) fail(current, "unknown attribute '" + current.text + "' in " + owner + " (" + listOf(names, seen, owner) + ")");
            // Checked before the name is consumed, so the error points at the repeated name.
            if (seen[which]) fail(current, "'" + names[which] + "' given twice in " + owner);
            take();
            symbol('=', " after '" + names[which] + "'");
            read(which);
            seen[which] = true;
            // A material's value is itself a block in braces, and its '}' ends it; all other
            // values need the ';'.
            if (names[which] != "material") symbol(';', " after the value of '" + names[which] + "'");
        }
        // `current` is still the '}', so a missing attribute is reported there. Only 'ambient' may
        // be left out, and then keeps the value the caller gave it.
        for (size_t i = 0; i < names.size(); ++i)
            if (!seen[i] && names[i] != "ambient") fail(current, "expected '" + names[i] + "=' in " + owner + " before '}'");
        take();
    }
    // Lists what may still come. In a camera with only fov given it yields "'position=',
    // 'direction=' or '}'"; once all are given, "'}' closing camera".
    static std::string listOf(const std::vector<std::string>& names, const std::vector<bool>& seen, const std::string& owner) {
        std::string list;
        for (size_t i = 0; i < names.size(); ++i) {
            if (seen[i]) continue;
            if (!list.empty()) list += ", ";
            list += "'" + names[i] + "='";
        }
        return list.empty() ? "'}' closing " + owner : list + " or '}'";
    }

    void camera() {
        const Token at = take();
        if (scene.hasCamera) fail(at, "a second camera (a file has at most one)");
        std::vector<bool> seen(3, false);
        attributes("camera", {"fov", "position", "direction"}, seen, [&](size_t which) {
            // Kept because reading the value moves `current` on, while a range error should point
            // at the value's start.
            const Token value = current;
            if (which == 0) {
                scene.fieldOfView = number("the field of view in degrees");
                // Both ends are excluded. At 180 degrees tanHalfFieldOfView() would divide by the
                // cosine of a quarter turn, which is 0.
                if (!(scene.fieldOfView > 0 && scene.fieldOfView < 180)) fail(value, "the field of view must be above 0 and below 180 degrees");
            } else if (which == 1) {
                scene.position = triple("the camera's position");
            } else {
                scene.direction = triple("the camera's direction");
                // renderSceneFromRay() normalizes this direction, which needs a length above zero.
                if (scene.direction == Vector3()) fail(value, "the camera's direction is zero");
            }
        });
        scene.hasCamera = true;
    }

    void light() {
        take();
        RayLight l;
        std::vector<bool> seen(2, false);
        attributes("directional_light", {"direction", "color"}, seen, [&](size_t which) {
            const Token value = current;
            if (which == 0) {
                l.direction = triple("the light's direction");
                if (l.direction == Vector3()) fail(value, "the light's direction is zero");
            } else {
                l.colour = triple("the light's colour");
            }
        });
        // Added only once the whole block is read, so a light with an error in it never reaches
        // the scene.
        scene.lights.push_back(l);
    }

    // The finite test comes first, so the inversion never runs on infinities. Only its success
    // matters; the inverse is dropped.
    static bool invertible(const Matrix4& m) {
        Matrix4 inverse;
        return m.isFinite() && m.invertAffine(inverse);
    }

    // An object under the placement `outer`.
    void object(const Matrix4& outer) {
        // statement() has already checked this, but placeAndClose() comes here with whatever token
        // follows the transform's numbers.
        if (current.kind != TokenKind::Name || !isObjectName())
            expected("a shape or transform (transform, scale, translate, sphere, box, cone or polymesh)");
        const Token at = take();
        const std::string& name = at.text;
        if (name == "transform") {
            symbol('(', " after 'transform'");
            double rows[16];
            for (int r = 0; r < 4; ++r) {
                symbol('(', " opening row " + std::to_string(r + 1) + " of the transform");
                for (int c = 0; c < 4; ++c) {
                    // Row by row: the fourth number of the second row (r = 1, c = 3) lands in
                    // rows[7]. With a last row of (0,0,0,1), the translation is in rows[3],
                    // rows[7] and rows[11].
                    rows[4 * r + c] = number("a number in row " + std::to_string(r + 1) + " of the transform");
                    symbol(c < 3 ? ',' : ')', c < 3 ? " in row " + std::to_string(r + 1) + " of the transform"
                                                    : " closing row " + std::to_string(r + 1) + " of the transform");
                }
                // The fourth row needs its comma too, because the object being transformed follows
                // as the last argument.
                symbol(',', " after row " + std::to_string(r + 1) + " of the transform");
            }
            const Matrix4 m = Matrix4::fromRowMajor(rows);
            // Tested before invertible(), whose inversion is meant for affine matrices.
            if (!m.isAffine()) fail(at, "the transform's last row must be (0,0,0,1)");
            if (!invertible(m)) fail(at, "the transform is singular");
            // The inner matrix goes on the right and so acts first. In translate(1, 0, 0, scale(2,
            // 2, 2, ...)) the point x = 1 is scaled to 2, then moved to 3.
            placeAndClose(outer * m, at, "transform");
        } else if (name == "scale" || name == "translate") {
            symbol('(', " after '" + name + "'");
            double v[3];
            for (int i = 0; i < 3; ++i) {
                v[i] = number("a number in '" + name + "'");
                symbol(',', " after the " + std::string(i == 0 ? "first" : i == 1 ? "second" : "third") + " number of '" + name + "'");
            }
            const Matrix4 m = name == "scale" ? Matrix4::scaling(v[0], v[1], v[2]) : Matrix4::translation(v[0], v[1], v[2]);
            // A translation by finite numbers always has an inverse, so the message speaks of the
            // scale alone.
            if (!invertible(m)) fail(at, "the scale is singular (a factor is 0)");
            placeAndClose(outer * m, at, name);
        } else {
            shape(at, outer);
        }
    }

    void placeAndClose(const Matrix4& placement, const Token& at, const std::string& name) {
        // The product is tested as well as its factors: two nested scales by 1e200 are each
        // invertible, but together overflow to infinity. The error points at the transform that
        // tipped it over.
        if (!invertible(placement)) fail(at, "the placement is singular or not finite after this " + name);
        // Recurses into the one object inside, which may be another transform; the ')' read
        // afterwards belongs to this level.
        object(placement);
        symbol(')', " closing '" + name + "'");
    }

    Colour colourTriple(const std::string& what) { return triple(what); }

    // Writes straight into the caller's colours, so an omitted ambient leaves the caller's default
    // in place.
    void material(Colour& diffuse, Colour& ambient) {
        std::vector<bool> seen(2, false);
        attributes("material", {"diffuse", "ambient"}, seen, [&](size_t which) {
            if (which == 0)
                diffuse = colourTriple("the diffuse colour");
            else
                ambient = colourTriple("the ambient colour");
        });
    }

    void addPiece(Shape shape, const Matrix4& placement, const Token& at, const Colour& diffuse, const Colour& ambient) {
        // `shape` is a copy owned by this call, so placing it does not touch the caller's.
        if (!shape.place(placement)) fail(at, "the placement of this " + at.text + " is singular, not finite, or too large to render");
        RayPiece piece;
        piece.shape = shape;
        piece.diffuse = diffuse;
        // Kept with the piece, though renderSceneFromRay() takes only the diffuse colour.
        piece.ambient = ambient;
        // The line of the shape's keyword; all triangles of one polymesh share it.
        piece.line = at.line;
        scene.pieces.push_back(piece);
    }

    // Reads the whole attribute block before adding a piece, since attributes come in any order
    // and the material may be first or last.
    void shape(const Token& at, const Matrix4& placement) {
        Colour diffuse, ambient;
        const std::string& name = at.text;
        // For the box, the extra translation stands on the right of the placement and so acts
        // first: the corner at (0,0,0) moves to (-0.5,-0.5,-0.5) before any scale or transform of
        // the file applies.
        if (name == "sphere" || name == "box") {
            std::vector<bool> seen(1, false);
            attributes(name, {"material"}, seen, [&](size_t) { material(diffuse, ambient); });
            // The language's sphere has radius 1 at the origin; its box is the unit cube about the origin.
            if (name == "sphere")
                addPiece(makeSphere(1), placement, at, diffuse, ambient);
            else
                addPiece(makeBox(1, 1, 1), placement * Matrix4::translation(-0.5, -0.5, -0.5), at, diffuse, ambient);
            return;
        }
        if (name == "cone") {
            double h = 0, r1 = 0, r2 = 0;
            std::vector<bool> seen(4, false);
            attributes("cone", {"height", "bottom_radius", "top_radius", "material"}, seen, [&](size_t which) {
                if (which == 0) h = number("the cone's height");
                if (which == 1) r1 = number("the cone's bottom radius");
                if (which == 2) r2 = number("the cone's top radius");
                if (which == 3) material(diffuse, ambient);
            });
            addPiece(makeCone(h, r1, r2), placement, at, diffuse, ambient);
            return;
        }
        // polymesh
        std::vector<Vector3> points;
        // Each index keeps its token. The faces may be written before the points, so an index can
        // be checked only after the block is read, and its error still has to point at the right
        // place.
        std::vector<std::vector<std::pair<size_t, Token>>> faces;
        std::vector<bool> seen(3, false);
        attributes("polymesh", {"points", "faces", "material"}, seen, [&](size_t which) {
            if (which == 0) {
                symbol('(', " opening the list of points");
                // At least one point is needed, and a comma promises another: a trailing comma
                // before the ')' is an error. The lists of faces and indices work the same way.
                do {
                    points.push_back(triple("a point"));
                } while (comma());
                symbol(')', " closing the list of points");
            } else if (which == 1) {
                symbol('(', " opening the list of faces");
                do {
                    symbol('(', " opening a face");
                    std::vector<std::pair<size_t, Token>> face;
                    do {
                        const Token index = current;
                        const double v = number("a point's index");
                        // The range test comes first, so the conversion to size_t is always
                        // defined. A fraction does not survive the round trip: 2.5 becomes 2,
                        // differs from 2.5 and is refused.
                        if (!(v >= 0 && v < 4294967295.0) || v != static_cast<double>(static_cast<size_t>(v)))
                            fail(index, "a point's index must be a whole number, 0 or more");
                        face.emplace_back(static_cast<size_t>(v), index);
                    } while (comma());
                    symbol(')', " closing a face");
                    if (face.size() < 3) fail(current, "a face needs three points or more");
                    faces.push_back(face);
                } while (comma());
                symbol(')', " closing the list of faces");
            } else {
                material(diffuse, ambient);
            }
        });
        // All indices of a face are checked before its first triangle is built, so the lookups
        // into `points` below stay in range.
        for (const auto& face : faces) {
            for (const auto& index : face)
                if (index.first >= points.size())
                    fail(index.second, "point " + index.second.text + " does not exist (the polymesh has " +
                                           std::to_string(points.size()) + ")");
            // A face of more than three points is a fan about its first.
            for (size_t k = 1; k + 1 < face.size(); ++k) {
                // A face of n points gives n - 2 triangles. With five points, k runs from 1 to 3
                // and takes corners (0,1,2), (0,2,3) and (0,3,4), keeping the order in which the
                // face was written.
                const Vector3& a = points[face[0].first];
                const Vector3& b = points[face[k].first];
                const Vector3& c = points[face[k + 1].first];
                const double nine[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
                addPiece(makeTriangle(nine), placement, at, diffuse, ambient);
            }
        }
    }

    // Consumes a comma if there is one and tells whether the list goes on.
    bool comma() {
        if (!isSymbol(',')) return false;
        take();
        return true;
    }

    Tokenizer tokens;
    // The lookahead: read from the text but not yet consumed.
    Token current;
    // Both belong to the caller of parseRayScene() and are written during the parse.
    RayScene& scene;
    RayParseError& error;
};

}  // namespace

bool parseRayScene(const std::string& text, RayScene& scene, RayParseError& error) {
    // Results of an earlier parse are cleared first, so the same objects can be used again, and
    // the camera of a previous file does not count as a first one.
    scene = RayScene();
    error = RayParseError();
    return Parser(text, scene, error).parse();
}

// Turns the parsed records into a scene ready to trace. Pieces and lights go in first, then the
// ground that depends on them, then prepare(), and the camera last.
std::shared_ptr<RenderScene> renderSceneFromRay(const RayScene& ray, const RaySceneOptions& options) {
    auto scene = std::make_shared<RenderScene>();
    for (const RayPiece& piece : ray.pieces) {
        Surface surface;
        surface.albedo = piece.diffuse;
        scene->addPiece(piece.shape, surface);
    }
    for (const RayLight& l : ray.lights) {
        DirectionalLight light;
        // The file gives the direction in which the light travels; the renderer wants the one back
        // toward it.
        light.towardLight = -normalized(l.direction);
        // tracePath() reflects albedo / pi of the irradiance, so the factor cancels: a colour of
        // 0.8 gives about 2.51 here and a radiance of 0.8 off a white surface.
        light.irradiance = l.colour * Pi;  // a white surface facing it reflects the light's colour, as in the view
        // Half the diameter, in radians: 3 degrees give 1.5, or about 0.0262.
        light.halfAngle = look::SunAngularDiameter / 2 * Pi / 180;
        scene->lights.push_back(light);
    }
    scene->sky = look::SkyRadiance;
    // Without pieces there is no lowest point to lay a ground under.
    scene->ground = options.ground && !ray.pieces.empty();
    // Must follow the loop over the pieces, whose lowest point sets the height.
    scene->groundHeight = scene->lowestPoint();
    scene->groundAlbedo = look::GroundAlbedo;
    // Pieces, lights and ground are all in place by now; add any more above this call. tracePath()
    // indexes `cones` alongside `lights`, and this function itself fills only `lights`.
    scene->prepare();
    // The view's eye wins even when the file has a camera, and also serves a file that has none.
    if (options.viewEye || !ray.hasCamera) {
        // The records are in the view's eye frame: its eye at the origin looking down -z.
        scene->camera.toWorld = Matrix4();
        scene->camera.fieldOfView = 30;
        scene->camera.nearDistance = 1;
        scene->camera.farDistance = 100;
    } else {
        const Vector3 forward = normalized(ray.direction);
        // Up is +y; a camera looking straight up or down has -z up in its picture.
        Vector3 up(0, 1, 0);
        // Both vectors have length 1, so the cross product's length is the sine of the angle
        // between them. Near 0 they are parallel and leave the picture's sideways axis undefined;
        // forward = (0,1,0) gives exactly 0 and switches to -z.
        if (length(cross(forward, up)) < 1e-12) up = Vector3(0, 0, -1);
        Matrix4 view = Matrix4::lookAt(ray.position, ray.position + forward, up), toWorld;
        // lookAt() maps the world into the camera's frame, while cameraRay() needs the way back:
        // it takes the eye from the matrix's translation and turns picture directions into world
        // ones.
        view.invertAffine(toWorld);
        scene->camera.toWorld = toWorld;
        scene->camera.fieldOfView = ray.fieldOfView;
        // Small enough to keep what stands right before the eye. `farDistance` stays at the
        // camera's default here, unlike in the branch above.
        scene->camera.nearDistance = 1e-6;
    }
    return scene;
}

}  // namespace render
