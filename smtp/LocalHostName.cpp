/*
 * Returns gethostname's name, or "localhost" when the call fails or gives an empty name or one
 * with a control character.
 */
#include "smtp/LocalHostName.h"

#include <unistd.h>

#include "smtp/MailMessage.h"

namespace navoket {

Text localHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0' || hasControlCharacter(name)) {
        return "localhost";
    }
    return name;
}

}  // namespace navoket
