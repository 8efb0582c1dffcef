#pragma once
// The position, rotation and scale of a scene object, and its place among its parent's children.
// Local values are stored. The world pose is kept too, worked out on first ask after a change: a change of the local
// values or of the parent marks the transform and everything below it stale (a wholly stale transform's children are
// always wholly stale, so the marking stops where it finds one), and a stale pose is worked out again from the
// parent's. Position, rotation and scale are worked out apart from the world matrix, which only those who ask for it
// pay for (most objects that move are only ever asked where they are).
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

class Scene;

class Transform final : public ComponentOf<Transform> {
public:
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        LocalValuesChanged();
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r;
        LocalValuesChanged();
    }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        LocalValuesChanged();
    }
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& r) {
        localPosition_ = p;
        localRotation_ = r;
        LocalValuesChanged();
    }

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
    Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
    Vec3 lossyScale() const;
    // position(), rotation() and lossyScale() at once, for those that mirror a whole pose.
    void GetWorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
    Mat4 localToWorldMatrix() const;
    // Position, rotation and scale relative to the parent, as one matrix.
    Mat4 localMatrix() const;

    void Translate(const Vec3& delta, bool inWorldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool inWorldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);

    Transform* parent() const;
    // Keeps the world pose by default, as editors do; pass false to keep the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names separated by "/".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform& root() const;

    // Changes whenever the world pose may have changed (this transform, a parent, or the chain of parents): lets a
    // system that mirrors transforms skip those that stood still. Never 0.
    std::uint64_t worldVersion() const { return version_; }
    // Changes whenever an object anywhere is put under another parent or made a root: lets a system that remembers
    // chains of parents skip walking them while no chain can have changed. Never 0.
    static std::uint64_t hierarchyVersion() { return hierarchyVersion_; }

    Transform() = default;
    // A copy (a cloned object's) takes the local values; its world pose is worked out under its own parent.
    Transform(const Transform& other)
        : ComponentOf<Transform>(other),
          localPosition_(other.localPosition_),
          localRotation_(other.localRotation_),
          localScale_(other.localScale_) {}

private:
    friend class SceneObject;
    friend SceneObject& AdoptRoot(Scene& scene, std::unique_ptr<SceneObject> root);
    friend SceneObject& AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

    struct WorldPose {
        Mat4 matrix{1.f};   // when !matrixStale
        Mat4 inverse{1.f};  // of matrix, when inverseKnown
        Vec4 position{0.f, 0.f, 0.f, 1.f};  // the matrix's last column, to the last bit
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
        bool stale = true;  // position, rotation and scale
        bool matrixStale = true;
        bool inverseKnown = false;
    };

    void MarkWorldStale();
    // MarkWorldStale after the object was given another parent (or none).
    void ParentChanged();
    // MarkWorldStale, and the object's change listener is told.
    void LocalValuesChanged();
    // Position, rotation and scale, up to date.
    const WorldPose& World() const;
    const Mat4& WorldMatrix() const;
    const Mat4& WorldInverse() const;

    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    mutable WorldPose world_;
    std::uint64_t version_ = 1;
    static inline std::uint64_t hierarchyVersion_ = 1;
};

}  // namespace Tavrix::Platform
