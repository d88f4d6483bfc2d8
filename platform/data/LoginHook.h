#pragma once
#include <functional>
#include <string>

// Asks the user for a login to a database: shows the database name, offers a user name, and
// takes a password. Returns false when the user cancels. The layer itself shows no window: the
// toolkit installs its login dialog here.
using TLoginHook = std::function<bool(const std::string& databaseName, std::string& userName,
                                      std::string& password)>;

void SetLoginHook(TLoginHook hook);
const TLoginHook& LoginHook();
