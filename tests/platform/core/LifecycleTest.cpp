#include <gtest/gtest.h>
#include "support/TestWorld.h"
using namespace Tavrix::Platform;
using Tavrix::Testing::TestWorld;
namespace { class Probe : public ComponentOf<Probe> { public: int updates = 0; protected: void Update() override { ++updates; } }; }
class LifecycleTest : public TestWorld {};
TEST_F(LifecycleTest, Smoke) { auto& o = Create("a"); auto& p = o.AddComponent<Probe>(); Step(3); EXPECT_EQ(p.updates, 3); }
