#include "AsideCall.h"

#include <exception>
#include <thread>

void CallAside(TCallKind kind, std::string subject,
               const std::function<void(const TRunningCall& call)>& work) {
    // The work looks at Cancelled() itself: there is no engine to ask.
    TRunningCall call(kind, {[] {}, {}}, nullptr, std::move(subject));
    std::exception_ptr failure;
    // Joined also should the wait raise: the work uses what lives here.
    std::jthread thread([&] {
        try {
            work(call);
        } catch (...) {
            failure = std::current_exception();
        }
        call.End();
    });
    WaitForCall(call);
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
