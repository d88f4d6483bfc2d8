#pragma once
#include "Application.h"

#include <exception>
#include <utility>

// Runs an event handler so that no exception crosses Qt's event loop: a failure goes to the
// application's error box and the loop goes on.
template <class Handler> void RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        Application->HandleException(error);
    }
}

// Wraps a handler for connecting to a Qt signal.
template <class Handler> auto Handled(Handler handler) {
    return [handler = std::move(handler)](auto&&...) { RunHandler(handler); };
}
