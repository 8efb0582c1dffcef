#pragma once
// Materials: a shader kind and named properties, the way the game's shaders read them ("_BaseColor",
// "_Highlited", "_drivingLineColor"). A MaterialPropertyBlock overrides properties for one renderer without touching
// the shared material. Global shader values ("_lightDirection") are set through Shader and belong to the engine.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace Tavrix::Platform {

enum class ShaderKind {
    Toon,         // lit with banded light along "_lightDirection"
    Transparent,  // blended by the alpha of its colour, drawn after opaque things
    Highlight,    // toon, plus a rim glow scaled by "_Highlited"
    Line,         // unlit lines and trails coloured by a colour property
    Unlit,        // flat colour
};

// The properties of a material or a block: floats, colours and vectors by name.
class ShaderProperties {
public:
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    void SetColor(const std::string& name, const Color& value) { colors[name] = value; }
    void SetVector(const std::string& name, const Vec4& value) { vectors[name] = value; }
    std::optional<float> FindFloat(const std::string& name) const;
    std::optional<Color> FindColor(const std::string& name) const;
    std::optional<Vec4> FindVector(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    bool empty() const { return floats.empty() && colors.empty() && vectors.empty(); }
    void Clear();

    const std::map<std::string, float>& allFloats() const { return floats; }
    const std::map<std::string, Color>& allColors() const { return colors; }
    const std::map<std::string, Vec4>& allVectors() const { return vectors; }

private:
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, Vec4> vectors;
};

class Material {
public:
    static constexpr const char* kBaseColor = "_BaseColor";

    explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Toon,
                      const Color& baseColor = Color::White());

    std::string name;
    ShaderKind shader = ShaderKind::Toon;

    // The base colour is the "_BaseColor" property.
    Color color() const { return GetColor(kBaseColor); }
    void SetColor(const Color& c) { properties.SetColor(kBaseColor, c); }

    void SetFloat(const std::string& n, float v) { properties.SetFloat(n, v); }
    void SetColor(const std::string& n, const Color& v) { properties.SetColor(n, v); }
    void SetVector(const std::string& n, const Vec4& v) { properties.SetVector(n, v); }
    // A missing property reads 0 / white / zero, as a shader's default would.
    float GetFloat(const std::string& n) const { return properties.FindFloat(n).value_or(0.f); }
    Color GetColor(const std::string& n) const { return properties.FindColor(n).value_or(Color::White()); }
    Vec4 GetVector(const std::string& n) const { return properties.FindVector(n).value_or(Vec4{0.f}); }
    bool HasProperty(const std::string& n) const { return properties.HasProperty(n); }
    bool isTransparent() const { return shader == ShaderKind::Transparent; }

    // A copy with its own properties, named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;

    ShaderProperties properties;
};

class MaterialPropertyBlock {
public:
    void SetFloat(const std::string& n, float v) { properties.SetFloat(n, v); }
    void SetColor(const std::string& n, const Color& v) { properties.SetColor(n, v); }
    void SetVector(const std::string& n, const Vec4& v) { properties.SetVector(n, v); }
    float GetFloat(const std::string& n) const { return properties.FindFloat(n).value_or(0.f); }
    Color GetColor(const std::string& n) const { return properties.FindColor(n).value_or(Color::White()); }
    Vec4 GetVector(const std::string& n) const { return properties.FindVector(n).value_or(Vec4{0.f}); }
    bool HasProperty(const std::string& n) const { return properties.HasProperty(n); }
    bool isEmpty() const { return properties.empty(); }
    void Clear() { properties.Clear(); }

    ShaderProperties properties;
};

// Values every shader sees, kept by the current engine's render system.
class Shader {
public:
    static void SetGlobalFloat(const std::string& name, float value);
    static void SetGlobalColor(const std::string& name, const Color& value);
    static void SetGlobalVector(const std::string& name, const Vec4& value);
    static float GetGlobalFloat(const std::string& name);
    static Color GetGlobalColor(const std::string& name);
    static Vec4 GetGlobalVector(const std::string& name);
    static const ShaderProperties& Globals();
};

}  // namespace Tavrix::Platform
