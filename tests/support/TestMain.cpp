// The test programs' main: GoogleTest's, with every test started from the
// state of a freshly started viewer (so that a binary passes run whole, in
// any order, as well as one test per process) and with the toolkit's modal
// dialogs answered, so that a failure path never waits for a person.
#include "support/AppFixture.h"
#include "support/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class FreshViewer : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        resetViewer();
        autoDismissDialogs();
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshViewer);
    return RUN_ALL_TESTS();
}
