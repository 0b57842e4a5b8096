#pragma once

#include <vector>

#include "platform/Bytes.h"

namespace navoket {

// The addresses of a recipient list: separated by ";" or ",", blanks
// (spaces, tabs) around each trimmed, empty pieces skipped, in their order.
std::vector<Text> splitRecipients(const Text& list);

}  // namespace navoket
