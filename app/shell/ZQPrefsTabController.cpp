#include "app/shell/ZQPrefsTabController.h"

#include <QtWidgets/QWidget>

namespace tarnovel {

double ZQPrefsTabController::prefsViewHeight() {
  return storedHeight_;
}

void ZQPrefsTabController::viewDidLoad() {
  QWidget* content = view();
  content->adjustSize();
  storedHeight_ = content->height();
}

double ZQPrefsTabController::currentViewHeight() {
  if (!isViewLoaded()) return 0;
  // What the content asks for, not what the tab view's page was given.
  return view()->sizeHint().height();
}

}  // namespace tarnovel
