/*
 * Turns dotted notification names into D-Bus signal addresses and hands them to the session bus
 * client for sending or subscribing. Posting and observing both go through
 * distributedNotificationAddress, so the two sides agree on path, interface and member for the
 * same name. The center's only state is its pointer to the bus client, which may be null.
 */
#include "VornKit/Platform/DistributedNotificationCenter.h"

#include <utility>
#include <vector>

namespace vorn {
namespace {

// The ranges are compared by hand, so the result does not depend on the locale.
bool isSignalNamePiece(std::string_view piece) {
  if (piece.empty() || (piece.front() >= '0' && piece.front() <= '9')) {
    return false;
  }
  for (const char character : piece) {
    const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    const bool digit = character >= '0' && character <= '9';
    if (!letter && !digit && character != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<DBusSignalAddress> distributedNotificationAddress(std::string_view name) {
  // D-Bus limits interface names to 255 bytes.
  constexpr size_t longestInterface = 255;
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // The "<=" lets a trailing dot produce a last, empty piece: "a.b." splits into "a", "b" and "",
  // and is then refused for the empty one.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('.', start), name.size());
    pieces.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  if (pieces.size() < 3) {
    return std::nullopt;
  }
  for (const auto piece : pieces) {
    if (!isSignalNamePiece(piece)) {
      return std::nullopt;
    }
  }
  // At least three pieces means there are at least two dots, so rfind succeeds and the interface
  // keeps at least two pieces.
  const size_t lastDot = name.rfind('.');
  const std::string interface(name.substr(0, lastDot));
  if (interface.size() > longestInterface) {
    return std::nullopt;
  }
  std::string path = "/" + interface;
  for (char& character : path) {
    if (character == '.') {
      character = '/';
    }
  }
  return DBusSignalAddress{std::move(path), interface, std::string(name.substr(lastDot + 1))};
}

DistributedNotificationCenter::DistributedNotificationCenter(std::shared_ptr<SessionBusClient> bus)
    : bus_(std::move(bus)) {}

const DistributedNotificationCenter& DistributedNotificationCenter::shared() {
  static const DistributedNotificationCenter center;
  return center;
}

bool DistributedNotificationCenter::post(std::string_view name, const std::optional<std::string>& object) const {
  const auto address = distributedNotificationAddress(name);
  // An unusable name or a missing bus ends the expression before emitSignal is called.
  return address && bus_ && bus_->emitSignal(*address, object);
}

DistributedNotificationCenter::Observation DistributedNotificationCenter::addObserver(std::string_view name,
                                                                                     Observer observer) const {
  const auto address = distributedNotificationAddress(name);
  // An empty observer is refused here too, and the caller gets a default Observation with no
  // subscription made.
  if (!address || !bus_ || !observer) {
    return Observation();
  }
  return bus_->subscribe(*address, std::move(observer));
}

}  // namespace vorn
