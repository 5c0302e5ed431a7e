/*
 * Sends the object-wide change signal after asserting the caller's thread.
 */
#include "SorvikApp/ViewModels/ObservableObject.h"

namespace sorvik {

void ObservableObject::announceChange() {
  assertOnOwnThread();
  Q_EMIT objectWillChange();
}

}  // namespace sorvik

#include "moc_ObservableObject.cpp"
