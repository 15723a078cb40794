// The scene: the bear, then the fish placed by its six controls, starting
// from ambient (1, 1, 1) and diffuse (0.5, 0.5, 0). Drawn onto the current
// modelview matrix (the view's viewing transform) with the primitives, so it
// goes to whatever scene sinks are attached.
#pragma once

void drawBearFishScene();  // advances frameCounter once (the bear's draw)
