// The OpenGL drawer: a view's scene sink. It draws each piece in immediate
// mode at the piece's placement (loaded as the modelview matrix), in the
// view's drawing mode, the curved pieces tessellated by its quality, with
// the piece's material and its image's texture. It owns what drawing needs
// in its context: the mode and quality (DrawState) and the textures.
#pragma once

#include "draw/DrawState.h"
#include "draw/SceneSink.h"
#include "draw/Textures.h"

class GlSceneSink : public SceneSink {
public:
    void piece(const ScenePiece& piece) override;

    DrawState state;        // the View menu's choices
    TextureCache textures;  // the images' textures in this drawer's context
};
