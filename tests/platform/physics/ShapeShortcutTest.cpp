// The closed-form ray and overlap tests against Bullet's own answers (its convex cast and GJK), and the pose memo
// against WorldPose. Bullet's cast stops up to 0.01 short of a surface (its convergence threshold) and GJK may
// overshoot a distance, so answers are compared within those tolerances.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/internal/PhysicsInternal.h"
#include "platform/physics/internal/ShapeShortcuts.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using namespace Tavrix::Platform::PhysicsDetail;

namespace {

using Kind = Collider::Shape::Kind;

// Bullet's convex cast stops once within this of the surface, its normal taken from its last step there.
constexpr float kBulletRayReach = 0.0101f;
constexpr float kBulletNormalSlack = 0.1f;
constexpr float kOverlapSlack = 1e-4f;  // as the trigger test

// A shape as the world builds it: box half extents; ball (radius); capsule (radius, half cylinder, axis).
struct ShapeSpec {
    // The kind decides how dims is read, so a spec must be made and read with the same layout.
    Kind kind;
    Vec3 dims;
};
ShapeSpec Box(Vec3 half) { return {Kind::Box, half}; }
ShapeSpec Ball(float radius) { return {Kind::Sphere, {radius, 0.f, 0.f}}; }
// The axis index, 0 to 2 for x to z, travels as a float in dims.z; Inside casts it back to an int.
ShapeSpec Capsule(float radius, float halfCylinder, int axis = 1) {
    return {Kind::Capsule, {radius, halfCylinder, static_cast<float>(axis)}};
}

// Goes through MakeShape, so margins and dimensions are those the physics code itself uses. The
// caller owns the shape and must keep it alive as long as a collision object points to it.
std::unique_ptr<btCollisionShape> Build(const ShapeSpec& spec) {
    ShapeKey key;
    key.kind = spec.kind;
    key.dims = spec.dims;
    return MakeShape(key);
}

// The rotation is in degrees and turns the shape about its own centre, which then sits at the
// position.
btTransform At(Vec3 position, Vec3 eulerDegrees = Vec3{0.f}) { return ToBt(position, Euler(eulerDegrees)); }

// Position only, no rotation: enough for the ends of a ray and for shapes that stand square to the
// axes.
btTransform Place(const btVector3& p) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(p);
    return t;
}

// Independent of the code under test: whether a point (in the shape's frame) is in the shape.
bool Inside(const ShapeSpec& s, const btVector3& p) {
    // Points exactly on the surface count as inside. The box is taken with sharp corners, without
    // the rounding by its margin that the overlap tests allow for.
    switch (s.kind) {
        case Kind::Box:
            return std::fabs(p.x()) <= s.dims.x && std::fabs(p.y()) <= s.dims.y && std::fabs(p.z()) <= s.dims.z;
        case Kind::Sphere:
            return p.length() <= s.dims.x;
        case Kind::Capsule: {
            int axis = static_cast<int>(s.dims.z);
            btVector3 onAxis(0.f, 0.f, 0.f);
            // Clamping gives the nearest point on the capsule's core segment. With radius 0.3 and
            // half cylinder 0.6 along y, the point (0.1, 0.8, 0) is measured from (0, 0.6, 0):
            // about 0.22 away, so inside.
            onAxis[axis] = std::clamp(p[axis], -s.dims.y, s.dims.y);
            return (p - onAxis).length() <= s.dims.x;
        }
    }
    // Reached only by a kind that the switch does not list.
    return false;
}

// A common form for both answers. The fraction runs from 0 at the ray's start to 1 at its end; the
// normal means something only when hit is true.
struct RayAnswer {
    bool hit = false;
    float fraction = 1.f;
    btVector3 normal{0.f, 0.f, 0.f};
};

// Tests the one object directly, with no world or broadphase, so a difference from the shortcut
// can come only from the shape test. The object lives on the stack and merely borrows the shape.
RayAnswer BulletRay(btCollisionShape& shape, const btTransform& at, const btVector3& from, const btVector3& to) {
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(at);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    btCollisionWorld::rayTestSingle(Place(from), Place(to), &object, &shape, at, result);
    return {result.hasHit(), result.m_closestHitFraction, result.m_hitNormalWorld.normalized()};
}

RayAnswer ShortcutRay(const btCollisionShape& shape, const btTransform& at, const btVector3& from,
                      const btVector3& to) {
    ConvexRayHit hit = RayCastConvex(shape, at, from, to, 1.f);
    // Every shape passed here must have a closed form. Unsupported fails the test at this point;
    // in the returned answer it would look like a plain miss.
    EXPECT_NE(hit.status, ConvexRayHit::Status::Unsupported);
    return {hit.status == ConvexRayHit::Status::Hit, hit.fraction, hit.normal};
}

// Bullet stops short of the surface, never past it, and by no more than its reach measured along the normal.
void ExpectSameHit(const RayAnswer& shortcut, const RayAnswer& bullet, const btVector3& from, const btVector3& to,
                   bool compareNormals) {
    // The assertion ends this helper only, so the calling loop goes on to its next ray.
    ASSERT_EQ(shortcut.hit, bullet.hit);
    if (!shortcut.hit) return;
    const btVector3 ray = to - from;
    // The cosine of the angle between ray and normal, which turns a gap along the ray into a gap
    // measured square to the surface. On a ray 8 long, fractions 0.002 apart are 0.016 along the
    // ray; at 60 degrees to the normal that is 0.008, within the reach of 0.0101.
    const float across = std::fabs(shortcut.normal.dot(ray.normalized()));
    // One-sided on purpose of the rule above: Bullet may report an earlier fraction, but a later
    // one passes only within rounding.
    EXPECT_LE(bullet.fraction, shortcut.fraction + 1e-5f);
    EXPECT_LE((shortcut.fraction - bullet.fraction) * ray.length() * across, kBulletRayReach);
    EXPECT_LT(shortcut.normal.dot(ray), 0.f) << "the normal faces the ray";
    EXPECT_NEAR(shortcut.normal.length(), 1.f, 1e-5f);
    // Near an edge, a point slightly short of the surface can face a neighbouring side, so callers
    // whose rays may land there leave the normals out.
    if (compareNormals) {
        EXPECT_LT((shortcut.normal - bullet.normal).length(), kBulletNormalSlack);
    }
}

// A bare Bullet world of loose objects, in which the shortcut walks are set beside Bullet's own.
struct LooseObjects {
    // The declaration order matters: the dispatcher is built from the config, and the world from
    // all three members above it. Destruction runs the other way, so objects go before the shapes
    // they point to, and both go before the world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // The returned pointer stays valid while the vector grows, because only the unique_ptr moves
    // and not the shape it owns.
    btCollisionShape* Own(std::unique_ptr<btCollisionShape> shape) {
        return shapes.emplace_back(std::move(shape)).get();
    }
    // Shape and transform are set before the object joins the world, since the world takes the
    // object's bounding box for the broadphase at that moment.
    btCollisionObject* Add(btCollisionShape* shape, const btTransform& at) {
        auto& o = objects.emplace_back(std::make_unique<btCollisionObject>());
        o->setCollisionShape(shape);
        o->setWorldTransform(at);
        world.addCollisionObject(o.get());
        return o.get();
    }
    // The objects are destroyed before the world is, so they must leave it first; otherwise the
    // world's destructor would go through pointers to freed objects.
    ~LooseObjects() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

}  // namespace

// The table holds no expected results: a case's name says what should happen, and Bullet's cast
// supplies the answer to compare with.
TEST(ShapeShortcutRays, AgreeWithBulletsCast) {
    const ShapeSpec road = Box({50.f, 0.5f, 50.f});
    const ShapeSpec crate = Box({1.f, 0.5f, 0.75f});
    const ShapeSpec ball = Ball(0.6f);
    const ShapeSpec body = Capsule(0.3f, 0.6f);
    struct Case {
        const char* name;
        ShapeSpec shape;
        btTransform at;
        btVector3 from, to;
    };
    const btVector3 up(0.f, 1.f, 0.f);
    // In the first case the road's top is at y 0 (centre -0.5, half height 0.5). The ray drops
    // from 0.4 to -0.45, so it meets the road at fraction 0.4 / 0.85, about 0.47. The near misses
    // pass by more than Bullet's stopping distance: the ray along the top face runs 0.05 above it,
    // and the one passing the ball 0.1 above it. A closer miss could count as a hit for Bullet
    // alone.
    const Case cases[] = {
        {"wheel onto level road", road, At({0.f, -0.5f, 0.f}), {3.f, 0.4f, 2.f}, {3.f, -0.45f, 2.f}},
        {"wheel onto a turned, sloping road",
         road,
         At({5.f, -0.5f, 1.f}, {4.f, 37.f, 2.f}),
         {3.f, 0.4f, 2.f},
         {3.f, -0.45f, 2.f}},
        {"leaning wheel", road, At({0.f, -0.5f, 0.f}), {1.f, 0.5f, 1.f}, {1.08f, -0.35f, 0.97f}},
        {"wheel in the air", road, At({0.f, -0.5f, 0.f}), {3.f, 1.4f, 2.f}, {3.f, 0.55f, 2.f}},
        {"into a side face, 30 degrees off its normal",
         crate,
         At({0.f, 0.f, 0.f}),
         {3.f, 0.1f, -1.2f},
         {-1.f, 0.1f, 1.1094f}},
        {"turned box, onto the middle of a face",
         crate,
         At({1.f, 2.f, 3.f}, {30.f, 45.f, 10.f}),
         btVector3(1.f, 2.f, 3.f) + quatRotate(ToBt(Euler({30.f, 45.f, 10.f})), up) * 3.f,
         {1.f, 2.f, 3.f}},
        {"stops short of the box", crate, At({0.f, 0.f, 0.f}), {0.f, 3.f, 0.f}, {0.f, 0.6f, 0.f}},
        {"starts inside the box", crate, At({0.f, 0.f, 0.f}), {0.2f, 0.1f, 0.f}, {0.2f, 3.f, 0.f}},
        {"heads away from the box", crate, At({0.f, 0.f, 0.f}), {0.f, 1.f, 0.f}, {0.f, 3.f, 0.f}},
        {"runs along just above the top face", crate, At({0.f, 0.f, 0.f}), {-3.f, 0.55f, 0.f}, {3.f, 0.55f, 0.f}},
        {"runs inside the slab of the top face, into the end",
         crate,
         At({0.f, 0.f, 0.f}),
         {-3.f, 0.45f, 0.2f},
         {3.f, 0.45f, 0.2f}},
        {"ball, head on", ball, At({0.f, 1.f, 0.f}), {0.f, 1.f, 4.f}, {0.f, 1.f, -4.f}},
        {"ball, off centre", ball, At({0.f, 1.f, 0.f}), {0.3f, 1.2f, 4.f}, {0.3f, 1.2f, -4.f}},
        {"ball, passing by", ball, At({0.f, 1.f, 0.f}), {0.f, 1.7f, 4.f}, {0.f, 1.7f, -4.f}},
        {"ball, from inside", ball, At({0.f, 1.f, 0.f}), {0.f, 1.f, 0.f}, {0.f, 1.f, -4.f}},
        {"capsule, into its side", body, At({0.f, 1.f, 0.f}), {3.f, 1.2f, 0.f}, {-3.f, 1.2f, 0.f}},
        {"capsule, onto its end", body, At({0.f, 1.f, 0.f}), {0.f, 4.f, 0.f}, {0.f, -2.f, 0.f}},
        {"capsule, into an end from the side", body, At({0.f, 1.f, 0.f}), {3.f, 1.75f, 0.f}, {-3.f, 1.75f, 0.f}},
        {"lying capsule, from above",
         Capsule(0.3f, 0.6f, 0),
         At({0.f, 1.f, 0.f}, {0.f, 20.f, 0.f}),
         {0.2f, 3.f, 0.1f},
         {0.2f, -1.f, 0.1f}},
        {"capsule, passing by", body, At({0.f, 1.f, 0.f}), {3.f, 2.3f, 0.f}, {-3.f, 2.3f, 0.f}},
        {"capsule, from inside", body, At({0.f, 1.f, 0.f}), {0.f, 1.5f, 0.f}, {3.f, 1.5f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = Build(c.shape);
        ExpectSameHit(ShortcutRay(*shape, c.at, c.from, c.to), BulletRay(*shape, c.at, c.from, c.to), c.from, c.to,
                      true);
    }
}

TEST(ShapeShortcutRays, RandomRaysEnterWhereBulletFindsThem) {
    // The fixed seed gives the same rays on every run with the same standard library, so a failing
    // ray number can be found again.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(-1.f, 1.f), size(0.2f, 1.5f);
    // Draws again until the point lies in the unit ball, which keeps directions even instead of
    // crowding towards the cube's corners. Very short vectors are dropped too, as normalising them
    // would magnify rounding.
    auto direction = [&] {
        btVector3 d;
        do d = btVector3(unit(rng), unit(rng), unit(rng));
        while (d.length2() < 0.05f || d.length2() > 1.f);
        return d.normalized();
    };
    for (int n = 0; n < 1500; ++n) {
        // Shapes alternate by n % 3. A capsule has n % 3 equal to 2 every time, so its axis comes
        // from n % 7 % 3 instead: n = 2, 8 and 14 give axes 2, 1 and 0.
        const ShapeSpec spec = n % 3 == 0   ? Box({size(rng), size(rng), size(rng)})
                               : n % 3 == 1 ? Ball(size(rng))
                                            : Capsule(0.5f * size(rng), size(rng), n % 7 % 3);
        auto shape = Build(spec);
        const btTransform at(ToBt(Euler({360.f * unit(rng), 360.f * unit(rng), 360.f * unit(rng)})),
                             btVector3(unit(rng), unit(rng), unit(rng)) * 3.f);
        // Aimed at a point well inside (a shrunken copy of the shape), from outside its bounding ball.
        btVector3 target;
        // The target is in the shape's own frame. Testing its double keeps it within a half-size
        // copy, so the ray cannot merely graze the surface. Scaling by the largest dimension makes
        // the candidates cover that copy.
        do target = btVector3(unit(rng), unit(rng), unit(rng)) * std::max({spec.dims.x, spec.dims.y, spec.dims.z});
        while (!Inside(spec, target * 2.f));
        // The sum of the dimensions is at least the distance from the centre to a box corner or a
        // capsule's tip. A capsule's axis index is added in as well, which only makes the bound
        // larger.
        const float bound = spec.dims.x + spec.dims.y + spec.dims.z + 0.5f;
        const btVector3 d = direction();
        // The ray starts two bounds before the target and ends one bound beyond it, so both ends
        // are outside the shape and the target lies at fraction 2/3.
        const btVector3 from = at(target - d * (2.f * bound)), to = at(target + d * bound);
        SCOPED_TRACE("ray " + std::to_string(n));

        RayAnswer shortcut = ShortcutRay(*shape, at, from, to);
        ExpectSameHit(shortcut, BulletRay(*shape, at, from, to), from, to, false);
        // Exactly on the surface: outside a hair before, inside a hair after (up to the target, by convexity).
        const btVector3 localFrom = at.invXform(from), localTo = at.invXform(to);
        // A distance of 0.0001 expressed as a fraction of this ray: on a ray 6 long it is about
        // 0.000017.
        const float hair = 1e-4f / (to - from).length();
        EXPECT_FALSE(Inside(spec, localFrom.lerp(localTo, shortcut.fraction - hair)));
        EXPECT_TRUE(Inside(spec, localFrom.lerp(localTo, shortcut.fraction + hair)));

        // Passing the bounding ball by, and starting inside: nothing, for both.
        btVector3 side, unused;
        // Gives two unit vectors square to d. Moved along one of them by more than the bound, a
        // ray parallel to d misses the whole shape however it is turned.
        btPlaneSpace1(d, side, unused);
        side *= bound + 0.05f;
        const btVector3 passFrom = at(side - d * 5.f), passTo = at(side + d * 5.f);
        ExpectSameHit(ShortcutRay(*shape, at, passFrom, passTo), BulletRay(*shape, at, passFrom, passTo), passFrom,
                      passTo, false);
        // The start is the target, well inside the shape, and the end lies two bounds away, so the
        // ray leaves through the surface. An exit does not count as a hit for either side.
        const btVector3 outFrom = at(target), outTo = at(target + direction() * 2.f * bound);
        ExpectSameHit(ShortcutRay(*shape, at, outFrom, outTo), BulletRay(*shape, at, outFrom, outTo), outFrom, outTo,
                      false);
    }
}

// The broadphase walk: the same object, compound child and filtering as btCollisionWorld::rayTest.
TEST(ShapeShortcutRays, WorldRayFindsWhatBulletsRayTestFinds) {
    LooseObjects loose;
    btCollisionWorld& world = loose.world;
    // Keeps the shape in the fixture, because neither collision objects nor a compound take
    // ownership of the shapes they point to.
    auto own = [&](const ShapeSpec& s) { return loose.Own(Build(s)); };
    btCollisionObject* road = loose.Add(own(Box({20.f, 0.5f, 20.f})), At({0.f, -0.5f, 0.f}));
    // Built without Bullet's tree over the children. The order of the two children below fixes
    // their indices: the box is 0 and the capsule 1, which the cases rely on.
    auto* compound = static_cast<btCompoundShape*>(loose.Own(std::make_unique<btCompoundShape>(false)));
    compound->addChildShape(At({-1.f, 0.f, 0.f}), own(Box({0.5f, 0.5f, 0.5f})));
    // The quarter turn about z lays the upright capsule along the car's x axis.
    compound->addChildShape(At({1.f, 0.5f, 0.f}, {0.f, 0.f, 90.f}), own(Capsule(0.3f, 0.4f)));
    btCollisionObject* car = loose.Add(compound, At({0.f, 1.f, 0.f}, {0.f, 30.f, 0.f}));
    btCollisionObject* ball = loose.Add(own(Ball(0.5f)), At({4.f, 0.5f, 0.f}));
    btCollisionObject* drum = loose.Add(loose.Own(std::make_unique<btCylinderShape>(btVector3(0.5f, 0.5f, 0.5f))),
                                        At({-5.f, 0.5f, 3.f}));  // no closed form here: Bullet answers
    world.updateAabbs();

    // Names the hit child of a compound, as the physics queries read it.
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Compared with the proxy's client object, which for a collision world is the collision
        // object itself. The base class still applies its group and mask filter to the others.
        const btCollisionObject* skip = nullptr;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // Bullet passes a compound's child index in the triangle index field, and passes no
            // shape info for a plain shape, hence -1. Each accepted result is at least as near as
            // the last, so the child stays in step with the closest hit.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };
    struct Case {
        const char* name;
        btVector3 from, to;
        const btCollisionObject* skip;
        const btCollisionObject* expected;
        int child;
    };
    // Despite the names, these are the centres of the two children in world space, taken through
    // the car's own transform. The cases cast from 3 above to 3 below them, which also goes
    // through the road.
    const btVector3 boxTop = At({0.f, 1.f, 0.f}, {0.f, 30.f, 0.f})(btVector3(-1.f, 0.f, 0.f));
    const btVector3 capsuleTop = At({0.f, 1.f, 0.f}, {0.f, 30.f, 0.f})(btVector3(1.f, 0.5f, 0.f));
    // The sideways ray runs at height 0.8, which is 0.3 above the ball's centre, so it enters at x
    // 4.4, fraction 3.6 / 16 = 0.225. Started inside the ball it ignores the ball and goes on to
    // the car. There it passes under the capsule, whose lowest point is at 1.2, and meets the box,
    // child 0.
    const Case cases[] = {
        {"onto the road", {10.f, 3.f, 10.f}, {10.f, -1.f, 10.f}, nullptr, road, -1},
        {"the car's box, above the road", boxTop + btVector3(0.f, 3.f, 0.f), boxTop - btVector3(0.f, 3.f, 0.f), nullptr,
         car, 0},
        {"the car's capsule", capsuleTop + btVector3(0.f, 3.f, 0.f), capsuleTop - btVector3(0.f, 3.f, 0.f), nullptr,
         car, 1},
        {"the car left out: the road below it", boxTop + btVector3(0.f, 3.f, 0.f), boxTop - btVector3(0.f, 3.f, 0.f),
         car, road, -1},
        {"sideways through ball and car: the nearer", {8.f, 0.8f, 0.f}, {-8.f, 0.8f, 0.f}, nullptr, ball, -1},
        {"from inside the ball: the car beyond it", {4.f, 0.8f, 0.f}, {-8.f, 0.8f, 0.f}, nullptr, car, 0},
        {"onto the drum", {-5.f, 3.f, 3.f}, {-5.f, -1.f, 3.f}, nullptr, drum, -1},
        {"over everything", {-8.f, 6.f, 0.f}, {8.f, 6.f, 0.f}, nullptr, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Closest bullet(c.from, c.to), shortcut(c.from, c.to);
        bullet.skip = shortcut.skip = c.skip;
        world.rayTest(c.from, c.to, bullet);
        RayTest(world, c.from, c.to, shortcut);
        EXPECT_EQ(shortcut.m_collisionObject, c.expected);
        EXPECT_EQ(bullet.m_collisionObject, c.expected);
        EXPECT_EQ(shortcut.child, c.child);
        // With nothing hit there is no normal or hit point to compare.
        if (!c.expected) continue;
        EXPECT_EQ(bullet.child, c.child);
        ExpectSameHit({true, shortcut.m_closestHitFraction, shortcut.m_hitNormalWorld},
                      {true, bullet.m_closestHitFraction, bullet.m_hitNormalWorld.normalized()}, c.from, c.to, true);
        EXPECT_LT((shortcut.m_hitPointWorld - c.from.lerp(c.to, shortcut.m_closestHitFraction)).length(), 1e-5f);

        // These callbacks gather every hit instead of narrowing to the nearest, and they do not
        // use the skip filter, so the car can appear even in the case that leaves it out.
        btCollisionWorld::AllHitsRayResultCallback allBullet(c.from, c.to), allShortcut(c.from, c.to);
        world.rayTest(c.from, c.to, allBullet);
        RayTest(world, c.from, c.to, allShortcut);
        // Sorted by address, because the two walks may meet the objects in a different order;
        // repeated entries are kept and must match as well.
        auto sorted = [](const btAlignedObjectArray<const btCollisionObject*>& found) {
            std::vector<const btCollisionObject*> v;
            for (int i = 0; i < found.size(); ++i) v.push_back(found[i]);
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(allShortcut.m_collisionObjects), sorted(allBullet.m_collisionObjects));
    }
}

// Rays cast together (a car's wheels) each meet the same objects in the same order as alone: a tie between two
// tiles of a road goes to the same tile, and a ray that ends its search early (a hit at its start) stops the same.
TEST(ShapeShortcutRays, RaysCastTogetherMeetWhatEachMeetsAlone) {
    LooseObjects loose;
    btCollisionWorld& world = loose.world;
    auto add = [&](const ShapeSpec& s, const btTransform& at) { loose.Add(loose.Own(Build(s)), at); };
    // A road of touching tiles with a second layer laid on part of it, and things standing about.
    for (int x = -4; x < 4; ++x) {
        // The tiles are 2 wide with their tops at y 0 and their edges on even coordinates,
        // covering -8 to 8 both ways.
        for (int z = -4; z < 4; ++z) add(Box({1.f, 0.25f, 1.f}), At({2.f * x + 1.f, -0.25f, 2.f * z + 1.f}));
    }
    // These four have exactly the place and size of tiles already in the row at z 1, so a ray
    // there reaches two objects at the same fraction and the order of the walk decides which one
    // wins.
    for (int x = -2; x < 2; ++x) add(Box({1.f, 0.25f, 1.f}), At({2.f * x + 1.f, -0.25f, 1.f}));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-7.f, 7.f), size(0.2f, 1.f), turn(0.f, 90.f);
    for (int i = 0; i < 30; ++i) {
        add(i % 2 ? Box({size(random), size(random), size(random)}) : Ball(size(random)),
            At({across(random), size(random), across(random)}, {0.f, turn(random), 0.f}));
    }
    world.updateAabbs();

    // Every object a ray is handed, in turn, and what it found.
    struct Log : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Mutable because Bullet declares needsCollision const. Returning true for every proxy
        // keeps filtering out of it, so the list shows the bare order of the walk.
        mutable std::vector<const void*> met;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            met.push_back(proxy->m_clientObject);
            return true;
        }
    };
    for (int group = 0; group < 40; ++group) {
        SCOPED_TRACE(group);
        // Four wheels about a car's centre, on a tile's edge and corner now and then (even coordinates).
        const btVector3 centre = group % 4 == 0 ? btVector3(2.f * (group % 7 - 3), 1.f, 2.f * (group % 5 - 2))
                                                : btVector3(across(random), 1.f, across(random));
        // About a centre on a tile corner the wheels land on four different tiles: for group 4 the
        // centre is (2, 4), with wheels at x 1.2 and 2.8 and z 2.8 and 5.2.
        const btVector3 wheels[] = {{-0.8f, 0.f, 1.2f}, {0.8f, 0.f, 1.2f}, {-0.8f, 0.f, -1.2f}, {0.8f, 0.f, -1.2f}};
        std::vector<RayQuery> together;
        std::vector<std::unique_ptr<Log>> logs, alone;
        for (const btVector3& w : wheels) {
            // The rays start at height 1. In every third group they are 1 long and end exactly at
            // the road's top; in the others they go on to -1, below the tiles.
            const btVector3 from = centre + w, to = from - btVector3(0.f, group % 3 == 0 ? 1.f : 2.f, 0.f);
            // Each log has its own allocation, so the pointer stored in the query stays good when
            // the vector grows.
            logs.push_back(std::make_unique<Log>(from, to));
            alone.push_back(std::make_unique<Log>(from, to));
            together.push_back({from, to, logs.back().get()});
            RayTest(world, from, to, *alone.back());
        }
        RayTestTogether(world, together.data(), static_cast<int>(together.size()));
        for (std::size_t i = 0; i < together.size(); ++i) {
            // Compared exactly, fractions included: a shared walk must give each ray the very same
            // sequence and arithmetic, not just a close result.
            EXPECT_EQ(logs[i]->met, alone[i]->met) << "wheel " << i;
            EXPECT_EQ(logs[i]->m_collisionObject, alone[i]->m_collisionObject) << "wheel " << i;
            EXPECT_EQ(logs[i]->m_closestHitFraction, alone[i]->m_closestHitFraction) << "wheel " << i;
        }
    }
}

namespace {

// GJK measures between the cores, so both margins come off the distance. Balls of radius 0.3 and
// 0.5 whose centres are 0.81 apart leave 0.01, which is apart; at 0.8 nothing is left and they
// overlap. Distance returns false when the cores themselves meet, and that counts as overlapping
// too.
bool GjkApart(const btConvexShape& a, const btTransform& atA, const btConvexShape& b, const btTransform& atB) {
    btGjkEpaSolver2::sResults result;
    return btGjkEpaSolver2::Distance(&a, atA, &b, atB, atB.getOrigin() - atA.getOrigin(), result) &&
           result.distance - a.getMargin() - b.getMargin() > kOverlapSlack;
}

// The cast is unchecked. It holds for what Build makes, as boxes, balls and capsules are all
// convex shapes in Bullet; a compound must not be passed.
const btConvexShape& Convex(const std::unique_ptr<btCollisionShape>& s) {
    return static_cast<const btConvexShape&>(*s);
}

}  // namespace

// Triggers count shapes as overlapping when their cores (a box shrunk by its margin, a ball's centre, a capsule's
// axis) are no farther apart than both margins: a box's corners are rounded by its margin. Each case is built with
// its answer known, and GJK must agree with it too. Unsettled cases are left to GJK by the shortcut.
TEST(ShapeShortcutOverlaps, AgreeWithGjk) {
    const ShapeSpec crate = Box({1.f, 0.5f, 0.75f});  // margin 0.04
    const ShapeSpec cube = Box({0.3f, 0.3f, 0.3f});   // margin 0.04
    const ShapeSpec ball = Ball(0.3f);
    const ShapeSpec body = Capsule(0.3f, 0.6f);
    const btTransform origin = At({0.f, 0.f, 0.f});
    // The margin leaves the cube's core a half extent of 0.26. Turned 45 degrees, its edge is 0.26
    // × √2 from the centre, the same as 0.52 / √2, about 0.368.
    const float ridge = 0.52f / std::sqrt(2.f);  // how far below its centre a cube turned 45° has its lowest core edge
    const btVector3 corner = btVector3(1.f, 1.f, 1.f).normalized();
    struct Case {
        const char* name;
        ShapeSpec a;
        btTransform atA;
        ShapeSpec b;
        btTransform atB;
        bool overlap;
        // True demands a definite answer from the shortcut. False allows Unknown, but an answer
        // given all the same must still be right.
        bool settled;
    };
    // Touching cases put the cores exactly, or a hair under, both margins apart. The capsule by
    // the crate's edge shows it: the core edge is at x 0.96, z 0.71, so 1.2004 and 0.9504 are
    // 0.2404 off on both axes, 0.33998 in all, just under 0.3 + 0.04. At 1.2075 and 0.9575 it is
    // 0.35, a centimetre too far. The corner-to-corner cubes have cores 0.12 apart against margins
    // of 0.08.
    const Case cases[] = {
        {"balls, deep", ball, origin, Ball(0.5f), At({0.3f, 0.f, 0.f}), true, true},
        {"balls, touching", ball, origin, Ball(0.5f), At({0.f, 0.8f, 0.f}), true, true},
        {"balls, a centimetre apart", ball, origin, Ball(0.5f), At({0.f, 0.81f, 0.f}), false, true},
        {"ball on a face, touching", crate, origin, ball, At({0.2f, 0.8f, 0.1f}), true, true},
        {"ball over a face, a centimetre up", crate, origin, ball, At({0.2f, 0.81f, 0.1f}), false, true},
        {"ball at a sharp corner: the margin rounds it off", crate, origin, ball,
         Place(btVector3(1.f, 0.5f, 0.75f) + corner * 0.305f), false, true},
        {"ball inside a box", crate, origin, ball, At({0.1f, 0.f, 0.f}), true, true},
        {"capsules side by side, touching", body, origin, body, At({0.6f, 0.3f, 0.f}), true, true},
        {"capsules side by side, a centimetre apart", body, origin, body, At({0.61f, 0.3f, 0.f}), false, true},
        {"capsules crossed, touching", body, origin, body, At({0.f, 1.2f, 0.f}, {90.f, 0.f, 0.f}), true, true},
        {"capsules crossed, a centimetre apart", body, origin, body, At({0.f, 1.21f, 0.f}, {90.f, 0.f, 0.f}), false,
         true},
        {"ball on a capsule's end", body, origin, ball, At({0.f, 1.2f, 0.f}), true, true},
        {"ball past a capsule's end", body, origin, ball, At({0.f, 1.21f, 0.f}), false, true},
        {"capsule standing on a box", crate, origin, body, At({0.3f, 1.4f, 0.f}), true, true},
        {"capsule a centimetre over a box", crate, origin, body, At({0.3f, 1.41f, 0.f}), false, true},
        {"capsule lying along a box's side", crate, origin, body, At({1.295f, 0.f, 0.f}, {90.f, 0.f, 0.f}), true, true},
        {"capsule lying clear of a box's side", crate, origin, body, At({1.305f, 0.f, 0.f}, {90.f, 0.f, 0.f}), false,
         true},
        {"capsule through a box", crate, origin, body, At({0.f, 0.f, 0.f}, {0.f, 0.f, 70.f}), true, true},
        {"capsule past a box's corner", crate, origin, body, Place(btVector3(1.f, 0.5f, 0.75f) + corner * 0.45f), false,
         true},
        {"capsule alongside a box's edge, touching", crate, origin, body, At({1.2004f, 0.f, 0.9504f}), true, true},
        {"capsule alongside a box's edge, a centimetre off", crate, origin, body, At({1.2075f, 0.f, 0.9575f}), false,
         true},
        {"cube resting on a box", crate, origin, cube, At({0.4f, 0.8f, 0.2f}), true, true},
        {"cube a centimetre over a box", crate, origin, cube, At({0.4f, 0.81f, 0.2f}), false, true},
        {"cube sunk into a box, turned", crate, origin, cube, At({0.9f, 0.6f, 0.5f}, {20.f, 30.f, 40.f}), true, true},
        {"turned cube standing on its edge", crate, origin, cube,
         At({0.f, 0.46f + ridge + 0.08f, 0.f}, {0.f, 0.f, 45.f}), true, true},
        {"turned cube, its edge a centimetre up", crate, origin, cube,
         At({0.f, 0.46f + ridge + 0.09f, 0.f}, {0.f, 0.f, 45.f}), false, true},
        {"boxes stacked face to face, turned, no corner over the other", crate, origin, crate,
         At({0.f, 1.f, 0.f}, {0.f, 30.f, 0.f}), true, false},
        {"boxes corner to corner, a little apart", cube, origin, cube, At(Vec3{0.52f + 0.12f / std::sqrt(3.f)}), false,
         false},
        {"boxes far apart", crate, origin, cube, At({3.f, 0.f, 0.f}, {10.f, 20.f, 30.f}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Build(c.a), b = Build(c.b);
        EXPECT_EQ(!GjkApart(Convex(a), c.atA, Convex(b), c.atB), c.overlap) << "GJK";
        // The answer must not depend on which shape comes first, so both orders are tried, which
        // also covers the mixed pairs of kinds either way round.
        for (bool swapped : {false, true}) {
            ConvexOverlap quick = swapped ? TestConvexOverlap(Convex(b), c.atB, Convex(a), c.atA, kOverlapSlack)
                                          : TestConvexOverlap(Convex(a), c.atA, Convex(b), c.atB, kOverlapSlack);
            if (c.settled) {
                EXPECT_NE(quick, ConvexOverlap::Unknown);
            }
            if (quick != ConvexOverlap::Unknown) {
                EXPECT_EQ(quick == ConvexOverlap::Yes, c.overlap);
            }
        }
    }
}

// Random pairs, wherever GJK's verdict is clear of its own tolerance. Only boxes may leave the answer to GJK.
TEST(ShapeShortcutOverlaps, RandomPairsAgreeWithGjk) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(-1.f, 1.f), size(0.05f, 1.f);
    auto shapeOf = [&](int kind) {
        // The outer % 3 brings the axis back to 0 should the scaled size reach 3.
        return kind == 0   ? Box({size(rng), size(rng), size(rng)})
               : kind == 1 ? Ball(size(rng))
                           : Capsule(size(rng) * 0.6f, size(rng), static_cast<int>(size(rng) * 3.f) % 3);
    };
    for (int n = 0; n < 3000; ++n) {
        // The two expressions run through all nine ordered pairs of kinds every nine rounds; n =
        // 5, for example, gives a capsule and a ball.
        const ShapeSpec specA = shapeOf(n % 3), specB = shapeOf(n / 3 % 3);
        auto a = Build(specA), b = Build(specB);
        auto pose = [&] {
            return btTransform(ToBt(Euler({360.f * unit(rng), 360.f * unit(rng), 360.f * unit(rng)})),
                               btVector3(unit(rng), unit(rng), unit(rng)) * 1.5f);
        };
        const btTransform atA = pose(), atB = pose();
        SCOPED_TRACE("pair " + std::to_string(n));
        ConvexOverlap quick = TestConvexOverlap(Convex(a), atA, Convex(b), atB, kOverlapSlack);
        if (specA.kind != Kind::Box || specB.kind != Kind::Box) {
            EXPECT_NE(quick, ConvexOverlap::Unknown);
        }
        // Reached with Unknown by two boxes, for which there is no verdict to compare.
        if (quick == ConvexOverlap::Unknown) continue;
        btGjkEpaSolver2::sResults result;
        // When the cores meet there is no distance to judge, so the pair skips the closeness check
        // and goes straight to the comparison, where it counts as overlapping.
        if (btGjkEpaSolver2::Distance(&Convex(a), atA, &Convex(b), atB, atB.getOrigin() - atA.getOrigin(), result)) {
            // How far the pair is from the threshold that separates the two verdicts. With margins
            // of 0.3 and 0.5, a core distance of 0.85 leaves 0.0499 and is compared, while 0.81
            // leaves 0.0099 and is passed over.
            const float excess = result.distance - a->getMargin() - b->getMargin() - kOverlapSlack;
            if (std::fabs(excess) < 0.02f) continue;  // GJK's own answer is not sure this close
        }
        EXPECT_EQ(quick == ConvexOverlap::Yes, !GjkApart(Convex(a), atA, Convex(b), atB));
    }
}
