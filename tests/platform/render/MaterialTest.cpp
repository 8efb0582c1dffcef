// Materials shared between renderers, per-renderer copies and property blocks, and global shader values.
#include <gtest/gtest.h>

#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;

// Checks where a renderer's shading values come from. Renderers share a Material until
// GetMaterial() gives one of them its own copy, a property block overrides the material for a
// single renderer, and global shader values live with the current engine. The tests write at one
// level and then read the others to show that nothing leaked across.
class MaterialTest : public Tavrix::Testing::TestWorld {};

TEST_F(MaterialTest, GetMaterialGivesEachRendererItsOwnCopy) {
    auto paint = std::make_shared<Material>("CarPaint", ShaderKind::Highlight, Color::Hex(0xFF0000));
    auto& a = Create("a").AddComponent<MeshRenderer>();
    auto& b = Create("b").AddComponent<MeshRenderer>();
    a.SetMaterial(paint);
    b.SetMaterial(paint);

    // The first GetMaterial() call swaps the shared material for a copy, so the write lands on the
    // copy. GetSharedMaterial() makes no copy, which is why it is the one used to look at b.
    a.GetMaterial()->SetFloat("_Highlited", 1.f);
    EXPECT_EQ(a.GetMaterial()->GetFloat("_Highlited"), 1.f);
    EXPECT_EQ(a.GetMaterial(), a.GetMaterial()) << "the copy is made once";
    EXPECT_EQ(paint->GetFloat("_Highlited"), 0.f) << "the shared asset is untouched";
    EXPECT_EQ(b.GetSharedMaterial(), paint.get());
    EXPECT_EQ(a.GetMaterial()->name, "CarPaint (Instance)");
    EXPECT_EQ(a.GetMaterial()->color(), Color::Hex(0xFF0000));

    // A copy of the highlighted car starts from its original's material but makes its own on first use.
    SceneObject& copy = Instantiate(a.gameObject());
    auto* c = copy.GetComponent<MeshRenderer>();
    // Has to be compared before c->GetMaterial(), which replaces the pointer with c's own copy.
    EXPECT_EQ(c->GetSharedMaterial(), a.GetSharedMaterial());
    c->GetMaterial()->SetFloat("_Highlited", 0.f);
    EXPECT_EQ(a.GetMaterial()->GetFloat("_Highlited"), 1.f);

    // A slot the renderer does not have gives null.
    EXPECT_EQ(a.GetMaterial(3), nullptr);
}

TEST_F(MaterialTest, PropertyBlockOverridesTheMaterialForOneRenderer) {
    auto lineMaterial = std::make_shared<Material>("GuideLine", ShaderKind::Line);
    lineMaterial->SetColor("_drivingLineColor", Color{0, 1, 0, 1});
    auto& line = Create("route").AddComponent<LineRenderer>();
    line.colorProperty = "_drivingLineColor";
    line.SetMaterial(lineMaterial);
    EXPECT_EQ(line.ResolvedStartColor(), Color(0, 1, 0, 1)) << "from the material";

    MaterialPropertyBlock block;
    block.SetColor("_drivingLineColor", Color{1, 0.5f, 0, 0});
    line.SetPropertyBlock(block);
    EXPECT_EQ(line.ResolvedStartColor(), Color(1, 0.5f, 0, 0));
    // One named property colours the whole line, so both ends take the block's value.
    EXPECT_EQ(line.ResolvedEndColor(), Color(1, 0.5f, 0, 0));
    EXPECT_EQ(lineMaterial->GetColor("_drivingLineColor"), Color(0, 1, 0, 1));

    MaterialPropertyBlock readBack;
    line.GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetColor("_drivingLineColor"), Color(1, 0.5f, 0, 0));

    auto& plain = Create("plain").AddComponent<LineRenderer>();
    plain.startColor = Color::Black();
    plain.endColor = Color::White();
    EXPECT_EQ(plain.ResolvedStartColor(), Color::Black()) << "no block, no material: the line's own colours";
    EXPECT_EQ(plain.ResolvedEndColor(), Color::White());
}

TEST_F(MaterialTest, GlobalShaderValuesBelongToTheEngine) {
    Shader::SetGlobalVector("_lightDirection", Vec4{0.3f, -0.9f, 0.3f, 0.f});
    EXPECT_EQ(Shader::GetGlobalVector("_lightDirection"), Vec4(0.3f, -0.9f, 0.3f, 0.f));
    EXPECT_EQ(Shader::GetGlobalFloat("_missing"), 0.f);
    {
        // While this engine is alive the Shader calls go to it, so the vector reads as zero;
        // leaving the scope hands them back to the first engine, whose value is still there.
        Engine other;  // a fresh engine starts without them
        EXPECT_EQ(Shader::GetGlobalVector("_lightDirection"), Vec4(0.f));
    }
    EXPECT_EQ(Shader::GetGlobalVector("_lightDirection"), Vec4(0.3f, -0.9f, 0.3f, 0.f));
}
