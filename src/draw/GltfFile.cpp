// The glTF writer: the recordings checked, the node tree planned, its nodes,
// meshes, camera, lights and animation gathered into one model, written as a
// .glb by tinygltf.
#include "draw/GltfFile.h"

#include "draw/GltfAnimation.h"
#include "draw/GltfBuffer.h"
#include "draw/GltfMeshes.h"
#include "draw/GltfNodes.h"
#include "draw/TinyGltf.h"
#include "image/AtomicFile.h"
#include "math/Trs.h"

#include <cerrno>
#include <cmath>
#include <sstream>

namespace {

// Turns a recorded scene into the bytes of a .glb, in memory first and then, if asked, on disk. A
// builder used for one scene checks the input, plans the nodes and fills one model, while the mesh
// and buffer helpers append to that same model and hand back indices. Those indices tie everything
// together, so the order of appending matters: plan nodes, camera, lights, animation, then the
// closing of the buffer. Range checks run once all numbers are gathered, and a failure at any
// stage leaves a reason, an error code and no bytes.
std::vector<double> doubles(std::initializer_list<double> list) { return std::vector<double>(list); }

// A node's placement, its parts left out where they are the identity to
// within rounding (1e-12 of a unit, 1e-9 of a scale or a quaternion part).
void setPlacement(tinygltf::Node& node, Trs trs) {
    // `trs` is a copy, so snapping here leaves the plan's own values alone. The snapped parts
    // become exactly 0 or 1, which lets the exact comparisons below decide what to leave out: a
    // translation of 1e-13 becomes 0 and is not written.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(trs.translation[i]) < 1e-12) trs.translation[i] = 0;
        if (std::fabs(trs.scale[i] - 1) < 1e-9) trs.scale[i] = 1;
    }
    Quaternion& q = trs.rotation;
    // For a unit quaternion, x, y and z near 0 mean w is near 1 or -1; both are the identity turn,
    // so the sign of w need not be looked at.
    if (std::fabs(q.x) < 1e-9 && std::fabs(q.y) < 1e-9 && std::fabs(q.z) < 1e-9) q = Quaternion();
    if (trs.translation != Vector3()) node.translation = doubles({trs.translation.x, trs.translation.y, trs.translation.z});
    if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1) node.rotation = doubles({q.x, q.y, q.z, q.w});
    if (trs.scale != Vector3(1, 1, 1)) node.scale = doubles({trs.scale.x, trs.scale.y, trs.scale.z});
}

class GlbBuilder {
public:
    GlbBuilder(const GltfScene& scene, std::string& problem, int& error)
        : scene(scene), problem(problem), error(error), buffer(model),
          meshes(model, buffer, scene.divisions, scene.images) {}

    bool build(std::string& glb) {
        // The code for every failure below except the range check, which replaces it with EDOM;
        // build()'s caller ignores it on success.
        error = EINVAL;
        if (scene.frames.empty()) return fail("nothing was recorded");
        const SceneRecording& first = scene.frames.front();
        for (const SceneRecording& frame : scene.frames)
            if (!frame.sameStructure(first))
                return fail("the scene's joints or pieces differ between frames of the animation");
        if (scene.frames.size() > 1) {
            if (scene.times.size() != scene.frames.size()) return fail("one time per frame is needed");
            // Written as a negated "greater than" so that a NaN time fails too, as do two equal
            // times.
            for (size_t i = 1; i < scene.times.size(); ++i)
                if (!(scene.times[i] > scene.times[i - 1])) return fail("the frames' times do not increase");
        }
        if (!scene.cameraPlacements.empty() && scene.cameraPlacements.size() != scene.frames.size())
            return fail("one camera placement per frame is needed");

        model.asset.version = "2.0";
        model.asset.generator = scene.generator;
        // Structure alone was compared above; planning can still fail when a piece's sizes change
        // in a way that no placement can reproduce.
        if (!planNodes(scene.frames, plan))
            return fail("the scene's joints or pieces differ between frames of the animation");
        tinygltf::Scene root;
        root.name = "Armaton";
        emitNodes(root);
        // The index is kept because the camera is not in the plan: its animation track has to name
        // its node directly.
        const int cameraNode = addCamera(root);
        addLights(root);
        std::vector<NodeTrack> others;
        if (!scene.cameraPlacements.empty()) others.push_back({cameraNode, cameraTrack()});
        if (scene.frames.size() > 1) addGltfAnimation(model, buffer, plan, nodeIndex, innerIndex, others, scene.times);
        // Must follow the meshes and the animation, since the buffer notes bad numbers only as
        // they are stored. Node placements are held as doubles in the model and do not all pass
        // through the buffer, so the plan and the cameras are checked separately.
        if (buffer.nonFinite() || !placementsFitGltf(plan) || !Matrix4::fromColumnMajor(scene.camera.world).isFinite() ||
            !camerasFinite()) {
            error = EDOM;
            return fail("the pose is too extreme: some placements or vertices are not finite numbers");
        }
        // Every view has been made by now; bytes added later would not reach the model.
        buffer.finish();
        model.scenes.push_back(root);
        model.defaultScene = 0;

        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        // The two flags ask for no pretty-printing and for the binary container.
        if (!writer.WriteGltfSceneToStream(&model, out, false, true)) return fail("the glTF writer failed");
        glb = out.str();
        return true;
    }

private:
    bool fail(const std::string& why) {
        problem = why;
        return false;
    }

    // Nodes in plan order; a split node's inner node right after it; a
    // piece's mesh on its node (the inner one when split).
    void emitNodes(tinygltf::Scene& root) {
        const SceneRecording& first = scene.frames.front();
        const size_t jointCount = first.joints.size();
        nodeIndex.assign(plan.size(), -1);
        innerIndex.assign(plan.size(), -1);
        for (size_t i = 0; i < plan.size(); ++i) {
            const NodePlan& p = plan[i];
            tinygltf::Node node;
            node.name = p.name;
            // The node rests at the first frame's placement; the other frames reach the model only
            // through the animation.
            setPlacement(node, p.trs.front());
            nodeIndex[i] = static_cast<int>(model.nodes.size());
            model.nodes.push_back(node);
            if (p.split) {
                tinygltf::Node inner;
                inner.name = p.name + " (turn)";
                setPlacement(inner, p.innerTrs.front());
                innerIndex[i] = static_cast<int>(model.nodes.size());
                // Linked by the index the inner node is about to get. Nodes are addressed by index
                // throughout, because push_back may move the vector's elements and leave
                // references dangling.
                model.nodes[static_cast<size_t>(nodeIndex[i])].children.push_back(innerIndex[i]);
                model.nodes.push_back(inner);
            }
            const int carrier = p.split ? innerIndex[i] : nodeIndex[i];
            // The plan lists the joints first and then the pieces: with 20 joints, plan entry 23
            // is piece 3.
            if (i >= jointCount) {
                // The mesh is built from the frame the plan chose, because the planned placements
                // already include the reshaping from that frame's sizes to each other frame's.
                const SceneRecording& meshRecording = scene.frames[static_cast<size_t>(p.meshFrame)];
                const int mesh = meshes.meshFor(meshRecording.pieces[i - jointCount]);
                // A piece with nothing to show keeps its node without a mesh, so plan and node
                // indices still correspond.
                if (mesh >= 0) model.nodes[static_cast<size_t>(carrier)].mesh = mesh;
            }
            if (p.parent < 0) {
                root.nodes.push_back(nodeIndex[i]);
            } else {
                const size_t parent = static_cast<size_t>(p.parent);
                // Children hang under the inner node of a split parent, so they inherit both
                // halves of its placement. The parent must come earlier in the plan, as its entry
                // is -1 until its turn.
                const int holder = plan[parent].split ? innerIndex[parent] : nodeIndex[parent];
                model.nodes[static_cast<size_t>(holder)].children.push_back(nodeIndex[i]);
            }
        }
    }

    // A camera placement as the node's: rigid, its scale left at 1.
    static Trs cameraTrs(const Matrix4& world) {
        Trs trs;
        if (decomposeTrs(world, trs)) trs.scale = Vector3(1, 1, 1);
        return trs;
    }

    std::vector<Trs> cameraTrack() const {
        std::vector<Trs> track;
        for (const Matrix4& world : scene.cameraPlacements) track.push_back(cameraTrs(world));
        // q and -q are the same turn, but blending between samples of opposite sign would swing
        // the long way round; signs are flipped to agree with the previous frame.
        keepTurnsContinuous(track);
        return track;
    }

    // Covers the per-frame cameras, which placementsFitGltf() does not see because they are not in
    // the plan.
    bool camerasFinite() const {
        for (const Matrix4& world : scene.cameraPlacements)
            if (!world.isFinite()) return false;
        return true;
    }

    // The camera's node; its index in the model.
    int addCamera(tinygltf::Scene& root) {
        tinygltf::Camera camera;
        camera.name = "Camera";
        camera.type = "perspective";
        camera.perspective.yfov = scene.camera.yfov;
        camera.perspective.aspectRatio = scene.camera.aspect;
        camera.perspective.znear = scene.camera.znear;
        camera.perspective.zfar = scene.camera.zfar;
        model.cameras.push_back(camera);
        tinygltf::Node node;
        node.name = "Camera";
        // The model has just this one camera, so its index is 0.
        node.camera = 0;
        setPlacement(node, cameraTrs(Matrix4::fromColumnMajor(scene.camera.world)));
        const int index = static_cast<int>(model.nodes.size());
        root.nodes.push_back(index);
        model.nodes.push_back(node);
        return index;
    }

    // A directional light shines down its node's -z: the node turns +z onto
    // the direction towards the light.
    void addLights(tinygltf::Scene& root) {
        for (const GltfLight& light : scene.lights) {
            tinygltf::Light l;
            l.name = light.name;
            l.type = "directional";
            l.color = doubles({light.color[0], light.color[1], light.color[2]});
            l.intensity = light.intensity;
            model.lights.push_back(l);

            const Vector3 z = normalized(Vector3(light.toward[0], light.toward[1], light.toward[2]));
            // Any x across z, then y = z x x.
            const Vector3 helper = std::fabs(z.y) > 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            // The helper axis switches to x when z is within about 26 degrees of vertical, as a
            // cross product with a nearly parallel vector would be close to zero. For a light
            // straight overhead, z = (0, 1, 0), this gives x = (0, 0, 1) and y = (1, 0, 0).
            const Vector3 x = normalized(cross(helper, z));
            const Vector3 y = cross(z, x);
            Matrix4 turn;
            // The axes become the columns, so the matrix takes the node's own z axis to the
            // direction of the light. A light towards (0, 0, 1) gives the identity, and
            // setPlacement() then writes no rotation.
            for (int r = 0; r < 3; ++r) {
                turn(r, 0) = x[r];
                turn(r, 1) = y[r];
                turn(r, 2) = z[r];
            }
            Trs trs;
            trs.rotation = Quaternion::fromRotation(turn);

            tinygltf::Node node;
            node.name = light.name;
            setPlacement(node, trs);
            tinygltf::Value::Object lightRef;
            // The node refers to its light by index in the model's list, here the one just added.
            lightRef["light"] = tinygltf::Value(static_cast<int>(model.lights.size()) - 1);
            node.extensions["KHR_lights_punctual"] = tinygltf::Value(lightRef);
            root.nodes.push_back(static_cast<int>(model.nodes.size()));
            model.nodes.push_back(node);
        }
    }

    const GltfScene& scene;
    std::string& problem;
    int& error;
    // Declared before `buffer` and `meshes`, which are constructed with references to it; members
    // are initialised in declaration order.
    tinygltf::Model model;
    GltfBuffer buffer;
    GltfMeshes meshes;
    std::vector<NodePlan> plan;
    std::vector<int> nodeIndex, innerIndex;
};

}  // namespace

bool buildGlb(const GltfScene& scene, std::string& glb, std::string& problem, int* error) {
    glb.clear();
    problem.clear();
    int code = 0;
    // The builder is a temporary: its model and buffer are filled once and cannot be reused for a
    // second scene.
    const bool built = GlbBuilder(scene, problem, code).build(glb);
    if (error) *error = built ? 0 : code;
    if (!built) glb.clear();
    return built;
}

bool writeGlb(const GltfScene& scene, const char* path) {
    std::string glb, problem;
    int error = 0;
    if (!buildGlb(scene, glb, problem, &error)) {
        // No file operation has run at this point, so errno has to be set from the builder's code.
        errno = error;
        return false;
    }
    return AtomicFile::writeWhole(path, glb.data(), glb.size());
}
