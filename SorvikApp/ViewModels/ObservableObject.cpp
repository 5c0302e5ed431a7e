#include "SorvikApp/ViewModels/ObservableObject.h"

namespace sorvik {

void ObservableObject::announceChange() {
  assertOnOwnThread();
  emit objectWillChange();
}

}  // namespace sorvik
