/*
 * Finds the machine's public address by asking one row of AddressServiceTable. The row gives the
 * url, how the service is asked, how its reply bytes become text, and the markers that address and
 * place are cut by. The url is built in a separate step because building it reads settings and
 * asking does not.
 */
#include "lookup/LookupPublicAddress.h"

#include <utility>

#include "lookup/AddressReply.h"
#include "lookup/AddressServiceTable.h"
#include "settings/Endpoints.h"
#include "web/WebRequestObject.h"
#include "web/WebRequestWinHttp.h"

namespace navoket {
namespace {

Bytes requestObject(const Text& url, const Text& extraHeaders) {
    ObjectRequestOptions options;
    options.extraHeaders = extraHeaders;
    return webRequestObject(url, options);
}

// The reply of the row's request or requests.
Bytes serviceReply(const AddressService& row, const Text& url) {
    // An object request, or any value not listed here, falls through to the single object request
    // after the switch.
    switch (row.request) {
        case AddressRequest::winHttp:
            return webRequestWinHttp(url);
        case AddressRequest::framedPage:
            // For framedPage, the first request carries the row's headers and fetches the root
            // page. frameAddress finds the frame's address in that page, and the second request
            // fetches it with no extra headers.
            return requestObject(frameAddress(requestObject(url, row.extraHeaders)), Text());
        case AddressRequest::object:
            break;
    }
    return requestObject(url, row.extraHeaders);
}

}  // namespace

Text addressServiceUrl(int service) {
    const AddressService& row = addressServiceRow(service);
    return row.scheme + endpointHost(row.hostKey, row.builtInHost) + row.pathAndQuery;
}

PublicAddress askAddressService(int service, const Text& url) {
    const AddressService& row = addressServiceRow(service);
    return cutAddressReply(row, addressReplyText(row.reading, serviceReply(row, url)));
}

Text lookupPublicAddress(Text* placeText, int service) {
    PublicAddress found = askAddressService(service, addressServiceUrl(service));
    // The place is moved out only when a caller asked for it; otherwise it is dropped with found.
    if (placeText != nullptr) {
        *placeText = std::move(found.place);
    }
    return std::move(found.address);
}

}  // namespace navoket
