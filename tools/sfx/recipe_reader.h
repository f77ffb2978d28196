#pragma once
// Reads assets/audio/recipes.json. Errors name the file, the sound and the field.
#include <stdexcept>
#include <string>

#include "recipe.h"

namespace hv::sfx {

class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws RecipeError when the file is missing, is not JSON or holds a field it does not know.
RecipeFile readRecipes(const std::string& path);

}  // namespace hv::sfx
