#include "CallThread.h"
#include "DatabaseError.h"
#include "RunningCall.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {
// A connect that a driver does not give up: it waits for its server's answer (a byte on a pipe),
// then takes a moment more on its way back out of the driver, and last notes that it came back.
int StuckConnect(int answer, const std::filesystem::path& note) {
    pollfd fd{answer, POLLIN, 0};
    ::poll(&fd, 1, 60 * 1000);
    ::poll(nullptr, 0, 300);
    std::ofstream(note) << "came back";
    return 1;
}

struct TExitCase {
    const char* name;
    bool answered; // the server answers as the program ends
    const char* note;
};

void PrintTo(const TExitCase& c, std::ostream* out) {
    *out << c.name;
}

class AbandonedConnect : public testing::TestWithParam<TExitCase> {};

// The program gives up the connect on a cancel, then ends. It waits for the attempt to come back
// out of the driver, as the driver and its library go at the end, and ends with its own status;
// it waits a bounded time, so an attempt that never comes back does not hold it.
TEST_P(AbandonedConnect, TheProgramsEndWaitsForItWithinABound) {
    const TTempHome home;
    const std::filesystem::path note = home / "note";
    EXPECT_EXIT(
        {
            int answer[2];
            if (::pipe(answer) != 0)
                std::exit(1);
            SetWaitHook([](TRunningCall& call) {
                call.Cancel();
                call.WaitEnded();
            });
            TCallThread calls;
            try {
                calls.Connect<int>([&] { return StuckConnect(answer[0], note); }, [] {},
                                   std::nullopt);
            } catch (const EDatabaseError&) {
                if (GetParam().answered && ::write(answer[1], "", 1) != 1)
                    std::exit(1);
                std::exit(3);
            }
            std::exit(2); // the connect was not given up
        },
        testing::ExitedWithCode(3), "");
    std::ostringstream noted;
    noted << std::ifstream(note).rdbuf();
    EXPECT_EQ(noted.str(), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Cases, AbandonedConnect,
                         testing::Values(TExitCase{"Answered", true, "came back"},
                                         TExitCase{"NeverAnswered", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
