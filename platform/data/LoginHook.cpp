/*
 * Holds the program's one login hook, empty until SetLoginHook installs one.
 */
#include "LoginHook.h"

namespace {
TLoginHook& Hook() {
    static TLoginHook hook;
    return hook;
}
} // namespace

void SetLoginHook(TLoginHook hook) {
    Hook() = std::move(hook);
}

const TLoginHook& LoginHook() {
    return Hook();
}
