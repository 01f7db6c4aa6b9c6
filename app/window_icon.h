#pragma once
// The window's icon, drawn with the game's own shapes by the same renderer as the game: a
// brick, a ball and its dotted aim on the board's night-blue field.
struct SDL_Surface;

namespace plinkstone {

/// A `size` x `size` RGB picture, or null when nothing can be drawn. The caller frees it.
SDL_Surface* DrawWindowIcon(int size);

}  // namespace plinkstone
