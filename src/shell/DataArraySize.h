#pragma once
// The size of the converter's internal data array: the bytes that decoded
// telegrams and subscribed messages write and publish rows read. A variable's
// or a topic row's Position names a byte of it.
namespace fabrello::shell {

inline constexpr int kDataArrayBytes = 1440;

} // namespace fabrello::shell
