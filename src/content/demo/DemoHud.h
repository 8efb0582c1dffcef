#pragma once
// The demo's interface: a title banner, the coin counter, a speed gauge, the lap progress bar and a hint.
namespace Tavrix::Content::Demo {

class DemoTown;

// Builds the canvas and binds its pieces to `town`.
void BuildHud(DemoTown& town);

}  // namespace Tavrix::Content::Demo
