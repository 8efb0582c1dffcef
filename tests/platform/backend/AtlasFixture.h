#pragma once
// Tests that read the real atlas share one per suite: building it bakes the interface font and every drawn sprite.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/UiAtlas.h"

namespace Tavrix::Testing {

template <class Base>
class WithSharedAtlas : public Base {
protected:
    static void SetUpTestSuite() {
        std::string font = Platform::FindFontFile();
        ASSERT_FALSE(font.empty()) << Platform::MissingFontMessage(Platform::FontCandidates({}, Platform::kUiFontFile),
                                                                   Platform::kUiFontFile);
        atlas = new Platform::UiAtlas;
        std::string error;
        ASSERT_TRUE(atlas->Build(font, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete atlas;
        atlas = nullptr;
    }
    static inline Platform::UiAtlas* atlas = nullptr;
};

}  // namespace Tavrix::Testing
