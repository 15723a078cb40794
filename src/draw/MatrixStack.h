// MatrixStack: the placement of the figure's pieces, kept on the CPU in
// double precision, with the operations of OpenGL's matrix stack (push and
// pop as a scope object, translate, rotate, scale, load, multiply). The
// figure code places its pieces with it; the pieces carry the result to every
// sink, so no sink needs an OpenGL context to know where a piece is.
#pragma once

#include "math/Matrix4.h"

#include <vector>

class MatrixStack {
public:
    explicit MatrixStack(const Matrix4& base = Matrix4());

    const Matrix4& top() const { return stack.back(); }
    int depth() const { return static_cast<int>(stack.size()); }  // 1 with nothing pushed

    void load(const Matrix4& m) { stack.back() = m; }
    void multiply(const Matrix4& m) { stack.back() = stack.back() * m; }  // m applies first
    void translate(double x, double y, double z);
    void rotate(double degrees, double x, double y, double z);  // as glRotated
    void scale(double x, double y, double z);

    void push();  // a copy of the top on top
    void pop();   // back to the matching push; the base is never popped

private:
    std::vector<Matrix4> stack;
};

// push() for the scope: the figure code indents between its braces, so that
// the code's shape is the figure's.
class MatrixScope {
public:
    explicit MatrixScope(MatrixStack& stack) : stack(stack) { stack.push(); }
    ~MatrixScope() { stack.pop(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    MatrixStack& stack;
};
