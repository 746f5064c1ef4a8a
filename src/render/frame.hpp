#pragma once
// The decorative frame around the quiz panel and the illustrations: nine pieces
// cut from one picture, corners kept, edges stretched, over a paper rectangle.
#include <array>
#include <memory>

#include "render/painter.hpp"
#include "render/sprite.hpp"

namespace kalmeo {

inline constexpr std::uint32_t framePaper = 0xFFFDFCF8;

// The nine pieces, indexed column + 3 × row; cut on first use. False when the frame
// picture is missing, and then the panels are plain paper.
bool loadFrame();
// Drops the nine pieces; the next loadFrame cuts them again. Nothing may still
// draw one of them.
void releaseFramePieces();
// Bytes held by the pieces and their scaled copies.
std::size_t framePieceBytes();
// Piece i of the frame, or null when the frame picture is missing.
sprite* framePiece(int i);

// The pieces' cut lines for a frame picture of the given size: 0, a, size − a, size.
std::array<int, 4> frameCuts(int size, double fraction);

// A frame of any size at layout scale s (0.26 s screen pixels per design pixel of
// a 1536 × 1024 design).
void drawFrame(painter& p, float x, float y, float width, float height, float s);

}  // namespace kalmeo
