// Geometry and camera against the viewer itself: the render's silhouette of
// a pose (no ground, transparent sky) against the outline the OpenGL view
// draws of the same pose at High quality, taken from the view's depth buffer
// (colour cannot tell it: the bear's eyes and nose are as black as the
// background). Several poses and cameras, at the Model window's size and at
// an odd one; intersection over union at least 0.99. Needs an X display.
#include "app/RenderCommands.h"
#include "draw/DrawState.h"
#include "model/Pose.h"
#include "view/BearFishModel.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Covered pixels of the view's frame of `pose`, top row first: where its
// depth buffer holds anything nearer than the far plane.
std::vector<bool> viewOutline(const Pose& pose, int width, int height) {
    PoseControls controls(pose);
    Fl::visual(FL_DOUBLE);
    Fl_Window window(-width - 3000, -height - 3000, width, height, "Model");
    ArmatonView* view = createBearFishModel(0, 0, width, height, nullptr);
    window.resizable(view);
    window.end();
    window.set_override();
    view->controls = &controls;
    view->animation.running = false;
    view->camera->setPose(pose.camera);
    view->drawState().quality = High;
    window.show();
    view->show();
    for (int i = 0; i < 300 && !view->shown(); ++i) Fl::wait(0.01);
    Fl::flush();
    EXPECT_TRUE(view->shown());
    view->make_current();
    view->draw();
    std::vector<float> depth(static_cast<size_t>(width) * height);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    std::vector<bool> covered(depth.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) covered[static_cast<size_t>(y) * width + x] = depth[static_cast<size_t>(height - 1 - y) * width + x] < 1.0f;
    window.hide();
    return covered;
}

std::vector<bool> renderOutline(const Pose& pose, int width, int height) {
    PoseRenderSettings s;
    s.picture.width = width;
    s.picture.height = height;
    s.picture.samples = 16;
    s.picture.output = render::RenderOutput::Albedo;  // no light needed for an outline
    s.picture.transparentBackground = true;
    s.ground = false;
    s.textures = false;
    const render::RenderImage image = render::renderScene(poseRenderScene(pose, AnimationState{}, s), s.picture);
    std::vector<bool> covered(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = image.rgba[4 * i + 3] >= 0.5f;
    return covered;
}

struct OutlineCase {
    const char* name;
    int width, height;
    void (*change)(Pose& pose);
};

class Silhouette : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Silhouette, MatchesTheViewsDepthBufferOutline) {
    const OutlineCase& c = GetParam();
    Pose pose = Pose::initial();
    c.change(pose);
    const std::vector<bool> view = viewOutline(pose, c.width, c.height);
    const std::vector<bool> ours = renderOutline(pose, c.width, c.height);
    long both = 0, either = 0, inView = 0;
    for (size_t i = 0; i < view.size(); ++i) {
        both += view[i] && ours[i];
        either += view[i] || ours[i];
        inView += view[i];
    }
    ASSERT_GT(inView, static_cast<long>(view.size() / 50)) << "the figure is in sight";
    const double iou = static_cast<double>(both) / either;
    std::printf("%s %dx%d: %ld pixels in the view's outline, intersection over union %.4f\n", c.name, c.width, c.height,
                inView, iou);
    EXPECT_GE(iou, 0.99);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, Silhouette,
    ::testing::Values(
        OutlineCase{"Initial", 340, 296, [](Pose&) {}},
        OutlineCase{"InitialOddSize", 201, 147, [](Pose&) {}},
        OutlineCase{"TurnedCameraAndLimbs", 340, 296,
                    [](Pose& p) {
                        p.camera.azimuth = 2.2f;
                        p.camera.elevation = 0.6f;
                        p.camera.dolly = -24;
                        p.controls[3] = 30;
                        p.controls[17] = -60;
                        p.controls[21] = 45;
                    }},
        OutlineCase{"CloseFromBelowOddSize", 257, 311,
                    [](Pose& p) {
                        p.camera.azimuth = 3.6f;
                        p.camera.elevation = -0.35f;
                        p.camera.dolly = -12;
                        p.camera.lookAt[1] = 1.5f;
                        p.controls[27] = 35;
                    }}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

}  // namespace
