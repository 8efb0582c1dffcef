// CarController: the route guide line — from the car to the next pickup while empty, from the pickup toward the
// drop-off while a client rides — and its consumption as the car drives along it.
#include <algorithm>

#include "car/CarController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/route/PolylineSplitter.h"
#include "platform/tween/Tween.h"

namespace Tavrix {

using Platform::Vec3;

namespace {
constexpr float kLineLift = 0.3f;         // drawn slightly above the road
constexpr float kLineNearCar = 1.f;       // points farther than this from the car have been driven past
constexpr int kPointsShortOfDropOff = 6;  // the line with a client stops this many points before the drop-off
constexpr float kLineFadeSeconds = 1.f;
constexpr const char* kGuideLineColorProperty = "_drivingLineColor";
}  // namespace

void CarController::SetGpsLine(bool hasClient) {
    GameController* controller = gameController.Get();
    Platform::LineRenderer* line = roadRenderer.Get();
    Platform::PolylineSplitter* splitter = splitterPolyline.Get();
    if (!controller || !line || !splitter) return;

    const std::vector<Vec3>& points = splitter->points();
    const int count = static_cast<int>(
        std::min({points.size(), polylinePointsCheckpointIndex.size(), polylinePointsClientIndex.size()}));
    const int c = controller->currentCheckpoint;
    const int s = currentGPSLineIndex;

    int counted = 0;
    int shown = 0;
    if (hasClient) {
        const bool firstLevel = controller->level == 1;
        for (int i = s + 1; i < count; ++i) {
            const int checkpointIndex = polylinePointsCheckpointIndex[static_cast<std::size_t>(i)];
            const int clientIndex = polylinePointsClientIndex[static_cast<std::size_t>(i)];
            // Elsewhere only the points of segment c after its pickup; the tutorial level is more generous.
            const bool counts = firstLevel ? (checkpointIndex == c || clientIndex == c)
                                           : (checkpointIndex == c && clientIndex == c + 1);
            if (counts) ++counted;
        }
        shown = counted - kPointsShortOfDropOff;
        currentGPSLineIndex += counted;
        currentColor = controller->lineColorClient;
    } else {
        currentColor = controller->lineColorEmpty;
        const LevelManager* level = levelManager.Get();
        if (!level) level = controller->CurrentLevelData();
        const int checkpoints = level ? static_cast<int>(level->checkpoints.size()) : 0;
        // After the last drop-off there is nowhere to go: the previous line stays until the level ends.
        if (c >= checkpoints) return;
        for (int i = s + 1; i < count; ++i) {
            if (polylinePointsClientIndex[static_cast<std::size_t>(i)] == c &&
                polylinePointsCheckpointIndex[static_cast<std::size_t>(i)] == c) {
                ++counted;
            }
        }
        shown = counted - 1;
        currentGPSLineIndex += counted;
    }

    // A segment too short to draw shows no line rather than a negative number of points.
    shown = std::clamp(shown, 0, std::max(0, static_cast<int>(points.size()) - std::max(s, 0)));
    std::vector<Vec3> linePoints;
    linePoints.reserve(static_cast<std::size_t>(shown));
    for (int k = 0; k < shown; ++k)
        linePoints.push_back(points[static_cast<std::size_t>(s + k)] + Vec3(0.f, kLineLift, 0.f));
    line->SetPositions(std::move(linePoints));

    // Every redraw fades in from fully transparent.
    currentColor.a = 0.f;
    newAlpha = 0.f;
    SetGPSLineAlpha();
    gpsLineFade.Kill();
    gpsLineFade =
        Platform::Tween::To([this] { return newAlpha; }, [this](float a) { newAlpha = a; }, 1.f, kLineFadeSeconds)
            .SetEase(Platform::Ease::OutSine)
            .OnUpdate([this] { SetGPSLineAlpha(); })
            .SetTarget(this);
}

void CarController::SetGPSLineAlpha() {
    currentColor.a = newAlpha;
    Platform::LineRenderer* line = roadRenderer.Get();
    if (!line) return;
    Platform::MaterialPropertyBlock block;
    block.SetColor(kGuideLineColorProperty, currentColor);
    line->SetPropertyBlock(block);
}

void CarController::SetCurrentGpsLineIndexRevive() {
    StartSequence(ReviveInvulnerabilityCoroutine());
    Platform::PolylineSplitter* splitter = splitterPolyline.Get();
    if (!splitter) return;
    const Vec3 car = transform().position();
    const std::vector<Vec3>& points = splitter->points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (Platform::Distance(points[i], car) <= kLineNearCar) {
            currentGPSLineIndex = static_cast<int>(i);
            return;
        }
    }
    // No point near the revived car: the line keeps its previous start.
}

void CarController::ConsumeGuideLine() {
    Platform::LineRenderer* line = roadRenderer.Get();
    if (!line) return;
    // Eaten from the car's end: a point goes once the car is within a unit of it or has driven past it toward the
    // next one. Points ahead of the car stay however far the car is from the line.
    const Vec3 car = transform().position();
    const int count = line->positionCount();
    int passed = 0;
    while (passed < count) {
        const Vec3 first = line->GetPosition(passed);
        const bool reached = Platform::Distance(car, first) <= kLineNearCar;
        const bool drivenPast =
            passed + 1 < count && glm::dot(car - first, line->GetPosition(passed + 1) - first) > 0.f;
        if (!reached && !drivenPast) break;
        ++passed;
    }
    if (passed > 0) line->RemoveFirst(passed);
}

void CarController::SetGuideLineVisible(bool visible) {
    if (Platform::LineRenderer* line = roadRenderer.Get()) line->SetEnabled(visible);
}

}  // namespace Tavrix
