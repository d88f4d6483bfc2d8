/*
 * Stops a session's running statement from a second connection to the same node, which sends KILL
 * QUERY with the session's thread id. Aim stores the request, Send carries it out on a thread of
 * its own, and AwaitLast waits a limited time for its end. One kill runs at a time.
 */
#include "MariaDbKiller.h"

#include "CancelSignal.h"

#include <string>
#include <thread>

struct TMariaDbKiller::TRequest {
    TMariaDbTarget Target;
    TMariaDbNode Node;
    TMariaDbLogin Login;
    std::string Kill;
};

void TMariaDbKiller::Aim(const TMariaDbTarget& target, const TMariaDbNode& node,
                         const TMariaDbLogin& login, unsigned long threadId) {
    TMariaDbTarget one = target;
    // Zero, a negative or a longer timeout becomes kMariaDbKillConnect; a shorter one stays.
    if (one.TimeoutSeconds <= 0 || one.TimeoutSeconds > kMariaDbKillConnect.count())
        one.TimeoutSeconds = static_cast<int>(kMariaDbKillConnect.count());
    auto request = std::make_shared<const TRequest>(
        TRequest{std::move(one), node, login, "KILL QUERY " + std::to_string(threadId)});
    const std::lock_guard lock(mutex_);
    request_ = std::move(request);
}

bool TMariaDbKiller::Answered(TAnswer& answer, std::chrono::milliseconds time) {
    std::unique_lock lock(answer.mutex);
    return answer.answered.wait_for(lock, time, [&answer] { return answer.done; });
}

// Detached: a request that never gets its answer must hold up neither the program's end nor the
// connection's. A kill that fails changes nothing: the statement runs on, and the wait offers
// to drop the connection.
void TMariaDbKiller::Send() {
    const std::lock_guard lock(mutex_);
    if (!request_ || (last_ && !Answered(*last_, std::chrono::milliseconds(0))))
        return;
    last_ = std::make_shared<TAnswer>();
    // The thread shares ownership of request and answer and does not capture this, so it can
    // outlive the killer or a new Aim.
    std::thread([request = request_, answer = last_] {
        try {
            const TCancelSignal never;
            const TMysqlHandle mysql =
                ConnectMariaDbNode(request->Target, request->Node, request->Login, never,
                                   TConnectDeadline(request->Target.TimeoutSeconds),
                                   static_cast<unsigned int>(kMariaDbKillIo.count()));
            mysql_real_query(mysql.get(), request->Kill.data(), request->Kill.size());
        } catch (const std::exception&) {
        }
        // Reached after a failure too: done means the attempt is over, not that it killed
        // anything.
        const std::lock_guard answered(answer->mutex);
        answer->done = true;
        answer->answered.notify_all();
    }).detach();
}

// Awaited before the next statement goes, as a late KILL QUERY would hit that one. The wait runs
// outside mutex_, so Send and Aim are not held up.
void TMariaDbKiller::AwaitLast(std::chrono::milliseconds time) {
    std::shared_ptr<TAnswer> last;
    {
        const std::lock_guard lock(mutex_);
        last = last_;
    }
    if (last)
        Answered(*last, time);
}
