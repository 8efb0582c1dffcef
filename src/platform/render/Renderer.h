#pragma once
// The base of everything drawn from a scene object: material slots, a per-renderer property block, and the
// visibility test the game asks of renderers ("is it on screen?"), answered from the main camera's frustum so it
// works the same with or without a window.
//
// Materials: `materials` holds the slots, shared with every other renderer that uses the same asset. GetMaterial()
// gives this renderer a copy of its own the first time it is asked (so highlighting one traffic car does not light up
// every car painted with the same asset); GetSharedMaterial() never copies. A copied renderer (Instantiate) shares the
// slots of its original and makes its own copies on demand, in its turn.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

namespace Tavrix::Platform {

class Camera;

enum class RendererKind { Mesh, SkinnedMesh, Sprite, Line, Trail };

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    std::vector<std::shared_ptr<Material>> materials;
    int sortingOrder = 0;  // among transparent things and sprites: higher is drawn later

    virtual RendererKind kind() const = 0;

    Material* GetSharedMaterial(int slot = 0) const;
    // This renderer's own copy of slot `slot` (made on first use); null when the slot is empty.
    Material* GetMaterial(int slot = 0);
    void SetMaterial(std::shared_ptr<Material> material, int slot = 0);
    void SetMaterials(std::vector<std::shared_ptr<Material>> list) { materials = std::move(list); }
    int materialCount() const { return static_cast<int>(materials.size()); }

    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock_; }
    const MaterialPropertyBlock& propertyBlock() const { return propertyBlock_; }
    bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }

    // A property as the shader of `slot` sees it: the property block first, then the material, then `fallback`.
    Color ResolveColor(const std::string& name, int slot = 0, const Color& fallback = Color::White()) const;
    float ResolveFloat(const std::string& name, int slot = 0, float fallback = 0.f) const;

    // World-space box around what is drawn.
    Bounds bounds() const;
    virtual Bounds WorldBounds() const = 0;
    // Enabled, on an active object, with something to draw, and inside the main camera's view.
    bool IsVisible() const;
    bool IsVisibleFrom(const Camera& camera) const;
    // The same with the camera's frustum worked out once by the caller (the scene walk tests every renderer).
    bool IsVisibleFrom(const Camera& camera, const Frustum& frustum) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual bool HasSomethingToDraw() const { return true; }

private:
    MaterialPropertyBlock propertyBlock_;
    std::vector<std::weak_ptr<Material>> ownCopies_;  // by owner, so a freed address can never pass for ours
};

// The base concrete renderers derive from: gives them copying.
template <class T>
class RendererOf : public Renderer {
public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace Tavrix::Platform
