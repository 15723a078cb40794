// The process-wide draw observer slot.
#include "draw/DrawObserver.h"

namespace {

DrawObserver* observer = nullptr;

}  // namespace

void setDrawObserver(DrawObserver* o) { observer = o; }

DrawObserver* drawObserver() { return observer; }

void notifyDrawObserver(PieceShape shape, const double* size, int count,
                        const char* texture, bool textureReloaded) {
    if (!observer) return;
    // The empty braces zero the size array, so entries past count read as 0: with count 1, size[1]
    // to size[8] stay zero.
    DrawnPiece piece{shape, {}, texture, textureReloaded};
    // Nine is the length of DrawnPiece::size.
    for (int i = 0; i < count && i < 9; ++i) piece.size[i] = size[i];
    observer->pieceDrawn(piece);
}
