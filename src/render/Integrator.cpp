// One path: from the camera ray's hit, light sampled at every vertex, the
// path continued by the cosine lobe until it leaves or roulette ends it.
#include "render/Integrator.h"

#include <cmath>  // for: sqrt(), fabs()

namespace render {

namespace {

// Sample dimensions: PixelDimension the pixel position; then per path vertex a block.
uint32_t vertexDimension(int vertex, uint32_t slot) { return (static_cast<uint32_t>(vertex + 1) << 10) | slot; }
constexpr uint32_t BsdfSlot = 0, SkySlot = 1, RouletteSlot = 2, FirstLightSlot = 3;

inline double positive(double x) { return x > 0 ? x : 0; }

// A direction in the cone of half-angle with cosine `cosMax` about unit `axis`.
Vector3 sampleCone(const Vector3& axis, double oneMinusCosMax, const Sample2& u) {
    const double cosTheta = 1 - u.u * oneMinusCosMax;
    const double sinTheta = std::sqrt(positive(1 - cosTheta * cosTheta));
    double s, c;
    sinCosTurns(u.v, s, c);
    Vector3 b1, b2;
    orthonormalBasis(axis, b1, b2);
    return b1 * (sinTheta * c) + b2 * (sinTheta * s) + axis * cosTheta;
}

Vector3 sampleCosine(const Vector3& n, const Sample2& u) {
    // Malley: a uniform point on the disk, lifted onto the hemisphere.
    const double r = std::sqrt(u.u);
    double s, c;
    sinCosTurns(u.v, s, c);
    const double x = r * c, y = r * s;
    const double z = std::sqrt(positive(1 - u.u));
    Vector3 b1, b2;
    orthonormalBasis(n, b1, b2);
    return b1 * x + b2 * y + n * z;
}

Vector3 sampleSphere(const Sample2& u) {
    const double z = 1 - 2 * u.u;
    const double r = std::sqrt(positive(1 - z * z));
    double s, c;
    sinCosTurns(u.v, s, c);
    return {r * c, r * s, z};
}

constexpr double SpherePdf = 1 / (4 * Pi);

// A point just off the surface, on the side a new ray leaves by.
Vector3 offsetOrigin(const Vector3& p, const Vector3& n, const Vector3& direction) {
    const double ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
    const double scale = 1e-7 * (1 + (ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az)));
    return dot(n, direction) >= 0 ? p + n * scale : p - n * scale;
}

}  // namespace

double tanHalfFieldOfView(const Camera& camera) {
    double s, c;
    sinCosTurns(camera.fieldOfView / 720.0, s, c);  // half the field of view, in turns
    return s / c;
}

Ray cameraRay(const Camera& camera, double tanHalf, int width, int height, double x, double y) {
    const double aspect = static_cast<double>(width) / height;
    const Vector3 d(((2 * x) / width - 1) * tanHalf * aspect, (1 - (2 * y) / height) * tanHalf, -1);
    return {camera.toWorld.translationPart(), camera.toWorld.transformDirection(d)};
}

PathSample tracePath(const RenderScene& scene, const Ray& primary, const PixelSampler& sampler,
                     const PathSettings& settings) {
    PathSample out;
    Colour radiance;
    Colour throughput(1, 1, 1);
    Ray ray = primary;
    double bsdfPdf = 0;  // of the direction just taken; 0 for the camera ray
    const double skyStrength = maxComponent(scene.sky);

    for (int vertex = 0;; ++vertex) {
        SceneHit hit;
        const bool found = vertex == 0 ? scene.intersect(ray, scene.camera.nearDistance, 1e300, hit, scene.camera.farDistance)
                                       : scene.intersect(ray, 0, 1e300, hit);
        if (!found) {
            if (vertex == 0) {
                radiance = scene.sky;  // the background
            } else if (skyStrength > 0) {
                const double weight = bsdfPdf / (bsdfPdf + SpherePdf);
                radiance += throughput * scene.sky * weight;
            }
            break;
        }
        const Vector3 n = dot(hit.normal, ray.direction) < 0 ? hit.normal : -hit.normal;  // facing the ray
        if (vertex == 0) {
            out.coverage = 1;
            out.albedo = hit.albedo;
            out.normal = normalized(Vector3(dot(n, scene.camera.toWorld.column(0)), dot(n, scene.camera.toWorld.column(1)),
                                            dot(n, scene.camera.toWorld.column(2))));
            if (!settings.radiance) return out;
        }
        const Colour reflectance = hit.albedo * InvPi;  // the Lambertian BRDF

        // The directional lights.
        for (size_t i = 0; i < scene.lights.size(); ++i) {
            const DirectionalLight& light = scene.lights[i];
            const LightCone& cone = scene.cones[i];
            const Vector3 w = sampleCone(light.towardLight, cone.oneMinusCos,
                                         sampler.get2D(vertexDimension(vertex, FirstLightSlot + static_cast<uint32_t>(i))));
            const double cosine = dot(n, w);
            if (cosine <= 0) continue;
            if (scene.occluded({offsetOrigin(hit.point, n, w), w}, 0, 1e300)) continue;
            // Radiance E / (pi sin^2 a) over the cone, divided by the cone's pdf 1 / (2 pi (1 - cos a)).
            radiance += throughput * reflectance * light.irradiance * (cone.factor * cosine);
        }

        // The sky as a light, sampled uniformly over the sphere.
        if (skyStrength > 0) {
            const Vector3 w = sampleSphere(sampler.get2D(vertexDimension(vertex, SkySlot)));
            const double cosine = dot(n, w);
            if (cosine > 0 && !scene.occluded({offsetOrigin(hit.point, n, w), w}, 0, 1e300)) {
                const double lobePdf = cosine * InvPi;
                const double weight = SpherePdf / (SpherePdf + lobePdf);
                radiance += throughput * reflectance * scene.sky * (cosine / SpherePdf * weight);
            }
        }

        if (vertex >= settings.maxBounces) break;
        // Continue along the cosine lobe: BRDF * cos / pdf = albedo.
        const Vector3 w = sampleCosine(n, sampler.get2D(vertexDimension(vertex, BsdfSlot)));
        const double cosine = dot(n, w);
        if (cosine <= 0) break;
        throughput = throughput * hit.albedo;
        bsdfPdf = cosine * InvPi;
        if (vertex + 1 >= settings.rouletteDepth) {
            const double largest = maxComponent(throughput);
            const double keep = largest < 1 ? largest : 1;
            if (!(keep > 0) || sampler.get1D(vertexDimension(vertex, RouletteSlot)) >= keep) break;
            throughput = throughput / keep;
        }
        ray = {offsetOrigin(hit.point, n, w), w};
    }
    out.radiance = radiance;
    return out;
}

}  // namespace render
