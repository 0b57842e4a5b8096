#pragma once

#include "lookup/AddressReply.h"
#include "platform/Bytes.h"

namespace navoket {

// The first address a service is asked at: the row's scheme, path and query
// around its host, the host taken from the settings section "Endpoints" when
// set there. Reads the settings file, so it runs where settings may be read.
Text addressServiceUrl(int service);

// Asks service at url (from addressServiceUrl) and cuts address and place from
// the reply. Reads no settings and keeps nothing, so any thread may run it.
// A service out of reach or a reply without the markers gives empty texts.
PublicAddress askAddressService(int service, const Text& url);

// The machine's public address as the service reports it; the place goes to
// placeText when given. Services 1 to 7 are asked as numbered, every other
// value asks the default service. No other service is tried on failure.
Text lookupPublicAddress(Text* placeText = nullptr, int service = 0);

}  // namespace navoket
