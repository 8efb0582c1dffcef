/*
 * Draws a RenderWorld with OpenGL into an offscreen target and hands the picture to a window hook
 * or a reader. The GL state lives in Impl, and GlRenderBackend's methods forward to it. A frame
 * runs BeginFrame, DrawScene, EndFrame, after one successful Initialise. DrawScene turns meshes
 * into surfaces, then groups, then instance records in one shared buffer, while sprites, lines,
 * trails, particles, shadows and widgets become plain triangles sent through FlushBatch. The
 * passes go sky, opaque meshes, shadows, decals, transparent meshes, effects, widgets, and each
 * relies on the depth and stencil left by the earlier ones.
 */
#include "platform/backend/sdl/GlRenderBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/backend/sdl/DynamicGeometry.h"
#include "platform/backend/sdl/GlProgram.h"
#include "platform/backend/sdl/ShadowHulls.h"
#include "platform/backend/sdl/UiAtlas.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/WidgetDrawList.h"

namespace Tavrix::Platform {

namespace {

// Vertex as it lies in a mesh's vertex buffer. The bone index is a float because Upload describes
// attribute 3 with glVertexAttribPointer, which feeds the shader floating-point values.
struct MeshVertex {
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float bone;
};
// 12 bytes of position, 12 of normal, 4 of colour and 4 of bone make 32, so this fails if a
// changed field brings in padding or extra size.
static_assert(sizeof(MeshVertex) == 32);

// CPU time of the calling thread in milliseconds, so time spent asleep waiting for the driver or
// display does not count. A reading of 2 s and 500000000 ns gives 2000 + 500 = 2500. Only
// differences taken on one thread mean anything.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// GL copy of one Mesh, kept in Impl::meshes between frames and refilled by Upload when the mesh's
// revision changes.
struct GpuMesh {
    // Held weakly so the cache does not keep a mesh alive. It also tells a new mesh from a dead
    // one that had the same address, since the map's key is just that address.
    std::weak_ptr<const Mesh> owner;
    std::uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    long long lastUsedFrame = 0;
    bool broken = false;  // this revision cannot be drawn (said once in the log)
};

// Locations start at -1, which is also what glGetUniformLocation returns for a name the linked
// program does not use. GL ignores writes to location -1, so a uniform optimised away needs no
// special case.
struct MeshUniforms {
    GLint viewProjection = -1, bones = -1, skinned = -1, lit = -1, toLight = -1, lightColor = -1, ambient = -1,
          time = -1, cameraPosition = -1, cameraForward = -1, fogColor = -1, fogRange = -1, fogOn = -1;
};

struct DynamicUniforms {
    GLint viewProjection = -1, atlas = -1, cameraPosition = -1, cameraForward = -1, fogColor = -1, fogRange = -1,
          fogOn = -1, screenSpace = -1;
};

struct SkyUniforms {
    GLint inverseViewProjection = -1, skyColor = -1, horizonColor = -1, hasCamera = -1;
};

// The rim glow of "_Highlited" things when the material names no "_HighlightColor": a warm yellow.
constexpr Color kDefaultHighlight = Color::Hex(0xFFE27A);

// One sub-mesh to draw, resolved against its materials and property block.
struct SurfaceDraw {
    // Points into the RenderWorld being drawn, so that world must not change its mesh list until
    // DrawScene returns.
    const MeshDraw* draw = nullptr;
    // Points into Impl::meshes. Growing an unordered_map does not move its elements, so it stays
    // good while further meshes are uploaded; entries are erased in BeginFrame, before surfaces
    // are collected anew.
    GpuMesh* gpu = nullptr;
    SubMesh range;
    Color baseColor = Color::White();
    bool lit = true;
    bool skinned = false;
    bool mirrored = false;
    float highlight = 0.f;
    Color highlightColor = kDefaultHighlight;
    float cameraDistance = 0.f;
};

// What each copy of a mesh in an instanced draw gets: its matrix, colour and highlight.
struct InstanceData {
    float model[16];
    float color[4];
    float highlight[4];  // colour, amount
};
// 16 + 4 + 4 floats of 4 bytes are 96 bytes. PointInstances uses this size as the stride and the
// field offsets as attribute offsets.
static_assert(sizeof(InstanceData) == 96);

// Copies of one sub-mesh drawn in one call.
struct DrawGroup {
    GpuMesh* gpu = nullptr;
    SubMesh range;
    bool lit = true;
    bool mirrored = false;
    const MeshDraw* skinSource = nullptr;  // rigidly skinned: drawn alone with its bones
    // Index into Impl::instances, where opaque and transparent groups share one array. The group's
    // copies are the instanceCount records from here on.
    std::size_t firstInstance = 0;
    std::size_t instanceCount = 0;
};

// Copies the matrix as glm stores it, column after column, which is the order PointInstances gives
// to attributes 4 to 7. The highlight amount travels in the fourth component beside its colour.
void WriteInstance(InstanceData& out, const Mat4& model, const Color& color, const Color& highlight, float amount) {
    std::memcpy(out.model, glm::value_ptr(model), sizeof(out.model));
    out.color[0] = color.r;
    out.color[1] = color.g;
    out.color[2] = color.b;
    out.color[3] = color.a;
    out.highlight[0] = highlight.r;
    out.highlight[1] = highlight.g;
    out.highlight[2] = highlight.b;
    out.highlight[3] = amount;
}

// The draw's property block wins over its material, so one object can differ from others sharing
// that material. Neither having the name gives nullopt, and the caller picks the default.
std::optional<Color> FindColor(const MeshDraw& d, const Material* m, const std::string& name) {
    if (d.block) {
        if (auto c = d.block->properties.FindColor(name)) return c;
    }
    if (m) return m->properties.FindColor(name);
    return std::nullopt;
}

// Same precedence as FindColor: block first, then material, then nullopt.
std::optional<float> FindFloat(const MeshDraw& d, const Material* m, const std::string& name) {
    if (d.block) {
        if (auto f = d.block->properties.FindFloat(name)) return f;
    }
    if (m) return m->properties.FindFloat(name);
    return std::nullopt;
}

}  // namespace

// Holds the GL objects, the per-frame lists and the cached driver state. Its methods issue GL
// calls, so the GL context must be current on the calling thread.
struct GlRenderBackend::Impl {
    bool ready = false;
    Hooks hooks;
    bool drawWidgets = true;
    // Samples per pixel asked of the draw target. Initialise overwrites it, and EnsureTargets sets
    // it to 0 for good once a multisampled framebuffer has been refused.
    int samples = 4;

    GLuint meshProgram = 0, dynamicProgram = 0, skyProgram = 0;
    MeshUniforms mu;
    DynamicUniforms du;
    SkyUniforms su;
    GLuint atlasTexture = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0;
    // Size in bytes of the store behind dynamicVbo, not a vertex count.
    std::size_t dynamicCapacity = 0;
    // Has no attributes. The sky is drawn without vertex data, but a core profile still refuses to
    // draw with no vertex array bound.
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    std::size_t instanceCapacity = 0;
    std::vector<InstanceData> instances;
    std::vector<DrawGroup> opaqueGroups, transparentGroups;
    ShadowHulls shadowHulls;
    std::vector<const MeshDraw*> casters;
    TextLayoutCache textCache;

    // Offscreen targets: a multisampled one to draw into and a plain one it resolves to (read back and shown).
    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    // Size of the current targets, 0 until EnsureTargets has succeeded and again after
    // DestroyTargets.
    int width = 0, height = 0;
    // True between BeginFrame and EndFrame. DrawScene and EndFrame return at once when it is
    // false, so a refused BeginFrame needs no further check by the caller.
    bool frameOpen = false;
    // Whether resolveFbo already holds this frame's picture; lets ReadFrame and EndFrame share one
    // resolve.
    bool resolved = false;

    UiAtlas atlas;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    long long frameNumber = 0;
    Counters counters;

    // Triangle lists filled during DrawScene and emptied by FlushBatch, one for each kind of pass
    // since they need different blend, depth or offset state.
    DynamicBatch decals, effects, ui, shadows;
    std::vector<SurfaceDraw> opaque, transparent;

    // --- set-up -------------------------------------------------------------------------------------------------

    bool Initialise(const std::string& fontPath, std::string* error, int msaa) {
        // One sample or fewer means no multisampling and is stored as 0; 4 stays 4.
        samples = msaa > 1 ? msaa : 0;
        if (!atlas.Build(fontPath, error)) return false;
        meshProgram = Gl::BuildProgram("mesh", Gl::kMeshVertex, Gl::kMeshFragment, error);
        // Each program is built only if the one before it succeeded, so `error` keeps the first
        // failure's log and testing skyProgram alone covers all three.
        dynamicProgram = meshProgram ? Gl::BuildProgram("dynamic", Gl::kDynamicVertex, Gl::kDynamicFragment, error) : 0;
        skyProgram = dynamicProgram ? Gl::BuildProgram("sky", Gl::kSkyVertex, Gl::kSkyFragment, error) : 0;
        if (!skyProgram) return false;

        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        mu.viewProjection = loc(meshProgram, "uViewProjection");
        mu.bones = loc(meshProgram, "uBones");
        mu.skinned = loc(meshProgram, "uSkinned");
        mu.lit = loc(meshProgram, "uLit");
        mu.toLight = loc(meshProgram, "uToLight");
        mu.lightColor = loc(meshProgram, "uLightColor");
        mu.ambient = loc(meshProgram, "uAmbient");
        mu.time = loc(meshProgram, "uTime");
        mu.cameraPosition = loc(meshProgram, "uCameraPosition");
        mu.cameraForward = loc(meshProgram, "uCameraForward");
        mu.fogColor = loc(meshProgram, "uFogColor");
        mu.fogRange = loc(meshProgram, "uFogRange");
        mu.fogOn = loc(meshProgram, "uFogOn");
        du.viewProjection = loc(dynamicProgram, "uViewProjection");
        du.atlas = loc(dynamicProgram, "uAtlas");
        du.cameraPosition = loc(dynamicProgram, "uCameraPosition");
        du.cameraForward = loc(dynamicProgram, "uCameraForward");
        du.fogColor = loc(dynamicProgram, "uFogColor");
        du.fogRange = loc(dynamicProgram, "uFogRange");
        du.fogOn = loc(dynamicProgram, "uFogOn");
        du.screenSpace = loc(dynamicProgram, "uScreenSpace");
        su.inverseViewProjection = loc(skyProgram, "uInverseViewProjection");
        su.skyColor = loc(skyProgram, "uSkyColor");
        su.horizonColor = loc(skyProgram, "uHorizonColor");
        su.hasCamera = loc(skyProgram, "uHasCamera");

        const RgbaImage& img = atlas.image();
        glGenTextures(1, &atlasTexture);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenVertexArrays(1, &dynamicVao);
        glGenBuffers(1, &dynamicVbo);
        // The layout set below is recorded in dynamicVao together with the buffer's name.
        // FlushBatch can therefore give dynamicVbo a larger store later without describing the
        // attributes again.
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        const auto stride = static_cast<GLsizei>(sizeof(DynamicVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, u)));
        glEnableVertexAttribArray(2);
        // Colours are stored as bytes and normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, mode)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, clip)));
        glBindVertexArray(0);
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        // epoxy_gl_version gives major times ten plus minor, so 42 is GL 4.2, where base instances
        // became core. This must be known before the first draw, because DrawGroupNow chooses
        // between two ways of finding a group's copies by it.
        baseInstance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");

        // GL keeps an error until it is asked for, so this one test covers the calls above it.
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            if (error) *error = "GL error " + std::to_string(e) + " while setting up the renderer";
            return false;
        }
        // Set last: until then BeginFrame refuses to open a frame.
        ready = true;
        return true;
    }

    // Deletes both framebuffers and their attachments. Zeroing the names and the size makes the
    // next EnsureTargets build everything again rather than match the old size.
    void DestroyTargets() {
        if (drawFbo) glDeleteFramebuffers(1, &drawFbo);
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (drawColor) glDeleteRenderbuffers(1, &drawColor);
        if (drawDepth) glDeleteRenderbuffers(1, &drawDepth);
        if (resolveColor) glDeleteTextures(1, &resolveColor);
        drawFbo = resolveFbo = drawColor = drawDepth = resolveColor = 0;
        width = height = 0;
    }

    // Makes the targets fit w by h, keeping them when the size is unchanged. On false no draw
    // target exists and width and height are 0, so the next frame tries again. It may leave other
    // framebuffers bound, which is why BeginFrame binds drawFbo itself.
    bool EnsureTargets(int w, int h) {
        if (w == width && h == height && resolveFbo) return true;
        DestroyTargets();
        glGenTextures(1, &resolveColor);
        glBindTexture(GL_TEXTURE_2D, resolveColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);

        // The first pass uses the wanted sample count and the second none. With samples at 4, a
        // refused 4-sample target is deleted and a plain one tried; with samples at 0 the first
        // refusal is already final.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int s = attempt == 0 ? samples : 0;
            glGenFramebuffers(1, &drawFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
            // One renderbuffer of the draw target, multisampled when asked, attached to the bound framebuffer.
            auto attach = [&](GLuint& buffer, GLenum format, GLenum attachment) {
                glGenRenderbuffers(1, &buffer);
                glBindRenderbuffer(GL_RENDERBUFFER, buffer);
                if (s > 1) {
                    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
                } else {
                    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
                }
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
            };
            attach(drawColor, GL_RGBA8, GL_COLOR_ATTACHMENT0);
            // Depth and stencil share one renderbuffer. The stencil part is needed by DrawShadows.
            // Both attachments use the same sample count, as a complete framebuffer requires.
            attach(drawDepth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
            Log::Error("renderer: a ", s, "-sample framebuffer of ", w, "x", h, " is not available",
                       attempt == 0 && s > 1 ? "; drawing without multisampling" : "");
            glDeleteFramebuffers(1, &drawFbo);
            glDeleteRenderbuffers(1, &drawColor);
            glDeleteRenderbuffers(1, &drawDepth);
            drawFbo = drawColor = drawDepth = 0;
            if (s <= 1) return false;
            // Remembered beyond this call, so later resizes go straight to the plain target
            // instead of failing and logging again.
            samples = 0;
        }
        // Recorded only on success, because the early return at the top takes a matching size to
        // mean usable targets.
        width = w;
        height = h;
        return true;
    }

    // Releases the GL objects and must run while the context is still current. The `ready` test
    // makes a second call do nothing.
    void Shutdown() {
        if (!ready) return;
        for (auto& [key, m] : meshes) FreeMesh(m);
        meshes.clear();
        DestroyTargets();
        if (atlasTexture) glDeleteTextures(1, &atlasTexture);
        if (dynamicVbo) glDeleteBuffers(1, &dynamicVbo);
        if (dynamicVao) glDeleteVertexArrays(1, &dynamicVao);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        instanceVbo = 0;
        instanceCapacity = 0;
        for (GLuint p : {meshProgram, dynamicProgram, skyProgram}) {
            if (p) glDeleteProgram(p);
        }
        atlasTexture = dynamicVbo = dynamicVao = emptyVao = meshProgram = dynamicProgram = skyProgram = 0;
        ready = false;
    }

    // --- meshes -------------------------------------------------------------------------------------------------

    static void FreeMesh(GpuMesh& m) {
        // Deletes the buffers and vertex array and zeroes their names, but leaves the map entry to
        // the caller.
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Returns the GL copy of a mesh, creating or refreshing it when needed, or nullptr when there
    // is nothing that can be drawn. An unchanged mesh costs a map lookup and a revision test.
    // Anyone who edits a mesh must see that its revision changes, or the old buffers go on being
    // drawn.
    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
        if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        // Marked even when the cached copy is used or the mesh is broken, as ForgetUnusedMeshes
        // counts age from here.
        g.lastUsedFrame = frameNumber;
        // The address matching is not enough: a mesh may be freed and another allocated in its
        // place, perhaps with the same revision number. An expired or different owner forces a new
        // upload.
        bool sameOwner = !g.owner.expired() && g.owner.lock() == mesh;
        if (sameOwner && g.revision == mesh->revision()) {
            // A broken revision is remembered, so the index scan and its log line are not repeated
            // each frame. A new revision gets another chance.
            if (g.broken) return nullptr;
            if (g.vao) return &g;
        }
        g.owner = mesh;
        g.revision = mesh->revision();
        // Indices past the vertices would read outside the buffer on some drivers: such a mesh is skipped.
        const auto vertexCount = static_cast<std::uint32_t>(mesh->vertices.size());
        g.broken = std::any_of(mesh->indices.begin(), mesh->indices.end(),
                               [&](std::uint32_t i) { return i >= vertexCount; });
        if (g.broken) {
            Log::Error("renderer: mesh '", mesh->name, "' has indices past its ", vertexCount, " vertices; not drawn");
            return nullptr;
        }
        // Names are generated once. A later revision refills the same buffers, so a GpuMesh keeps
        // its vertex array for as long as it is cached.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }

        std::vector<MeshVertex> vertices(mesh->vertices.size());
        // Bone indices count only when there is exactly one for each vertex; otherwise all
        // vertices get bone 0. CollectSurfaces applies the same test before it treats a draw as
        // skinned.
        const bool skinned = mesh->boneIndices.size() == mesh->vertices.size();
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = mesh->vertices[i];
            MeshVertex& out = vertices[i];
            out.position[0] = v.position.x;
            out.position[1] = v.position.y;
            out.position[2] = v.position.z;
            out.normal[0] = v.normal.x;
            out.normal[1] = v.normal.y;
            out.normal[2] = v.normal.z;
            out.color[0] = v.color.r;
            out.color[1] = v.color.g;
            out.color[2] = v.color.b;
            out.color[3] = v.color.a;
            out.bone = skinned ? static_cast<float>(mesh->boneIndices[i]) : 0.f;
        }
        // Bound before the index buffer, because the element array binding is stored in the vertex
        // array. Binding the indices first would attach them to whichever array was bound before.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bone)));
        // Per-copy attributes (matrix, colour, highlight) come from the frame's instance buffer. With base
        // instances they point at its start once and for all; without, each draw points them at its copies.
        for (GLuint a = 4; a <= 9; ++a) {
            // Attributes 4 to 7 carry the matrix columns, 8 the colour and 9 the highlight. A
            // divisor of 1 moves them on once per copy instead of once per vertex.
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // Gives the new array its per-copy pointers at copy 0. They name instanceVbo rather than
        // its memory, so they hold when UploadInstances replaces the store.
        PointInstances(0);
        glBindVertexArray(0);
        return &g;
    }

    void ForgetUnusedMeshes() {
        // Meshes not drawn for a while whose owner is gone: free their buffers.
        for (auto it = meshes.begin(); it != meshes.end();) {
            // Either condition is enough: the owner is gone, or the mesh has not been asked for in
            // over 600 frames. A living mesh dropped this way is simply uploaded again by its next
            // draw. With the check made every 300 frames, one last used in frame 100 survives at
            // 600 (age 500) and goes at 900 (age 800).
            if (it->second.owner.expired() || frameNumber - it->second.lastUsedFrame > 600) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- the frame ----------------------------------------------------------------------------------------------

    bool BeginFrame() {
        // False means no frame was opened: the backend is not ready, the window is hidden, the
        // size is empty or the targets could not be made.
        if (!ready) return false;
        if (hooks.frameVisible && !hooks.frameVisible()) return false;
        // Without a drawableSize hook the frame keeps its last size, starting from 540 by 960.
        int w = width > 0 ? width : 540, h = height > 0 ? height : 960;
        if (hooks.drawableSize) hooks.drawableSize(w, h);
        if (w <= 0 || h <= 0) return false;
        if (!EnsureTargets(w, h)) return false;
        ++frameNumber;
        // Done before any surface is collected, since erasing entries would leave SurfaceDraw and
        // DrawGroup pointers dangling.
        if (frameNumber % 300 == 0) ForgetUnusedMeshes();
        // Wipes the last frame's figures, including the CPU times, so they have to be read between
        // EndFrame and the next BeginFrame.
        counters = {};
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        glViewport(0, 0, width, height);
        // glClear obeys the write masks. With depth writes left off by an earlier pass, the depth
        // buffer would keep last frame's contents.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        // DrawShadows darkens only where the stencil is still 0, so this value and that test
        // belong together.
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frameOpen = true;
        resolved = false;
        return true;
    }

    // Fills the background with one triangle. The inverse matrix lets the shader go from screen
    // positions back to world directions. Depth testing and writing are off, so the depth buffer
    // stays at its cleared value and whatever comes later draws over the sky.
    void DrawSky(const RenderWorld& world, const Mat4& viewProjection) {
        const Color sky = world.hasCamera ? world.camera.clearColor : world.settings.skyColor;
        // The horizon is the fog's colour when there is fog (so the far ground melts into it), else a paler sky.
        Color horizon = world.settings.fog ? world.settings.fogColor : Lerp(sky, Color::White(), 0.45f);
        glUseProgram(skyProgram);
        Mat4 inverse = glm::inverse(viewProjection);
        glUniformMatrix4fv(su.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
        glUniform3f(su.skyColor, sky.r, sky.g, sky.b);
        glUniform3f(su.horizonColor, horizon.r, horizon.g, horizon.b);
        glUniform1i(su.hasCamera, world.hasCamera ? 1 : 0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++counters.drawCalls;
    }

    // Where the sun is, seen from the ground, and its light.
    struct Sun {
        // Points from the ground to the sun, the opposite of the way the light travels, and has
        // unit length once FindSun has filled it.
        Vec3 toLight{0.f};
        Color color = Color::White();
        float intensity = 1.f;
        bool shadows = false;
    };

    // The direction comes from the first usable source: the global "_lightDirection", then the
    // first directional light, then a fixed slant from above. Colour and intensity come from that
    // first directional light even when the global vector gives the direction, and stay white and
    // 1 if there is none.
    static Sun FindSun(const RenderWorld& world) {
        Sun sun;
        const LightDraw* directional = nullptr;
        for (const LightDraw& l : world.lights) {
            if (l.type == LightType::Directional) {
                directional = &l;
                break;
            }
        }
        // Taken as already pointing to the light, so it is not negated as a light's own direction
        // is below. Near-zero vectors are passed over because normalising one would give NaN.
        if (auto v = world.globals.FindVector("_lightDirection"); v && glm::length(Vec3(*v)) > 1e-4f) {
            sun.toLight = glm::normalize(Vec3(*v));
        } else if (directional && glm::length(directional->direction) > 1e-4f) {
            sun.toLight = -glm::normalize(directional->direction);
        } else {
            sun.toLight = glm::normalize(Vec3{0.35f, 1.f, -0.45f});
        }
        if (directional) {
            sun.color = directional->color;
            sun.intensity = directional->intensity;
        }
        // The collected lights do not carry the shadow switch: ask the lights themselves.
        if (auto* system = Engine::Current().FindSystem<RenderSystem>()) {
            for (const Ref<Light>& ref : system->lights()) {
                const Light* l = ref.Get();
                // One active directional light with shadows on is enough, whichever light supplied
                // the direction.
                if (l && l->isActiveAndEnabled() && l->type == LightType::Directional && l->shadows) sun.shadows = true;
            }
        }
        return sun;
    }

    // Works out what the shader needs from the block and the material. With no material the
    // surface is white, lit and drawn as Toon.
    void Resolve(const MeshDraw& d, const Material* m, SurfaceDraw& s) {
        s.baseColor = FindColor(d, m, Material::kBaseColor).value_or(Color::White());
        ShaderKind kind = m ? m->shader : ShaderKind::Toon;
        s.lit = kind == ShaderKind::Toon || kind == ShaderKind::Transparent || kind == ShaderKind::Highlight;
        s.highlight = FindFloat(d, m, "_Highlited").value_or(0.f);
        s.highlightColor = FindColor(d, m, "_HighlightColor").value_or(kDefaultHighlight);
    }

    // Splits the world's meshes into opaque and transparent surfaces, one per sub-mesh. Upload
    // runs here, so by the time the passes begin the buffers they need are on the GPU.
    void CollectSurfaces(const RenderWorld& world) {
        opaque.clear();
        transparent.clear();
        for (const MeshDraw& d : world.meshes) {
            GpuMesh* gpu = Upload(d.mesh);
            if (!gpu) continue;
            ++counters.meshDraws;
            const int subMeshes = d.mesh->subMeshCount();
            const bool skinned = !d.skin.empty() && d.mesh->boneIndices.size() == d.mesh->vertices.size();
            // A mirrored object turns its triangles round on screen.
            const bool mirrored = glm::determinant(glm::mat3(skinned ? d.skin[0] : d.world)) < 0.f;
            Vec3 centre = Vec3(d.world[3]);
            // Measured to the object's origin, so sub-meshes of one object tie, and the stable
            // sort below keeps them in their own order.
            float distance = glm::length(centre - world.camera.position);
            for (int i = 0; i < subMeshes; ++i) {
                SubMesh range = d.mesh->GetSubMesh(i);
                // Drops empty ranges and ranges running past the index buffer. Upload has checked
                // the values of the indices but not the ranges.
                if (range.indexCount == 0 || range.indexStart + range.indexCount > d.mesh->indices.size()) continue;
                const Material* m = nullptr;
                if (!d.materials.empty()) {
                    // A sub-mesh without a material of its own takes the last one: two materials
                    // on four sub-meshes are used as 0, 1, 1, 1.
                    m = d.materials[std::min(static_cast<std::size_t>(i), d.materials.size() - 1)];
                }
                SurfaceDraw s;
                s.draw = &d;
                s.gpu = gpu;
                s.range = range;
                s.skinned = skinned;
                s.mirrored = mirrored;
                s.cameraDistance = distance;
                Resolve(d, m, s);
                // Fully faded surfaces are left out altogether, which also keeps them from casting
                // a shadow.
                if (s.baseColor.a <= 0.001f) continue;
                // Fading makes an opaque material blend: at alpha 0.5 it joins the transparent
                // list, is sorted by distance and no longer casts.
                bool blended = (m && m->isTransparent()) || s.baseColor.a < 0.999f;
                (blended ? transparent : opaque).push_back(s);
            }
        }
        // Farthest first, because blending mixes each surface with what is already behind it.
        std::stable_sort(transparent.begin(), transparent.end(), [](const SurfaceDraw& a, const SurfaceDraw& b) {
            return a.cameraDistance > b.cameraDistance;
        });
    }

    // Copies of the same sub-mesh with the same shading go in one instanced draw: a street of trees, the coins,
    // the wheels of every car cost one call each.
    static bool SameGroup(const SurfaceDraw& a, const SurfaceDraw& b) {
        // Skinned surfaces never share a group: bones are uniforms and hold for a whole draw call.
        // Colour and highlight are not compared since each copy carries its own.
        return !a.skinned && !b.skinned && a.gpu == b.gpu && a.range.indexStart == b.range.indexStart &&
               a.range.indexCount == b.range.indexCount && a.lit == b.lit && a.mirrored == b.mirrored;
    }

    // Sorts so that equal surfaces lie side by side, then turns each run into a group while
    // appending one instance per surface. Three plain trees followed by one skinned figure become
    // a group with first 0 and count 3, then one with first 3 and count 1.
    void GroupOpaque() {
        std::stable_sort(opaque.begin(), opaque.end(), [](const SurfaceDraw& a, const SurfaceDraw& b) {
            // Skinned surfaces go last and the lit ones before the unlit, so the uniforms change
            // seldom. Comparing gpu addresses merely brings copies together; the order between
            // meshes has no meaning, as depth testing settles what is visible.
            if (a.skinned != b.skinned) return a.skinned < b.skinned;
            if (a.lit != b.lit) return a.lit > b.lit;
            if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
            if (a.gpu != b.gpu) return a.gpu < b.gpu;
            return a.range.indexStart < b.range.indexStart;
        });
        opaqueGroups.clear();
        for (std::size_t i = 0; i < opaque.size(); ++i) {
            const SurfaceDraw& s = opaque[i];
            if (i == 0 || !SameGroup(opaque[i - 1], s)) {
                DrawGroup g;
                g.gpu = s.gpu;
                g.range = s.range;
                g.lit = s.lit;
                g.mirrored = s.mirrored;
                g.skinSource = s.skinned ? s.draw : nullptr;
                // Taken before this surface's instance is appended, so it is the index of the
                // group's first record.
                g.firstInstance = instances.size();
                opaqueGroups.push_back(g);
            }
            InstanceData& data = instances.emplace_back();
            WriteInstance(data, s.draw->world, s.baseColor, s.highlightColor, s.highlight);
            ++opaqueGroups.back().instanceCount;
        }
    }

    // One group per surface, with no merging, because the far-to-near order must survive. The
    // instances are appended after the opaque ones, so this has to run between GroupOpaque and
    // UploadInstances.
    void GroupTransparent() {
        transparentGroups.clear();
        for (const SurfaceDraw& s : transparent) {
            DrawGroup g;
            g.gpu = s.gpu;
            g.range = s.range;
            g.lit = s.lit;
            g.mirrored = s.mirrored;
            g.skinSource = s.skinned ? s.draw : nullptr;
            g.firstInstance = instances.size();
            g.instanceCount = 1;
            WriteInstance(instances.emplace_back(), s.draw->world, s.baseColor, s.highlightColor, s.highlight);
            transparentGroups.push_back(g);
        }
    }

    void UploadInstances() {
        if (instances.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t bytes = instances.size() * sizeof(InstanceData);
        if (bytes > instanceCapacity) {
            // Doubling keeps growth rare. With room for 10 copies (960 bytes), an eleventh needs
            // 1056, and the buffer grows to 1920 bytes, enough for 20.
            instanceCapacity = std::max(bytes, instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        } else {
            // A fresh store each frame, so the driver never waits for last frame's draws to finish with it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }

    // Sets what stays the same for all meshes of the frame. Uniform values belong to the program,
    // so they survive the switch to other programs and still hold when DrawTransparent runs.
    void SetFrameUniforms(const RenderWorld& world, const Mat4& viewProjection, const Sun& sun) {
        glUseProgram(meshProgram);
        glUniformMatrix4fv(mu.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(mu.toLight, sun.toLight.x, sun.toLight.y, sun.toLight.z);
        glUniform3f(mu.lightColor, sun.color.r * sun.intensity, sun.color.g * sun.intensity,
                    sun.color.b * sun.intensity);
        const Color& a = world.settings.ambientLight;
        glUniform3f(mu.ambient, a.r, a.g, a.b);
        // Wrapped at 1000 seconds while still a double, so the float keeps fine steps however long
        // the program runs: 1234.5 becomes 234.5. Animations driven by it jump at the wrap unless
        // their period divides 1000.
        glUniform1f(mu.time, static_cast<float>(std::fmod(Time::realtimeSinceStartup(), 1000.0)));
        const Vec3& c = world.camera.position;
        glUniform3f(mu.cameraPosition, c.x, c.y, c.z);
        const Vec3& forward = world.camera.forward;
        glUniform3f(mu.cameraForward, forward.x, forward.y, forward.z);
        const Color& f = world.settings.fogColor;
        glUniform3f(mu.fogColor, f.r, f.g, f.b);
        glUniform2f(mu.fogRange, world.settings.fogStartDistance, world.settings.fogEndDistance);
        glUniform1f(mu.fogOn, world.settings.fog ? 1.f : 0.f);
        glUniform1i(mu.skinned, 0);
        glUniform1i(mu.lit, 1);
        // Must match the two uniforms just set, since DrawGroupNow compares against these instead
        // of asking GL.
        currentLit = 1;
        currentSkinned = 0;
        boundVao = 0;
    }

    // Copies of uSkinned and uLit as last written to the mesh program. Any other code that writes
    // those uniforms has to update these too.
    int currentLit = 1, currentSkinned = 0;
    GLuint boundVao = 0;
    bool baseInstance = false;

    // Points the bound vertex array's per-copy attributes at copy `first` of the instance buffer.
    void PointInstances(std::size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
        const std::size_t base = first * sizeof(InstanceData);
        // A mat4 attribute takes four locations of one vec4 each, 16 bytes apart. For first = 2
        // the base is 192, so the columns lie at 192, 208, 224 and 240, the colour at 256 and the
        // highlight at 272.
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(InstanceData, model) + column * 16));
        }
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, highlight)));
    }

    // Draws one group with the mesh program, which the caller must have made current along with
    // blend, depth and culling state. It changes the front-face setting, and callers put that back
    // afterwards.
    void DrawGroupNow(const DrawGroup& g) {
        if (g.gpu->vao != boundVao) {
            glBindVertexArray(g.gpu->vao);
            boundVao = g.gpu->vao;
        }
        // Re-pointing attributes makes drivers check the whole vertex layout again, which costs more than the
        // draw itself: where base instances exist (GL 4.2, or the extension) the pointers never move.
        if (!baseInstance) PointInstances(g.firstInstance);
        int skinned = g.skinSource ? 1 : 0;
        if (skinned) {
            std::array<Mat4, 32> bones;
            const std::vector<Mat4>& skin = g.skinSource->skin;
            // The uniform array is filled from at most 32 bones; matrices past that are not sent.
            // The list is not empty here, because CollectSurfaces calls a draw skinned only when
            // it has bones.
            std::size_t count = std::min<std::size_t>(skin.size(), bones.size());
            for (std::size_t i = 0; i < count; ++i) bones[i] = skin[i];
            glUniformMatrix4fv(mu.bones, static_cast<GLsizei>(count), GL_FALSE, glm::value_ptr(bones[0]));
        }
        if (skinned != currentSkinned) {
            glUniform1i(mu.skinned, skinned);
            currentSkinned = skinned;
        }
        int lit = g.lit ? 1 : 0;
        if (lit != currentLit) {
            glUniform1i(mu.lit, lit);
            currentLit = lit;
        }
        // A negative scale flips the winding: scaling x by -1 gives a determinant of -1 and turns
        // counter-clockwise triangles clockwise. Without this, back-face culling would remove the
        // visible side.
        glFrontFace(g.mirrored ? GL_CW : GL_CCW);
        // With an index buffer bound, GL reads this pointer as a byte offset: indexStart 300
        // becomes 1200.
        void* indices =
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(g.range.indexStart) * sizeof(std::uint32_t));
        // The base instance shifts the per-copy attributes to this group's records. In the other
        // branch PointInstances has already moved the pointers, so the draw starts at copy 0.
        if (baseInstance) {
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, static_cast<GLsizei>(g.range.indexCount), GL_UNSIGNED_INT,
                                                indices, static_cast<GLsizei>(g.instanceCount),
                                                static_cast<GLuint>(g.firstInstance));
        } else {
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(g.range.indexCount), GL_UNSIGNED_INT, indices,
                                    static_cast<GLsizei>(g.instanceCount));
        }
        ++counters.drawCalls;
        // A mesh of 36 indices drawn 10 times counts as 36 / 3 * 10 = 120 triangles.
        counters.triangles += static_cast<long long>(g.range.indexCount / 3 * g.instanceCount);
    }

    // Prepares the instances of both lists, then draws the opaque groups and shadows.
    // DrawTransparent comes later in the frame and depends on the groups, buffer and uniforms made
    // here.
    void DrawMeshes(const RenderWorld& world, const Mat4& viewProjection, const Sun& sun) {
        instances.clear();
        GroupOpaque();
        GroupTransparent();
        // Sent once both lists are complete. Instances appended after this would not be in the
        // buffer the groups refer to.
        UploadInstances();
        SetFrameUniforms(world, viewProjection, sun);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (const DrawGroup& g : opaqueGroups) DrawGroupNow(g);
        // The last group may have been a mirrored one, and later passes expect the usual winding.
        glFrontFace(GL_CCW);
        if (sun.shadows) DrawShadows(world, viewProjection, sun);
    }

    // Flattens the casters into dark triangles and lays them over the opaque picture. It needs the
    // opaque depth to be in place, and runs before decals and transparent surfaces so those are
    // not darkened.
    void DrawShadows(const RenderWorld& world, const Mat4& viewProjection, const Sun& sun) {
        ShadowHulls::Limits limits;
        // Shadows reach as far as the fog does, or to 150 units when there is none.
        limits.maxDistance = world.settings.fog ? world.settings.fogEndDistance : 150.f;
        const AtlasRect& solid = atlas.white();
        // What is drawn solid casts (not what has faded out, nor glass and water).
        casters.clear();
        for (const SurfaceDraw& s : opaque) {
            if (casters.empty() || casters.back() != s.draw) casters.push_back(s.draw);
        }
        // A draw appears once for each opaque sub-mesh, and the sort for grouping may have
        // scattered those entries. Sorting by address and removing repeats makes each object cast
        // one shadow.
        std::sort(casters.begin(), casters.end());
        casters.erase(std::unique(casters.begin(), casters.end()), casters.end());
        shadowHulls.Build(casters, sun.toLight, world.camera.position, limits, Color{0.f, 0.f, 0.f, 0.24f},
                          {solid.u0, solid.v0}, shadows);
        // Counts triangles, not draw calls, and has to be read before FlushBatch empties the
        // batch.
        counters.shadowDraws = static_cast<int>(shadows.vertices.size() / 3);
        if (shadows.vertices.empty()) return;
        // Depth-tested onto the ground and pulled toward the camera; the stencil keeps overlapping shadows from
        // darkening twice. The picture's alpha is left alone.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glEnable(GL_STENCIL_TEST);
        // The first shadow triangle on a pixel finds 0 and raises it to 1; later ones fail the
        // test. A blend at alpha 0.24 keeps 0.76 of the ground, while a second layer would bring
        // it down to about 0.58.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets bring the shadows nearer than the ground they lie on; at equal depth
        // the two would flicker. The pull is twice that of the decals.
        glPolygonOffset(-2.f, -4.f);
        glDisable(GL_CULL_FACE);
        FlushBatch(shadows, viewProjection, &world, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glUseProgram(meshProgram);
    }

    // Blends the surfaces in the order CollectSurfaces sorted them. They are tested against the
    // opaque depth but write none, so a near pane does not cut out what is drawn after it.
    void DrawTransparent() {
        if (transparentGroups.empty()) return;
        glUseProgram(meshProgram);
        glEnable(GL_BLEND);
        // Colour is mixed by source alpha, while alpha accumulates. Over an opaque pixel it stays
        // 1: a source alpha of 0.3 gives 0.3 + 1 * 0.7.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        for (const DrawGroup& g : transparentGroups) DrawGroupNow(g);
        glFrontFace(GL_CCW);
        glDepthMask(GL_TRUE);
    }

    // Uploads a batch, draws it in one call and empties it for reuse. Blending, depth, culling and
    // offset are the caller's to set beforehand. A null world means no fog, as for the widgets,
    // and leaves the camera uniforms alone. The dynamic program stays current on return.
    void FlushBatch(DynamicBatch& batch, const Mat4& viewProjection, const RenderWorld* world, bool screenSpace) {
        if (batch.vertices.empty()) return;
        glUseProgram(dynamicProgram);
        glUniformMatrix4fv(du.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        // A sampler takes the number of a texture unit, not a texture name; unit 0 is where the
        // atlas is bound below.
        glUniform1i(du.atlas, 0);
        glUniform1i(du.screenSpace, screenSpace ? 1 : 0);
        if (world) {
            const Vec3& c = world->camera.position;
            glUniform3f(du.cameraPosition, c.x, c.y, c.z);
            const Vec3& forward = world->camera.forward;
            glUniform3f(du.cameraForward, forward.x, forward.y, forward.z);
            const Color& f = world->settings.fogColor;
            glUniform3f(du.fogColor, f.r, f.g, f.b);
            glUniform2f(du.fogRange, world->settings.fogStartDistance, world->settings.fogEndDistance);
            glUniform1f(du.fogOn, world->settings.fog ? 1.f : 0.f);
        } else {
            glUniform1f(du.fogOn, 0.f);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        const std::size_t bytes = batch.vertices.size() * sizeof(DynamicVertex);
        // The store only grows, at least doubling, and is shared by all batches of the frame, each
        // overwriting it from the start.
        if (bytes > dynamicCapacity) {
            dynamicCapacity = std::max(bytes, dynamicCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size()));
        ++counters.drawCalls;
        counters.dynamicVertices += static_cast<int>(batch.vertices.size());
        counters.triangles += static_cast<long long>(batch.vertices.size() / 3);
        batch.vertices.clear();
    }

    void DrawScene(const RenderWorld& world) {
        if (!frameOpen) return;
        // Matrices apply from right to left: world to camera, then camera to clip space. With no
        // camera the identity stands in, and the picture is just sky and widgets.
        const Mat4 viewProjection = world.hasCamera ? world.camera.projection * world.camera.view : Mat4(1.f);
        DrawSky(world, viewProjection);
        if (world.hasCamera) {
            const Sun sun = FindSun(world);
            CollectSurfaces(world);
            DrawMeshes(world, viewProjection, sun);

            WorldGeometry geometry(atlas, world.camera);
            // Decals and lines lie on the ground: depth-tested, pulled toward the camera, never hiding what is
            // drawn after them.
            for (const SpriteDraw& s : world.sprites) geometry.AddSprite(decals, s);
            for (const LineDraw& l : world.lines) geometry.AddLine(decals, l);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Half the pull given to shadows, enough to lift flat things off the ground they share
            // a depth with.
            glPolygonOffset(-1.f, -2.f);
            FlushBatch(decals, viewProjection, &world, false);
            glDisable(GL_POLYGON_OFFSET_FILL);

            DrawTransparent();

            // Trails and particles come after the transparent surfaces and test against opaque
            // depth, so they blend over glass even when they are behind it.
            for (const TrailDraw& t : world.trails) geometry.AddTrail(effects, t);
            for (const ParticleDraw& p : world.particles) geometry.AddParticles(effects, p);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            FlushBatch(effects, viewProjection, &world, false);
            glDepthMask(GL_TRUE);
        }
        // Outside the camera test, so a menu still appears when the scene has no camera.
        if (drawWidgets) DrawWidgets();
    }

    // Draws the interface over the finished scene, without depth testing, so the order of the
    // collected items decides what lies on top.
    void DrawWidgets() {
        std::vector<WidgetDrawItem> items = CollectWidgetDrawItems();
        counters.widgetItems = static_cast<int>(items.size());
        if (items.empty()) return;
        WidgetGeometry geometry(atlas, static_cast<float>(width), static_cast<float>(height), &textCache);
        for (const WidgetDrawItem& item : items) geometry.Add(ui, item);
        textCache.EndFrame();
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // One unit is one pixel, with the origin at the bottom left and y going up. In a 540 by
        // 960 frame, (0, 0) is the lower left corner and (540, 960) the upper right.
        Mat4 ortho = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f);
        FlushBatch(ui, ortho, nullptr, true);
        glDepthMask(GL_TRUE);
    }

    // Averages the samples into the plain texture, at most once per frame, and leaves drawFbo
    // bound again. Source and target rectangles are equal because a multisampled blit cannot
    // scale.
    void ResolveFrame() {
        if (resolved || !drawFbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
        resolved = true;
    }

    // Returns the current picture with the top row first, or an empty image when no targets exist
    // yet. It also works after EndFrame, as the draw target keeps its contents until the next
    // BeginFrame clears it.
    RgbaImage ReadFrame() {
        RgbaImage image;
        if (!resolveFbo || width <= 0 || height <= 0) return image;
        ResolveFrame();
        image.width = width;
        image.height = height;
        image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // glReadPixels cannot read a multisampled framebuffer, hence the detour through the
        // resolved copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> rows(image.rgba.size());
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
        // GL's rows start at the bottom; pictures start at the top.
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            // In a picture 960 rows high, output row 0 comes from GL row 959 and row 959 from GL
            // row 0.
            std::memcpy(&image.rgba[static_cast<std::size_t>(y) * stride],
                        &rows[static_cast<std::size_t>(height - 1 - y) * stride], stride);
        }
        // Forces full opacity, so whatever alpha the passes left cannot show up as see-through
        // areas in the picture.
        for (std::size_t p = 3; p < image.rgba.size(); p += 4) image.rgba[p] = 255;
        return image;
    }

    // Closes the frame and shows it. A second call, or one after a refused BeginFrame, does
    // nothing.
    void EndFrame() {
        if (!frameOpen) return;
        frameOpen = false;
        // With no window to show it in, the picture only has to be ready for ReadFrame.
        if (!hooks.present) {
            ResolveFrame();
            CheckErrors();
            return;
        }
        // Straight from the drawing buffer to the window when the driver allows it (one copy instead of two);
        // drivers whose window format differs refuse a multisampled copy, and then it goes through the resolve.
        if (!resolved && directPresent != 0) {
            // Empties the error queue, so that the error tested after the blit can only come from
            // the blit.
            while (glGetError() != GL_NO_ERROR) {
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Decided by the first attempt and then kept. If that attempt is refused, the test
            // below sends this same frame through the resolve, so no picture is lost.
            if (directPresent < 0) directPresent = glGetError() == GL_NO_ERROR ? 1 : 0;
        }
        // Also taken when ReadFrame has already resolved this frame, since the single-sample copy
        // is then at hand.
        if (resolved || directPresent == 0) {
            ResolveFrame();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        hooks.present();
        CheckErrors();
    }

    // A driver that refuses something shows it in the first frames; say so once rather than every frame.
    void CheckErrors() {
        // The first frame is number 1, so frames 1 to 5 are checked, and none after the first
        // report.
        if (errorsReported || frameNumber > 5) return;
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        errorsReported = true;
        Log::Error("renderer: the GL driver reported error ", e, " while drawing frame ", frameNumber,
                   "; the picture may be wrong");
    }
    bool errorsReported = false;
    int directPresent = -1;  // −1 not tried yet, 0 refused, 1 works
};

GlRenderBackend::GlRenderBackend() : impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it. It makes no GL calls of
// its own for the objects Impl names by number, so Shutdown has to come first, with the context
// still current.
GlRenderBackend::~GlRenderBackend() = default;

bool GlRenderBackend::Initialise(const std::string& fontPath, std::string* error, int msaaSamples) {
    return impl->Initialise(fontPath, error, msaaSamples);
}
bool GlRenderBackend::initialised() const { return impl->ready; }
void GlRenderBackend::SetHooks(Hooks hooks) { impl->hooks = std::move(hooks); }
void GlRenderBackend::SetDrawWidgets(bool draw) { impl->drawWidgets = draw; }
bool GlRenderBackend::BeginFrame() { return impl->BeginFrame(); }
// The time covers preparing the scene and issuing the GL calls, not the GPU's own work, which goes
// on after the calls return.
void GlRenderBackend::DrawScene(const RenderWorld& world) {
    double start = ThreadCpuMs();
    impl->DrawScene(world);
    impl->counters.drawCpuMs = ThreadCpuMs() - start;
}
// Time blocked in the present hook, such as waiting for the display, is left out because the clock
// counts CPU time of this thread.
void GlRenderBackend::EndFrame() {
    double start = ThreadCpuMs();
    impl->EndFrame();
    impl->counters.presentCpuMs = ThreadCpuMs() - start;
}
RgbaImage GlRenderBackend::ReadFrame() { return impl->ReadFrame(); }
// A reference to live figures: they change during the frame and are reset by BeginFrame, so copy
// them to keep them.
const GlRenderBackend::Counters& GlRenderBackend::counters() const { return impl->counters; }
int GlRenderBackend::frameWidth() const { return impl->width; }
int GlRenderBackend::frameHeight() const { return impl->height; }
void GlRenderBackend::Shutdown() { impl->Shutdown(); }

// Writes the latest picture as a PNG. Both failures, nothing drawn yet and a file that cannot be
// written, are logged and give false.
bool GlRenderBackend::SaveScreenshot(const std::string& pngPath) {
    RgbaImage image = impl->ReadFrame();
    if (image.empty()) {
        Log::Error("cannot save a screenshot to '", pngPath, "': nothing has been drawn yet");
        return false;
    }
    std::string error;
    if (!WritePng(pngPath, image, &error)) {
        Log::Error("cannot save a screenshot to '", pngPath, "': ", error);
        return false;
    }
    return true;
}

}  // namespace Tavrix::Platform
