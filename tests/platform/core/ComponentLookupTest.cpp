// Finding components by type: exact types, base classes and interfaces that sit at an offset inside the component.
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;

namespace {

class Listener {
public:
    virtual ~Listener() = default;
    virtual int Channel() const = 0;
    int volume = 3;  // gives the interface a body of its own, so it does not share the component's address
};

class Shape : public Component {
public:
    virtual float Area() const = 0;
};

class Plain final : public ComponentOf<Plain> {};

class Speaker final : public ComponentOf<Speaker>, public Listener {
public:
    int Channel() const override { return 7; }
};

class Ball final : public Shape {
public:
    float Area() const override { return 12.5f; }
    std::unique_ptr<Component> CloneComponent() const override { return std::make_unique<Ball>(*this); }
};

class ComponentLookupTest : public TestWorld {};

TEST_F(ComponentLookupTest, BasesAndInterfacesAreFoundAtTheirOwnAddressEveryTime) {
    auto& a = Create("a");
    a.AddComponent<Plain>();
    auto& speaker = a.AddComponent<Speaker>();
    auto& ball = a.AddComponent<Ball>();
    auto& b = Create("b");
    b.AddComponent<Plain>();

    Listener* expected = &speaker;
    ASSERT_NE(static_cast<void*>(expected), static_cast<void*>(&speaker)) << "the interface must sit at an offset";
    for (int lookup = 0; lookup < 3; ++lookup) {  // the first lookup of a type asks the language, later ones remember
        EXPECT_EQ(a.GetComponent<Listener>(), expected);
        EXPECT_EQ(a.GetComponent<Listener>()->Channel(), 7);
        EXPECT_EQ(a.GetComponent<Shape>(), &ball);
        EXPECT_EQ(a.GetComponent<Speaker>(), &speaker);
        EXPECT_EQ(b.GetComponent<Listener>(), nullptr);
        EXPECT_EQ(b.GetComponent<Shape>(), nullptr);
        EXPECT_EQ(b.GetComponent<Speaker>(), nullptr);
    }
    EXPECT_EQ(FindObjectsOfType<Plain>().size(), 2u);
    EXPECT_EQ(a.GetComponents<Component>().size(), 4u) << "the Transform and the three added";
}

}  // namespace
