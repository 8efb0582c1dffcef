// The street along every shipped level: where hazards cross, their way across stays open — no building, tree,
// lamp, parked car or boat stands in the corridor a crossing car or pedestrian takes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "content/ContentCatalog.h"
#include "content/HazardBuilder.h"
#include "content/SceneBuilder.h"
#include "content/StreetScenery.h"
#include "game/Level.h"
#include "platform/core/Objects.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {
namespace {

using namespace Platform;
using Content::ContentCatalog;

// Loads the catalog on the first call and hands both tests the same object, which lives until the
// program ends, so pointers into it stay valid. `errors` is declared first because the load fills
// it. The expectation runs on each call, so a catalog with errors fails each test that asks for
// it.
const ContentCatalog& Shipped() {
    static Content::ContentErrors errors;
    static ContentCatalog catalog = Content::LoadContentCatalog(TAVRIX_SOURCE_ASSETS, errors);
    EXPECT_TRUE(errors.Empty()) << errors.Text();
    return catalog;
}

class StreetSceneryTest : public TestWorld {};

TEST_F(StreetSceneryTest, NothingStandsWhereHazardsCross) {
    Content::ContentAssets assets;
    const auto pieces = Content::MakeStreetPieces();
    // Town and harbour levels, with crossings on straights, near corners and in pairs.
    for (int number : {2, 7, 10, 12, 18, 21, 30}) {
        // Level numbers count from 1 and the list from 0, so level 2 is entry 1; at() throws if
        // the catalog is too short.
        const auto& level = Shipped().levels.at(static_cast<std::size_t>(number - 1));
        const Content::RouteGeometry road = level.route();
        SceneObject& root = Create("Level" + std::to_string(level.number));
        Content::BuildStreetScenery(root, level, road, *pieces, assets, GameSceneForLevel(level.number) == 2);
        // The pointers are borrowed from the renderers under `root`, so they must not be used
        // after the Destroy that ends this pass.
        std::vector<const Mesh*> meshes;
        for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) meshes.push_back(r->mesh.get());
        // Without this guard a level that built nothing would count 0 blocking vertices and pass.
        ASSERT_FALSE(meshes.empty()) << "level " << level.number << " has no street";

        for (const auto& group : level.obstacleGroups) {
            for (const auto& hazard : group.hazards) {
                const float d = group.position + hazard.offset;
                // Measuring along the road's own directions at this point lets the same box test
                // work on bends and straights.
                const Vec3 at = road.PositionAt(d), ahead = road.TangentAt(d), right = road.RightAt(d);
                // A car drives the whole side street; a pedestrian starts a few steps beyond the pavement's edge.
                const float reach = hazard.kind == Content::HazardKind::TrafficCar
                                        ? Content::kCarCrossingHalfLength
                                        : level.roadWidth / 2 + Content::kPedestrianCrossingOverhang + 1.f;
                int blocking = 0;
                for (const Mesh* mesh : meshes) {
                    for (const Vertex& v : mesh->vertices) {
                        if (v.position.y < 0.3f) continue;  // the side street's asphalt, the quay's stones
                        const Vec3 rel = v.position - at;
                        // Both limits are strict and reach to either side of the crossing point: a
                        // vertex 2.9 ahead is in the corridor, one exactly 3 ahead is not.
                        if (std::fabs(glm::dot(rel, ahead)) < 3.f && std::fabs(glm::dot(rel, right)) < reach) {
                            ++blocking;
                        }
                    }
                }
                EXPECT_EQ(blocking, 0) << "level " << level.number << ": scenery in the crossing at distance " << d;
            }
        }
        Destroy(&root);
    }
}

// Sorts the town's vertices into square ground cells, then compares each sampled route point only
// with its own cell and the eight around it. That finds each vertex in range while the clearance
// is at most one cell: with cells of 8, a road up to 14 wide (14 / 2 + 1 = 8).
TEST_F(StreetSceneryTest, NoTownHouseStandsOnTheRoadOfAnyLevelInEitherScene) {
    // A remote level order may play any level in either game scene.
    Content::SceneContent content;
    content.catalog = &Shipped();
    constexpr float kCell = 8.f;
    // floor keeps cells equally wide on both sides of zero: x = -3 lands in cell -1, where a bare
    // cast would put it in cell 0 together with x = 3.
    auto cellOf = [&](float x, float z) {
        return std::pair{static_cast<int>(std::floor(x / kCell)), static_cast<int>(std::floor(z / kCell))};
    };
    for (int scene : {1, 2}) {
        std::map<std::pair<int, int>, std::vector<Vec2>> houses;
        for (const auto& mesh : Content::TownMeshes(content, scene)) {
            for (const Vertex& v : mesh->vertices) {
                if (v.position.y > 0.3f) houses[cellOf(v.position.x, v.position.z)].push_back({v.position.x, v.position.z});
            }
        }
        ASSERT_FALSE(houses.empty()) << "scene " << scene << " has a town";
        for (const auto& level : Shipped().levels) {
            const float clearance = level.roadWidth / 2 + 1.f;
            int onRoad = 0;
            for (const Vec3& p : level.route().Sample(2.f)) {
                const auto [cx, cz] = cellOf(p.x, p.z);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dz = -1; dz <= 1; ++dz) {
                        auto it = houses.find({cx + dx, cz + dz});
                        if (it == houses.end()) continue;
                        // A vertex near several samples is counted more than once, which does no
                        // harm because only a count of zero passes.
                        for (const Vec2& h : it->second) onRoad += glm::length(h - Vec2{p.x, p.z}) < clearance;
                    }
                }
            }
            EXPECT_EQ(onRoad, 0) << "scene " << scene << ", level " << level.number;
        }
    }
}

}  // namespace
}  // namespace Tavrix::Testing
