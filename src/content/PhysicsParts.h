#pragma once
// The colliders and bodies the content puts on its objects, in one place: trigger volumes, solid boxes, the car's
// body and wheels, the hazards' bodies and the people's ragdolls.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Content {

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int Player = 8;
inline constexpr int TrafficCars = 9;
inline constexpr int Pedestrians = 10;
inline constexpr int Clients = 11;
inline constexpr int Ground = 12;
inline constexpr unsigned Mask(int layer) { return 1u << layer; }
}  // namespace Layers

// A trigger box (centre and size in the object's space).
void AddTriggerBox(Platform::SceneObject& o, const Platform::Vec3& center, const Platform::Vec3& size);
// A solid box that does not move (the ground).
void AddSolidBox(Platform::SceneObject& o, const Platform::Vec3& center, const Platform::Vec3& size);
// A body that follows its transform until something makes it dynamic.
void AddKinematicBody(Platform::SceneObject& o, float mass);
// The solid box of a car body.
void AddCarBody(Platform::SceneObject& o, const Platform::Vec3& center, const Platform::Vec3& size, float mass);
// A wheel at the object's position.
void AddWheel(Platform::SceneObject& o, float radius, float suspensionDistance);
// A person's body collider and ragdoll over its bones (hips, torso, head, arms, legs as made by the character
// builder). A solid body is what a car hits; a client's body is a trigger, so it never pushes the car.
void AddRagdoll(Platform::SceneObject& ragdollObject, Platform::SceneObject& bonesRoot, float height, bool solidBody);

}  // namespace Tavrix::Content
