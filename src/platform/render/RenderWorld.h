#pragma once
// One frame's worth of what to draw, collected from the live scene for one camera: the window backend draws from it
// and tests read it. Everything is in world space; pointers stay valid for the frame they were collected in.
//
// Renderers outside the camera's view are left out (the same test as Renderer::IsVisible); particles and lights are
// always listed. Order within each list is the order the components were enabled, with sprites sorted by
// sortingOrder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"

namespace Tavrix::Platform {

class Camera;
class Renderer;

struct CameraView {
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    float fieldOfView = 60.f;
    float nearClip = 0.3f;
    float farClip = 1000.f;
    int width = 0;
    int height = 0;
    bool depthTexture = false;
    Color clearColor = Color::Black();
};

struct MeshDraw {
    const Renderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;
    Mat4 world{1.f};
    // One per sub-mesh; a missing slot draws with the last material given (or none: a backend's default).
    std::vector<const Material*> materials;
    const MaterialPropertyBlock* block = nullptr;  // null when the renderer has none
    // Rigid skinning: one matrix per bone, used instead of `world` for the vertices of that bone.
    std::vector<Mat4> skin;
    int layer = 0;
};

struct SpriteDraw {
    const Renderer* renderer = nullptr;
    std::string sprite;
    Mat4 world{1.f};
    Vec2 size{1.f};
    Color color = Color::White();
    bool flipX = false, flipY = false;
    const Material* material = nullptr;
    int sortingOrder = 0;
};

struct LineDraw {
    const Renderer* renderer = nullptr;
    std::vector<Vec3> points;
    float startWidth = 0.5f, endWidth = 0.5f;
    Color startColor = Color::White(), endColor = Color::White();
    bool loop = false;
    const Material* material = nullptr;
};

struct TrailDraw {
    const Renderer* renderer = nullptr;
    std::vector<Vec3> points;  // oldest first, the object's current position last while emitting
    std::vector<float> ages;   // per point, 0 = just laid … 1 = about to fall away
    float startWidth = 0.2f, endWidth = 0.f;
    Color startColor = Color::White(), endColor = Color{1, 1, 1, 0};
    const Material* material = nullptr;
};

struct ParticleDraw {
    struct Quad {
        Vec3 position{0.f};
        float size = 0.2f;
        Color color = Color::White();
        Vec3 streak{0.f};  // world-space length and direction of a streaked particle; zero for a round one
    };
    std::vector<Quad> quads;
    const Material* material = nullptr;
};

struct LightDraw {
    LightType type = LightType::Directional;
    Vec3 position{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;
};

class RenderWorld {
public:
    bool hasCamera = false;
    CameraView camera;
    std::vector<MeshDraw> meshes;
    std::vector<SpriteDraw> sprites;
    std::vector<LineDraw> lines;
    std::vector<TrailDraw> trails;
    std::vector<ParticleDraw> particles;
    std::vector<LightDraw> lights;
    RenderSettings settings;
    ShaderProperties globals;

    // What `camera` (the main camera when null) sees now; an empty world with hasCamera false when there is none.
    static RenderWorld Collect(const Camera* camera = nullptr);
};

}  // namespace Tavrix::Platform
