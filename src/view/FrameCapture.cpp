// Frame capture: one frame of the view, read back from the back buffer.
#include "view/FrameCapture.h"

#include "image/Bmp.h"
#include "view/ArmatonView.h"

#include <GL/gl.h>

std::vector<unsigned char> captureFrame(ArmatonView& view) {
    const int w = view.w();
    const int h = view.h();
    view.make_current();
    view.drawPicture();  // into the back buffer, without ghosts; the buffers are not swapped
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // Packed rows, bottom row first: the layout writeBMP takes.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, w);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool saveViewAsBMP(ArmatonView& view, const char* path) {
    const std::vector<unsigned char> pixels = captureFrame(view);
    if (pixels.empty()) return false;
    return writeBMP(path, view.w(), view.h(), pixels.data());
}
