// The main of every GoogleTest program here. A case counts as skipped by the exit status alone, so that a failure is
// a failure whatever the program prints: GoogleTest ends a run in which cases skipped, and none failed, with 0, and its
// module for CMake counts every case that printed "[  SKIPPED ]" as skipped, even one that went on to fail at its end
// (a leak that the sanitizer reports at exit). So this main ends such a run with kSkipped, its last line giving the
// reasons, and GoogleTest's printer tells a skipped case in other words.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

using testing::TestInfo;
using testing::TestPartResult;
using testing::TestSuite;
using testing::UnitTest;

/// The status by which a test says, by custom, that it did not run here; glyphwalk_test gives it to ctest as
/// the cases' SKIP_RETURN_CODE.
constexpr int kSkipped = 77;

/// GoogleTest's own printer, but for the words with which it tells a skipped case, and the end of a run in which cases
/// skipped: in its own, "[  SKIPPED ]", its module for CMake would count a case as skipped whatever its exit status.
class Printer : public testing::TestEventListener {
public:
    explicit Printer(testing::TestEventListener* own) : own_(own) {}

    void OnTestEnd(const TestInfo& test) override {
        if (!test.result()->Skipped()) return own_->OnTestEnd(test);
        std::printf("[   SKIP   ] %s.%s\n", test.test_suite_name(), test.name());
    }
    void OnTestIterationEnd(const UnitTest& run, int iteration) override {
        if (run.skipped_test_count() == 0) return own_->OnTestIterationEnd(run, iteration);
        std::printf("[==========] %d ran: %d passed, %d skipped, %d failed.\n", run.test_to_run_count(),
                    run.successful_test_count(), run.skipped_test_count(), run.failed_test_count());
    }

    void OnTestProgramStart(const UnitTest& run) override { own_->OnTestProgramStart(run); }
    void OnTestIterationStart(const UnitTest& run, int iteration) override {
        own_->OnTestIterationStart(run, iteration);
    }
    void OnEnvironmentsSetUpStart(const UnitTest& run) override { own_->OnEnvironmentsSetUpStart(run); }
    void OnEnvironmentsSetUpEnd(const UnitTest& run) override { own_->OnEnvironmentsSetUpEnd(run); }
    // GoogleTest's printer takes one of the two names of a suite's start and end, the old one where that is kept.
    void OnTestSuiteStart(const TestSuite& suite) override { own_->OnTestSuiteStart(suite); }
    void OnTestCaseStart(const TestSuite& suite) override { own_->OnTestCaseStart(suite); }
    void OnTestStart(const TestInfo& test) override { own_->OnTestStart(test); }
    void OnTestDisabled(const TestInfo& test) override { own_->OnTestDisabled(test); }
    void OnTestPartResult(const TestPartResult& part) override { own_->OnTestPartResult(part); }
    void OnTestSuiteEnd(const TestSuite& suite) override { own_->OnTestSuiteEnd(suite); }
    void OnTestCaseEnd(const TestSuite& suite) override { own_->OnTestCaseEnd(suite); }
    void OnEnvironmentsTearDownStart(const UnitTest& run) override { own_->OnEnvironmentsTearDownStart(run); }
    void OnEnvironmentsTearDownEnd(const UnitTest& run) override { own_->OnEnvironmentsTearDownEnd(run); }
    void OnTestProgramEnd(const UnitTest& run) override { own_->OnTestProgramEnd(run); }

private:
    std::unique_ptr<testing::TestEventListener> own_;
};

/// The messages of every skip in the run, on one line.
std::string SkipReasons(const UnitTest& run) {
    std::string reasons;
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const TestSuite& suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestResult& result = *suite.GetTestInfo(t)->result();
            for (int p = 0; p < result.total_part_count(); ++p) {
                if (!result.GetTestPartResult(p).skipped()) continue;
                std::istringstream words(result.GetTestPartResult(p).message());
                reasons += reasons.empty() ? "" : ";";
                for (std::string word; words >> word;) reasons += (reasons.empty() ? "" : " ") + word;
            }
        }
    }
    return reasons.empty() ? "no reason given" : reasons;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = UnitTest::GetInstance()->listeners();
    if (listeners.default_result_printer() != nullptr)
        listeners.Append(new Printer(listeners.Release(listeners.default_result_printer())));
    if (const int status = RUN_ALL_TESTS(); status != 0) return status;
    const UnitTest& run = *UnitTest::GetInstance();
    if (run.skipped_test_count() == 0) return 0;
    std::printf("%s\n", SkipReasons(run).c_str());
    return kSkipped;
}
