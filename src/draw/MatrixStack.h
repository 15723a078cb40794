// MatrixStack: the placement of the figure's pieces, kept on the CPU in
// double precision, with the operations of OpenGL's matrix stack (push and
// pop as a scope object, translate, rotate, scale, load, multiply). The
// figure code places its pieces with it; the pieces carry the result to every
// sink, so no sink needs an OpenGL context to know where a piece is.
#pragma once

#include "math/Matrix4.h"

#include <vector>

// Told of every operation of a stack, in order, with its arguments: a test
// replays them on OpenGL's own stack and compares the two.
class MatrixStackObserver {
public:
    virtual ~MatrixStackObserver() = default;
    virtual void loaded(const Matrix4& m) = 0;
    virtual void multiplied(const Matrix4& m) = 0;
    virtual void translated(double x, double y, double z) = 0;
    virtual void rotated(double degrees, double x, double y, double z) = 0;
    virtual void scaled(double x, double y, double z) = 0;
    virtual void pushed() = 0;
    virtual void popped() = 0;
};

class MatrixStack {
public:
    explicit MatrixStack(const Matrix4& base = Matrix4());

    const Matrix4& top() const { return stack.back(); }
    int depth() const { return static_cast<int>(stack.size()); }  // 1 with nothing pushed

    void load(const Matrix4& m);
    void multiply(const Matrix4& m);  // m applies first
    void translate(double x, double y, double z);
    void rotate(double degrees, double x, double y, double z);  // as glRotated
    void scale(double x, double y, double z);

    void push();  // a copy of the top on top
    void pop();   // back to the matching push; the base is never popped

    void setObserver(MatrixStackObserver* observer) { this->observer = observer; }  // not owned; null: none

private:
    std::vector<Matrix4> stack;
    MatrixStackObserver* observer = nullptr;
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
