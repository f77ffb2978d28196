/*
 * Listens for save problems from Files and turns the first into an alert, using a shared flag to
 * hold back others until the player dismisses it.
 */
#include "player/save_problem_alert.h"

#include <fmt/format.h>

namespace hv {

SaveProblemAlert::SaveProblemAlert(Files& files, Alerts& alerts) : files_(files), alerts_(alerts) {
  files_.setProblemListener([this](const SaveProblem& problem) { tell(problem); });
}

SaveProblemAlert::~SaveProblemAlert() {
  // The listener holds a bare `this`, so it has to be removed before the object goes; files_ must
  // therefore outlive it.
  files_.setProblemListener({});
}

void SaveProblemAlert::tell(const SaveProblem& problem) {
  if (*open_) return;
  *open_ = true;
  Alert alert;
  if (problem.unreadable) {
    alert.title = notReadTitle;
    alert.message = fmt::format(
        "Your saved progress ({}) could not be read: {}. The game plays on without saving, so the file "
        "stays as it is.",
        problem.file, problem.reason);
  } else {
    alert.title = notSavedTitle;
    alert.message = fmt::format(
        "Your progress could not be saved: {}. The game tries again with every change.", problem.reason);
  }
  alert.buttons = {"OK"};
  alert.onChoice = [open = open_](int) { *open = false; };
  alerts_.show(std::move(alert));
}

}  // namespace hv
