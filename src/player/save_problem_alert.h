#pragma once
// Tells the player, in one alert, that their progress could not be saved (with the reason), or
// that a save file could not be read and the game plays on without saving. While that alert is
// open, later problems only reach the log; once it is dismissed, the next one opens a new alert.
//
//   SaveProblemAlert saveAlert(files, alerts);  // for the whole run; stops listening when it goes
#include <memory>

#include "platform/files.h"
#include "platform/services/alerts.h"

namespace hv {

class SaveProblemAlert {
 public:
  static constexpr const char* notSavedTitle = "Progress Not Saved";
  static constexpr const char* notReadTitle = "Saved Progress Not Read";

  SaveProblemAlert(Files& files, Alerts& alerts);
  ~SaveProblemAlert();
  SaveProblemAlert(const SaveProblemAlert&) = delete;
  SaveProblemAlert& operator=(const SaveProblemAlert&) = delete;

  bool isOpen() const { return *open_; }

 private:
  void tell(const SaveProblem& problem);

  Files& files_;
  Alerts& alerts_;
  // Shared with the alert's callback, which may come after this object is gone.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
};

}  // namespace hv
