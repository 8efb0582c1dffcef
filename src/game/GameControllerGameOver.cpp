// GameController: the end of an attempt by a crash.
#include "game/GameController.h"

namespace Tavrix {

void GameController::GameOver() {
    if (gameOver) return;
    gameOver = true;
    crashesPerLevel += 1;
}

}  // namespace Tavrix
