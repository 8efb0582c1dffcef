/*
 * Looks up named shader properties, copies materials and forwards the global shader values to the
 * render system of the current engine. Floats, colours and vectors live in separate maps, so one
 * name can hold a value of each kind at once. The lookups return an empty optional for a missing
 * name, which lets callers tell "not set" from a stored zero.
 */
#include "platform/render/Material.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

std::optional<float> ShaderProperties::FindFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? std::nullopt : std::optional<float>(it->second);
}

std::optional<Color> ShaderProperties::FindColor(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? std::nullopt : std::optional<Color>(it->second);
}

std::optional<Vec4> ShaderProperties::FindVector(const std::string& name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? std::nullopt : std::optional<Vec4>(it->second);
}

bool ShaderProperties::HasProperty(const std::string& name) const {
    return floats.count(name) || colors.count(name) || vectors.count(name);
}

void ShaderProperties::Clear() {
    floats.clear();
    colors.clear();
    vectors.clear();
}

Material::Material(std::string n, ShaderKind s, const Color& baseColor) : name(std::move(n)), shader(s) {
    // Every material made here therefore has "_BaseColor" set, so a lookup of that name finds the
    // material's colour before any fallback.
    SetColor(baseColor);
}

std::shared_ptr<Material> Material::Instantiate() const {
    // The property maps are copied by value, so later changes to either material leave the other
    // alone.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

namespace {
// Fetched on each call, so the globals follow whichever engine is current.
ShaderProperties& GlobalStore() { return Engine::Current().System<RenderSystem>().globals(); }
}  // namespace

void Shader::SetGlobalFloat(const std::string& name, float value) { GlobalStore().SetFloat(name, value); }
void Shader::SetGlobalColor(const std::string& name, const Color& value) { GlobalStore().SetColor(name, value); }
void Shader::SetGlobalVector(const std::string& name, const Vec4& value) { GlobalStore().SetVector(name, value); }
float Shader::GetGlobalFloat(const std::string& name) { return GlobalStore().FindFloat(name).value_or(0.f); }
Color Shader::GetGlobalColor(const std::string& name) { return GlobalStore().FindColor(name).value_or(Color::White()); }
Vec4 Shader::GetGlobalVector(const std::string& name) { return GlobalStore().FindVector(name).value_or(Vec4{0.f}); }
const ShaderProperties& Shader::Globals() { return GlobalStore(); }

}  // namespace Tavrix::Platform
