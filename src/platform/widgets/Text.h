#pragma once
// A text label: the string, its size and colour, and where it sits in its rectangle.
#include <string>

#include "platform/widgets/Graphic.h"

namespace Tavrix::Platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text final : public GraphicOf<Text> {
public:
    std::string text;
    int fontSize = 14;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    std::string font;  // empty: the game's interface font
};

}  // namespace Tavrix::Platform
