// The numbers of the week files: single-precision values, as the game's race IDs,
// figures and weeks are kept.
#pragma once

namespace hoofmark {

using Number = float;

}  // namespace hoofmark
