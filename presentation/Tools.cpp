// Small static helpers shared by the game.
