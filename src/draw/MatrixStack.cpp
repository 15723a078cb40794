// MatrixStack: the stack's operations, each a product on the right of the
// top, as OpenGL multiplies them.
#include "draw/MatrixStack.h"

MatrixStack::MatrixStack(const Matrix4& base) {
    stack.reserve(32);
    stack.push_back(base);
}

void MatrixStack::load(const Matrix4& m) {
    if (observer) observer->loaded(m);
    stack.back() = m;
}

void MatrixStack::multiply(const Matrix4& m) {
    if (observer) observer->multiplied(m);
    stack.back() = stack.back() * m;
}

void MatrixStack::translate(double x, double y, double z) {
    if (observer) observer->translated(x, y, z);
    // Only the last column changes: cheaper than a product, and the same numbers.
    Matrix4& m = stack.back();
    for (int r = 0; r < 4; ++r) m(r, 3) = m(r, 0) * x + m(r, 1) * y + m(r, 2) * z + m(r, 3);
}

void MatrixStack::rotate(double degrees, double x, double y, double z) {
    if (observer) observer->rotated(degrees, x, y, z);
    stack.back() = stack.back() * Matrix4::rotation(degrees, x, y, z);
}

void MatrixStack::scale(double x, double y, double z) {
    if (observer) observer->scaled(x, y, z);
    Matrix4& m = stack.back();
    for (int r = 0; r < 4; ++r) {
        m(r, 0) *= x;
        m(r, 1) *= y;
        m(r, 2) *= z;
    }
}

void MatrixStack::push() {
    if (observer) observer->pushed();
    stack.push_back(stack.back());
}

void MatrixStack::pop() {
    if (stack.size() <= 1) return;
    if (observer) observer->popped();
    stack.pop_back();
}
