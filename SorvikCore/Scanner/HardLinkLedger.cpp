#include "SorvikCore/Scanner/HardLinkLedger.h"

namespace sorvik {

bool HardLinkLedger::claim(dev_t device, ino_t inode) { return met_.insert({device, inode}).second; }

size_t HardLinkLedger::IdentityHash::operator()(const FileIdentity& identity) const {
  // Inode numbers of one device are dense: mix them so the buckets fill evenly.
  uint64_t mixed = static_cast<uint64_t>(identity.inode) * 0x9E3779B97F4A7C15ull;
  mixed ^= static_cast<uint64_t>(identity.device) + (mixed >> 29);
  return static_cast<size_t>(mixed);
}

}  // namespace sorvik
