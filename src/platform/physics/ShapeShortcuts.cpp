#include "platform/physics/internal/ShapeShortcuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tavrix::Platform::PhysicsDetail {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

ConvexRayHit Miss() { return {ConvexRayHit::Status::Miss}; }
ConvexRayHit Hit(float fraction, const btVector3& normal) { return {ConvexRayHit::Status::Hit, fraction, normal}; }

// The slab test in the box's own frame: the face the ray crosses last on its way in is the one it enters by.
ConvexRayHit RayCastBox(const btBoxShape& box, const btTransform& at, const btVector3& from, const btVector3& to,
                        float maxFraction) {
    const btVector3 half = box.getHalfExtentsWithMargin();  // Bullet casts against the box's outer faces
    const btVector3 start = at.invXform(from);
    const btVector3 delta = at.invXform(to) - start;
    float enter = -kInfinity, leave = kInfinity;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (delta[i] == 0.f) {
            // Parallel to this pair of faces: inside the slab or never in the box (sliding along a face is out).
            if (!(std::fabs(start[i]) < half[i])) return Miss();
            continue;
        }
        float t0 = (-half[i] - start[i]) / delta[i];
        float t1 = (half[i] - start[i]) / delta[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        leave = std::min(leave, t1);
    }
    // Starting inside or on the surface counts as no hit, as Bullet's cast never advances from there.
    if (enterAxis < 0 || !(enter > 0.f) || enter > leave || !(enter < maxFraction)) return Miss();
    btVector3 normal = at.getBasis().getColumn(enterAxis);
    return Hit(enter, delta[enterAxis] > 0.f ? -normal : normal);
}

// Where the ray enters a ball it starts outside of; kInfinity when it does not.
float RayEntersBall(const btVector3& from, const btVector3& delta, const btVector3& centre, float radius) {
    const btVector3 m = from - centre;
    const float b = m.dot(delta);
    const float c = m.length2() - radius * radius;
    const float a = delta.length2();
    if (b >= 0.f || a == 0.f) return kInfinity;  // heading away from the centre
    const float discriminant = b * b - a * c;
    if (discriminant < 0.f) return kInfinity;
    return (-b - std::sqrt(discriminant)) / a;
}

ConvexRayHit RayCastSphere(const btSphereShape& sphere, const btTransform& at, const btVector3& from,
                           const btVector3& to, float maxFraction) {
    const btVector3& centre = at.getOrigin();
    const float radius = sphere.getRadius();
    if (!((from - centre).length2() > radius * radius)) return Miss();
    const btVector3 delta = to - from;
    const float t = RayEntersBall(from, delta, centre, radius);
    if (!(t > 0.f) || !(t < maxFraction)) return Miss();
    return Hit(t, (from + delta * t - centre).normalized());
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const float length2 = ab.length2();
    if (length2 == 0.f) return a;
    return a + ab * std::clamp((p - a).dot(ab) / length2, 0.f, 1.f);
}

// A capsule is its side (a cylinder without ends) and two end balls; from outside, the first of them the ray enters
// is where it enters the capsule.
ConvexRayHit RayCastCapsule(const btCapsuleShape& capsule, const btTransform& at, const btVector3& from,
                            const btVector3& to, float maxFraction) {
    const float radius = capsule.getRadius();
    const btVector3 halfAxis = at.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btVector3 p0 = at.getOrigin() - halfAxis, p1 = at.getOrigin() + halfAxis;
    if (!((from - ClosestOnSegment(from, p0, p1)).length2() > radius * radius)) return Miss();
    const btVector3 delta = to - from;

    float best = kInfinity;
    btVector3 normal(0.f, 0.f, 0.f);
    const btVector3 axis = p1 - p0;
    const float length = axis.length();
    if (length > 0.f) {
        const btVector3 u = axis / length;
        const btVector3 m = from - p0;
        const btVector3 mSide = m - u * m.dot(u), dSide = delta - u * delta.dot(u);
        const float a = dSide.length2(), b = mSide.dot(dSide), c = mSide.length2() - radius * radius;
        // From outside the infinite cylinder, moving toward its axis: where the ray meets the side, if between ends.
        if (a > 0.f && c > 0.f && b < 0.f && b * b - a * c >= 0.f) {
            const float t = (-b - std::sqrt(b * b - a * c)) / a;
            const float along = (m + delta * t).dot(u);
            if (along >= 0.f && along <= length) {
                best = t;
                normal = (mSide + dSide * t) / radius;
            }
        }
    }
    for (const btVector3* end : {&p0, &p1}) {
        const float t = RayEntersBall(from, delta, *end, radius);
        if (t < best) {
            best = t;
            normal = from + delta * t - *end;
        }
    }
    if (!(best > 0.f) || !(best < maxFraction)) return Miss();
    return Hit(best, normal.normalized());
}

// --- overlaps ------------------------------------------------------------------------------------------------

// What GJK works on when margins are left out: a point (ball), a segment (capsule) or a box without its margin.
struct Core {
    enum class Kind { Point, Segment, Box } kind = Kind::Point;
    const btTransform* at = nullptr;
    btVector3 halfAxis{0.f, 0.f, 0.f};  // segment: from its middle to one end
    btVector3 half{0.f, 0.f, 0.f};      // box: half extents
    float margin = 0.f;

    const btVector3& Centre() const { return at->getOrigin(); }
    btVector3 End(float sign) const { return Centre() + halfAxis * sign; }
};

bool CoreOf(const btConvexShape& shape, const btTransform& at, Core& core) {
    core.at = &at;
    core.margin = shape.getMargin();
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            core.kind = Core::Kind::Point;
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            core.kind = Core::Kind::Segment;
            core.halfAxis = at.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE:
            core.kind = Core::Kind::Box;
            core.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
            return true;
        default:
            return false;
    }
}

// The closest points of two segments (after Ericson, Real-Time Collision Detection 5.1.9), squared distance.
float SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    float s = 0.f, t = 0.f;
    if (a == 0.f && e == 0.f) return r.length2();
    if (a == 0.f) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        const float c = d1.dot(r);
        if (e == 0.f) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            const float b = d1.dot(d2);
            const float denominator = a * e - b * b;  // zero for parallel segments: any s will do
            s = denominator > 0.f ? std::clamp((b * f - c * e) / denominator, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// In the box's frame.
float PointBoxDistance2(const btVector3& p, const btVector3& half) {
    float sum = 0.f;
    for (int i = 0; i < 3; ++i) {
        const float out = std::fabs(p[i]) - half[i];
        if (out > 0.f) sum += out * out;
    }
    return sum;
}

// In the box's frame: whether any part of the segment is inside the box (clipped against its three slabs).
bool SegmentMeetsBox(const btVector3& p0, const btVector3& p1, const btVector3& half) {
    const btVector3 d = p1 - p0;
    float enter = 0.f, leave = 1.f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.f) {
            if (std::fabs(p0[i]) > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - p0[i]) / d[i], t1 = (half[i] - p0[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// In the box's frame: whether the segment comes within `reach` of the box. A segment clear of the box is nearest it
// at one of its ends or against one of the box's twelve edges: where it is nearest a face from the middle of the
// segment, it runs parallel to that face, and so is as near at an end or where it passes over an edge.
bool SegmentNearBox(const btVector3& p0, const btVector3& p1, const btVector3& half, float reach) {
    const float reach2 = reach * reach;
    if (PointBoxDistance2(p0, half) <= reach2 || PointBoxDistance2(p1, half) <= reach2) return true;
    for (int i = 0; i < 3; ++i) {
        // Wholly beyond one face of the box grown by the reach.
        if (std::min(p0[i], p1[i]) > half[i] + reach || std::max(p0[i], p1[i]) < -half[i] - reach) return false;
    }
    if (SegmentMeetsBox(p0, p1, half)) return true;
    for (int axis = 0; axis < 3; ++axis) {
        const int j = (axis + 1) % 3, k = (axis + 2) % 3;
        for (float sj : {-1.f, 1.f}) {
            for (float sk : {-1.f, 1.f}) {
                btVector3 a(0.f, 0.f, 0.f), b(0.f, 0.f, 0.f);
                a[axis] = -half[axis];
                b[axis] = half[axis];
                a[j] = b[j] = sj * half[j];
                a[k] = b[k] = sk * half[k];
                if (SegmentSegmentDistance2(p0, p1, a, b) <= reach2) return true;
            }
        }
    }
    return false;
}

// Whether a corner of box `a` lies within `reach` of box `b`.
bool CornerWithin(const Core& a, const Core& b, float reach) {
    const btTransform aInB = b.at->inverseTimes(*a.at);
    for (float x : {-1.f, 1.f}) {
        for (float y : {-1.f, 1.f}) {
            for (float z : {-1.f, 1.f}) {
                const btVector3 corner = aInB(btVector3(x * a.half.x(), y * a.half.y(), z * a.half.z()));
                if (PointBoxDistance2(corner, b.half) <= reach * reach) return true;
            }
        }
    }
    return false;
}

// Two boxes, by their fifteen separating axes (Gottschalk's OBB test, in the first box's frame). A gap along an axis
// is no more than the boxes' distance, and none of the gaps is open exactly when they overlap. Axes of parallel
// edges are left out: the face axes settle those.
ConvexOverlap BoxesWithin(const Core& a, const Core& b, float reach) {
    const btVector3 offset = (b.Centre() - a.Centre()) * a.at->getBasis();  // b's centre in a's frame
    float r[3][3], absR[3][3], t[3], ha[3], hb[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = offset[i];
        ha[i] = a.half[i];
        hb[i] = b.half[i];
    }
    // A box whose centre lies in the other's core overlaps it: a hazard standing in a zone needs no axes, and one
    // inside the first box not even the second's.
    auto centreInside = [](const float (&centre)[3], const float (&half)[3]) {
        return std::fabs(centre[0]) <= half[0] && std::fabs(centre[1]) <= half[1] && std::fabs(centre[2]) <= half[2];
    };
    if (centreInside(t, ha)) return ConvexOverlap::Yes;
    const btMatrix3x3 rotation = a.at->getBasis().transposeTimes(b.at->getBasis());  // b's axes in a's frame
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = rotation[i][j];
            absR[i][j] = std::fabs(r[i][j]);
        }
    }
    const float aInB[3] = {-(t[0] * r[0][0] + t[1] * r[1][0] + t[2] * r[2][0]),
                           -(t[0] * r[0][1] + t[1] * r[1][1] + t[2] * r[2][1]),
                           -(t[0] * r[0][2] + t[1] * r[1][2] + t[2] * r[2][2])};
    if (centreInside(aInB, hb)) return ConvexOverlap::Yes;
    bool open = false;
    // An axis of squared length `length2` shows a gap of gap ÷ length; beyond the reach settles it.
    auto beyondReach = [&](float gap, float length2) {
        if (gap <= 0.f) return false;
        open = true;
        return gap * gap > reach * reach * length2;
    };
    // Called with constant axes, so the indices fold away.
    auto faceBeyond = [&](int i) {
        const float alongA = std::fabs(t[i]) - (ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2]);
        const float alongB = std::fabs(t[0] * r[0][i] + t[1] * r[1][i] + t[2] * r[2][i]) -
                             (ha[0] * absR[0][i] + ha[1] * absR[1][i] + ha[2] * absR[2][i] + hb[i]);
        return beyondReach(alongA, 1.f) || beyondReach(alongB, 1.f);
    };
    // The axes come as types, so the indices are constants in each of the nine calls (the compiler would not inline
    // nine calls of one function taking them as numbers).
    auto edgeBeyond = [&](auto i, auto j) {  // a's axis i × b's axis j
        constexpr int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        const float length2 = r[i1][j] * r[i1][j] + r[i2][j] * r[i2][j];
        if (length2 < 1e-10f) return false;
        const float distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
        const float reachA = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
        const float reachB = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
        return beyondReach(distance - reachA - reachB, length2);
    };
    if (faceBeyond(0) || faceBeyond(1) || faceBeyond(2)) return ConvexOverlap::No;
    constexpr std::integral_constant<int, 0> x;
    constexpr std::integral_constant<int, 1> y;
    constexpr std::integral_constant<int, 2> z;
    if (edgeBeyond(x, x) || edgeBeyond(x, y) || edgeBeyond(x, z) || edgeBeyond(y, x) || edgeBeyond(y, y) ||
        edgeBeyond(y, z) || edgeBeyond(z, x) || edgeBeyond(z, y) || edgeBeyond(z, z))
        return ConvexOverlap::No;
    if (!open) return ConvexOverlap::Yes;
    // Close: resting face to face, a corner gives the distance; edge across edge it may be more than any gap.
    return CornerWithin(a, b, reach) || CornerWithin(b, a, reach) ? ConvexOverlap::Yes : ConvexOverlap::Unknown;
}

// Whether the cores come within `reach` of each other; `a` is the simpler (points, then segments, then boxes).
ConvexOverlap CoresWithin(const Core& a, const Core& b, float reach) {
    using K = Core::Kind;
    auto answer = [](bool near) { return near ? ConvexOverlap::Yes : ConvexOverlap::No; };
    const float reach2 = reach * reach;
    switch (a.kind) {
        case K::Point:
            switch (b.kind) {
                case K::Point:
                    return answer((b.Centre() - a.Centre()).length2() <= reach2);
                case K::Segment: {
                    const btVector3& p = a.Centre();
                    return answer((p - ClosestOnSegment(p, b.End(-1.f), b.End(1.f))).length2() <= reach2);
                }
                case K::Box:
                    return answer(PointBoxDistance2(b.at->invXform(a.Centre()), b.half) <= reach2);
            }
            break;
        case K::Segment:
            if (b.kind == K::Segment)
                return answer(SegmentSegmentDistance2(a.End(-1.f), a.End(1.f), b.End(-1.f), b.End(1.f)) <= reach2);
            return answer(SegmentNearBox(b.at->invXform(a.End(-1.f)), b.at->invXform(a.End(1.f)), b.half, reach));
        case K::Box:
            return BoxesWithin(a, b, reach);
    }
    return ConvexOverlap::Unknown;
}

}  // namespace

ConvexRayHit RayCastConvex(const btCollisionShape& shape, const btTransform& at, const btVector3& from,
                           const btVector3& to, float maxFraction) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return RayCastBox(static_cast<const btBoxShape&>(shape), at, from, to, maxFraction);
        case SPHERE_SHAPE_PROXYTYPE:
            return RayCastSphere(static_cast<const btSphereShape&>(shape), at, from, to, maxFraction);
        case CAPSULE_SHAPE_PROXYTYPE:
            return RayCastCapsule(static_cast<const btCapsuleShape&>(shape), at, from, to, maxFraction);
        default:
            return {};
    }
}

namespace {

// Bullet's single-ray broadphase walk (btCollisionWorld::rayTest), with each object's shape tested here when it can
// be, and by Bullet otherwise.
class ShortcutRay : public btBroadphaseRayCallback {
public:
    ShortcutRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
        : from_(from), to_(to), result_(result) {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0.f ? float(BT_LARGE_FLOAT) : 1.f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == 0.f) return false;  // nothing can come nearer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result_.needsCollision(object->getBroadphaseHandle())) Test(*object);
        return true;
    }

private:
    void Test(btCollisionObject& object) {
        const btCollisionShape& shape = *object.getCollisionShape();
        const btTransform& at = object.getWorldTransform();
        if (shape.isCompound()) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            if (AllSupported(compound)) {
                for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                    btCollisionWorld::LocalShapeInfo part{-1, i};  // as Bullet names a compound's child
                    Report(object, &part,
                           RayCastConvex(*compound.getChildShape(i), at * compound.getChildTransform(i), from_, to_,
                                         result_.m_closestHitFraction));
                }
                return;
            }
        } else {
            ConvexRayHit hit = RayCastConvex(shape, at, from_, to_, result_.m_closestHitFraction);
            if (hit.status != ConvexRayHit::Status::Unsupported) {
                Report(object, nullptr, hit);
                return;
            }
        }
        btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
        from.setOrigin(from_);
        to.setOrigin(to_);
        btCollisionWorld::rayTestSingle(from, to, &object, &shape, at, result_);
    }

    static bool AllSupported(const btCompoundShape& compound) {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            int type = compound.getChildShape(i)->getShapeType();
            if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
                return false;
        }
        return true;
    }

public:
    // Whether the broad phase's ray walk would hand on a node of `box` (the same test, on the same numbers).
    bool Crosses(const btDbvtVolume& box) const {
        btVector3 bounds[2] = {box.Mins(), box.Maxs()};
        btScalar tmin = 1.f;
        return btRayAabb2(from_, m_rayDirectionInverse, m_signs, bounds, tmin, 0.f, m_lambda_max);
    }

private:
    void Report(const btCollisionObject& object, btCollisionWorld::LocalShapeInfo* part, const ConvexRayHit& hit) {
        if (hit.status != ConvexRayHit::Status::Hit || !(hit.fraction < result_.m_closestHitFraction)) return;
        btCollisionWorld::LocalRayResult found(&object, part, hit.normal, hit.fraction);
        result_.addSingleResult(found, true);
    }

    btVector3 from_, to_;
    btCollisionWorld::RayResultCallback& result_;
};

}  // namespace

void RayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& callback) {
    ShortcutRay ray(from, to, callback);
    world.getBroadphase()->rayTest(from, to, ray);
}

void RayTestTogether(btCollisionWorld& world, const RayQuery* rays, int count) {
    constexpr int kMaxRays = 8;
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase());
    if (!broadphase || count > kMaxRays) {
        for (int i = 0; i < count; ++i) RayTest(world, rays[i].from, rays[i].to, *rays[i].callback);
        return;
    }
    if (count <= 0) return;
    // Bullet's walk goes down every node a ray crosses, the second child first, and hands each leaf it reaches to
    // the ray. One walk down every node the rays' common box meets, in the same order, reaches each of those leaves
    // in turn: a leaf a ray crosses lies in that box, and so do all the nodes above it. The box is taken a little
    // wider than the rays, so a ray that grazes a leaf by a rounding is not left out.
    std::array<std::optional<ShortcutRay>, kMaxRays> walkers;
    btVector3 lo = rays[0].from, hi = rays[0].from;
    for (int i = 0; i < count; ++i) {
        walkers[static_cast<std::size_t>(i)].emplace(rays[i].from, rays[i].to, *rays[i].callback);
        lo.setMin(rays[i].from);
        lo.setMin(rays[i].to);
        hi.setMax(rays[i].from);
        hi.setMax(rays[i].to);
    }
    btVector3 farthest = lo.absolute();
    farthest.setMax(hi.absolute());
    const btScalar slack = 1e-4f * std::max({farthest.x(), farthest.y(), farthest.z(), btScalar(1.f)});
    const btVector3 wider(slack, slack, slack);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - wider, hi + wider);
    std::array<const btDbvtNode*, 128> fixedStack;
    std::vector<const btDbvtNode*> moreStack;
    for (const btDbvt& tree : broadphase->m_sets) {
        if (!tree.m_root) continue;
        std::size_t depth = 0;
        auto push = [&](const btDbvtNode* node) {
            if (depth < fixedStack.size()) {
                fixedStack[depth] = node;
            } else {
                if (moreStack.size() < depth - fixedStack.size() + 1) moreStack.resize(depth - fixedStack.size() + 1);
                moreStack[depth - fixedStack.size()] = node;
            }
            ++depth;
        };
        auto pop = [&]() {
            --depth;
            return depth < fixedStack.size() ? fixedStack[depth] : moreStack[depth - fixedStack.size()];
        };
        push(tree.m_root);
        while (depth > 0) {
            const btDbvtNode* node = pop();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                push(node->childs[0]);
                push(node->childs[1]);
                continue;
            }
            for (int i = 0; i < count; ++i) {
                ShortcutRay& ray = *walkers[static_cast<std::size_t>(i)];
                if (ray.Crosses(node->volume)) ray.process(static_cast<const btDbvtProxy*>(node->data));
            }
        }
    }
}

ConvexOverlap TestConvexOverlap(const btConvexShape& a, const btTransform& atA, const btConvexShape& b,
                                const btTransform& atB, float slack) {
    Core coreA, coreB;
    if (!CoreOf(a, atA, coreA) || !CoreOf(b, atB, coreB)) return ConvexOverlap::Unknown;
    // Apart once the cores are farther than both margins and the slack, as the GJK test reads its distance.
    const float reach = coreA.margin + coreB.margin + slack;
    return coreA.kind <= coreB.kind ? CoresWithin(coreA, coreB, reach) : CoresWithin(coreB, coreA, reach);
}

}  // namespace Tavrix::Platform::PhysicsDetail
