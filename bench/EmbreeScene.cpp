// Embree's user geometry over the render scene's shapes.
#include "EmbreeScene.h"

#include <cmath>

namespace {

// The intersect context, with room for our own hit.
struct HitContext {
    // Must stay the first member: Embree hands the callbacks a pointer to this part alone, and
    // they cast it back to the whole HitContext.
    RTCIntersectContext context;
    render::SurfaceHit hit;
    const render::RenderScene* scene;
};

// Embree calls this for each primitive while the scene is committed; primID is the index into the
// scene's shapes.
void pieceBounds(const RTCBoundsFunctionArguments* args) {
    const auto* scene = static_cast<const render::RenderScene*>(args->geometryUserPtr);
    const render::Bounds b = scene->shapes[args->primID].bounds();
    // Rounding to float can move a bound inwards: 0.1 becomes 0.1000000015, which would cut off a
    // sliver of the piece. One float step outwards gives 0.099999994, so the box still encloses
    // it.
    args->bounds_o->lower_x = std::nextafter(static_cast<float>(b.lo.x), -INFINITY);
    args->bounds_o->lower_y = std::nextafter(static_cast<float>(b.lo.y), -INFINITY);
    args->bounds_o->lower_z = std::nextafter(static_cast<float>(b.lo.z), -INFINITY);
    args->bounds_o->upper_x = std::nextafter(static_cast<float>(b.hi.x), INFINITY);
    args->bounds_o->upper_y = std::nextafter(static_cast<float>(b.hi.y), INFINITY);
    args->bounds_o->upper_z = std::nextafter(static_cast<float>(b.hi.z), INFINITY);
}

// Handles one ray per call, hence valid[0] alone. A miss returns with the ray and the stored hit
// unchanged.
void pieceIntersect(const RTCIntersectFunctionNArguments* args) {
    if (!args->valid[0]) return;
    auto* context = reinterpret_cast<HitContext*>(args->context);
    RTCRayHit* rayhit = reinterpret_cast<RTCRayHit*>(args->rayhit);
    RTCRay& r = rayhit->ray;
    const render::Ray ray{{r.org_x, r.org_y, r.org_z}, {r.dir_x, r.dir_y, r.dir_z}};
    render::SurfaceHit hit;
    if (!render::intersectShape(context->scene->shapes[args->primID], ray, r.tnear, r.tfar, hit)) return;
    // Shortening the ray makes this hit the far limit for the pieces still to be tested: after a
    // hit at 5, the next piece is tested only up to 5. So the hit left in the context at the end
    // is the nearest.
    r.tfar = static_cast<float>(hit.t);
    rayhit->hit.geomID = args->geomID;
    rayhit->hit.primID = args->primID;
    context->hit = hit;
}

void pieceOccluded(const RTCOccludedFunctionNArguments* args) {
    if (!args->valid[0]) return;
    auto* context = reinterpret_cast<HitContext*>(args->context);
    RTCRay* r = reinterpret_cast<RTCRay*>(args->ray);
    const render::Ray ray{{r->org_x, r->org_y, r->org_z}, {r->dir_x, r->dir_y, r->dir_z}};
    render::SurfaceHit hit;
    // A tfar of minus infinity is how Embree is told that the ray is blocked; the hit itself is
    // dropped.
    if (render::intersectShape(context->scene->shapes[args->primID], ray, r->tnear, r->tfar, hit)) r->tfar = -INFINITY;
}

}  // namespace

// Keeps only a reference and a pointer to the scene, so the scene must outlive this object. The
// BVH is built once, at the final commit, and does not follow later changes to the shapes.
EmbreeScene::EmbreeScene(const render::RenderScene& scene) : scene(scene) {
    device = rtcNewDevice(nullptr);
    embree = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(geometry, static_cast<unsigned>(scene.shapes.size()));
    rtcSetGeometryUserData(geometry, const_cast<render::RenderScene*>(&scene));
    rtcSetGeometryBoundsFunction(geometry, pieceBounds, nullptr);
    rtcSetGeometryIntersectFunction(geometry, pieceIntersect);
    rtcSetGeometryOccludedFunction(geometry, pieceOccluded);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(embree, geometry);
    // The attached geometry is now kept alive by the Embree scene, so this reference can go.
    rtcReleaseGeometry(geometry);
    rtcCommitScene(embree);
}

EmbreeScene::~EmbreeScene() {
    rtcReleaseScene(embree);
    rtcReleaseDevice(device);
}

// On a miss, returns false and leaves hit and piece untouched. The ray is narrowed to float, and
// pieceIntersect tests the pieces with that rounded ray.
bool EmbreeScene::intersect(const render::Ray& ray, double tMin, double tMax, render::SurfaceHit& hit, int& piece) const {
    HitContext context;
    rtcInitIntersectContext(&context.context);
    context.scene = &scene;
    RTCRayHit rayhit;
    rayhit.ray.org_x = static_cast<float>(ray.origin.x);
    rayhit.ray.org_y = static_cast<float>(ray.origin.y);
    rayhit.ray.org_z = static_cast<float>(ray.origin.z);
    rayhit.ray.dir_x = static_cast<float>(ray.direction.x);
    rayhit.ray.dir_y = static_cast<float>(ray.direction.y);
    rayhit.ray.dir_z = static_cast<float>(ray.direction.z);
    rayhit.ray.tnear = static_cast<float>(tMin);
    // A double such as 1e300 does not fit in a float, whose largest value is about 3.4e38, so the
    // limit is capped first.
    rayhit.ray.tfar = static_cast<float>(tMax < 3e38 ? tMax : 3e38);
    rayhit.ray.mask = 0xFFFFFFFFU;
    rayhit.ray.flags = 0;
    rayhit.ray.time = 0;
    // Still invalid after the call means that no piece was hit, and context.hit then holds no
    // result.
    rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rayhit.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree, &context.context, &rayhit);
    if (rayhit.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    hit = context.hit;
    piece = static_cast<int>(rayhit.hit.primID);
    return true;
}
