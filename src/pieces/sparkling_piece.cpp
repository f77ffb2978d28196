/*
 * Gives its subclasses a sparkling body and squash tweens that return to the scale passed to the
 * constructor. A subclass's factory calls buildBody before anything else, since `sprite` must
 * exist before art is added or a shape tween runs.
 */
#include "pieces/sparkling_piece.h"

#include "pieces/piece_art.h"

namespace hv {

SparklingPiece::SparklingPiece(PieceContext& context, PieceTraits traits, float restScale)
    : BoardPiece(std::move(traits)), context_(context), restScale_(restScale) {}

void SparklingPiece::buildBody() {
  buildPieceBody(*this, 40, restScale_);
  sparkle = addSteadySparkle(context_, this);
}

void SparklingPiece::isSelected(bool selected) {
  if (selected) {
    isSelectable = false;
    squish();
    toFront();
  } else {
    isSelectable = true;
    squishBack();
  }
}

void SparklingPiece::squish() {
  startShape(context_, *this, "squish",
             {.time = 150,
              .ease = context_.bounce(ease::outBack),
              .xScale = 0.7f,
              .yScale = 0.7f,
              .onComplete = [this] { squishBack(); }});
}

void SparklingPiece::simpleSquish(int /*fallCount*/) {
  startShape(context_, *this, "squish",
             {.time = 150,
              .ease = context_.bounce(ease::outBack),
              .xScale = 0.55f,
              .yScale = 0.4f,
              .onComplete = [this] { squishBack(); }});
}

void SparklingPiece::squishBack() {
  // Both a finished squash and a deselection end up here; the second request is ignored, so the
  // 300 ms spring is not started over.
  if (squishState == "back") return;
  startShape(
      context_, *this, "back",
      {.time = 300, .ease = context_.bounce(ease::outBack), .xScale = restScale_, .yScale = restScale_});
}

}  // namespace hv
