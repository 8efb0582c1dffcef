#pragma once
// The position, rotation and scale of a scene object, and its place among its parent's children.
// Local values are stored; world values are worked out through the parent chain when asked.
#include <string_view>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

class Transform final : public ComponentOf<Transform> {
public:
    Vec3 localPosition{0.f};
    Quat localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale{1.f};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
    Vec3 localEulerAngles() const { return ToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = Euler(degrees); }
    Vec3 lossyScale() const;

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
};

// World matrices of many transforms at one moment, each shared ancestor worked out once: for walks that visit much
// of a tree (drawing, skinning). Holds only while no transform of the walk moves.
class WorldMatrixCache {
public:
    const Mat4& Of(const Transform& t);

private:
    std::unordered_map<const Transform*, Mat4> matrices_;
};

}  // namespace Tavrix::Platform
