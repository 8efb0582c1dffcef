#pragma once
// The interface elements the ride uses — the ride timer, the message bubble, the rating stars, the coin counters —
// read from the interface manager. A missing interface, or an element it has not bound, reads as null or as a
// neutral value, so a ride on a partial interface (a test, a tool) simply shows less.
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Platform {
class Image;
class SceneObject;
class Text;
class Transform;
}  // namespace Tavrix::Platform

namespace Tavrix {

class UIManager;

namespace RideInterface {

Platform::Text* TimerText(const UIManager* ui);
Platform::Text* PotentialMoneyText(const UIManager* ui);
Platform::Transform* TimerPanel(const UIManager* ui);
Platform::Color GoodRideColor(const UIManager* ui);
Platform::Color OkRideColor(const UIManager* ui);
Platform::Color BadRideColor(const UIManager* ui);
std::vector<Platform::Image*> Stars(const UIManager* ui);
// The row that holds the stars: the grandparent of the first one.
Platform::Transform* StarRow(const UIManager* ui);
Platform::Text* MessageText(const UIManager* ui);
Platform::Image* ClientImage(const UIManager* ui);
Platform::Vec3 ClientImageDefaultPos(const UIManager* ui);
Platform::Vec3 ClientImageOutPos(const UIManager* ui);
Platform::SceneObject* MessagePanel(const UIManager* ui);
Platform::Transform* CoinImage(const UIManager* ui);
Platform::Transform* CoinImageLevelComplete(const UIManager* ui);
Platform::Text* CoinsText(const UIManager* ui);
Platform::Text* CoinsTextLevelComplete(const UIManager* ui);
Platform::Text* CurrentLevelText(const UIManager* ui);
Platform::SceneObject* BrakeText(const UIManager* ui);

}  // namespace RideInterface
}  // namespace Tavrix
