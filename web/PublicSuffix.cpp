#include "web/PublicSuffix.h"

#include <libpsl.h>

#include <memory>

namespace navoket {
namespace {

struct PslFree {
    void operator()(psl_ctx_t* context) const { psl_free(context); }
};

// The list installed on the system is the newer one; libpsl's built-in copy
// serves when it is missing (as libcurl does).
const psl_ctx_t* suffixList() {
    static const std::unique_ptr<psl_ctx_t, PslFree> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

}  // namespace

bool isPublicSuffix(const Text& domain) {
    const psl_ctx_t* list = suffixList();
    return list != nullptr &&
           psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace navoket
