#pragma once

#include "platform/Bytes.h"
#include "settings/SettingKey.h"

namespace navoket {

// Hosts of the outside services, overridable in the settings section "Endpoints"
// ("host" or "host:port"); a missing or empty key means the built-in host.
// hostKey is one of the host keys of SettingKey.
Text endpointHost(SettingKey hostKey, const Text& builtInHost);

}  // namespace navoket
