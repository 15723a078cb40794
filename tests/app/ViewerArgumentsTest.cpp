// The viewer's command line: "--help" and "--version" are read, every other
// argument is ignored, and the first of the two decides.
#include "app/ViewerArguments.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// One table drives the whole test, so a new rule needs only a new row. Matching is exact and
// case-sensitive: "--HELP", "-h" and "--help=yes" all give Run. The last two rows hold the same
// two options in opposite order, which shows that position decides and neither option outranks the
// other.
TEST(ViewerArguments, HelpAndVersionAreReadAndEverythingElseIsIgnored) {
    using Args = std::vector<std::string>;
    const struct {
        Args arguments;
        ViewerRequest expected;
    } cases[] = {
        {{}, ViewerRequest::Run},
        {{"--help"}, ViewerRequest::Help},
        {{"--version"}, ViewerRequest::Version},
        {{"wave.pos", "-x", "--frames", "3"}, ViewerRequest::Run},
        {{"-h"}, ViewerRequest::Run},
        {{"--HELP"}, ViewerRequest::Run},
        {{"--help=yes"}, ViewerRequest::Run},
        {{"scene.ray", "--version"}, ViewerRequest::Version},
        {{"--version", "--help"}, ViewerRequest::Version},
        {{"--help", "--version"}, ViewerRequest::Help},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Joins the arguments for the failure message, since the rows carry no name of their own;
        // for the empty list nothing follows "arguments: ".
        for (const std::string& a : c.arguments) shown += a + " ";
        EXPECT_EQ(readViewerArguments(c.arguments), c.expected) << "arguments: " << shown;
    }
}

TEST(ViewerArguments, TheVersionLineNamesTheProgramAndItsVersion) {
    EXPECT_EQ(viewerVersion(), std::string("armaton ") + ARMATON_VERSION + "\n");
}

TEST(ViewerArguments, TheUsageShowsBothFormsAndBothOptions) {
    const std::string usage = viewerUsage();
    // Searching backwards from position 0 can match only at index 0, so this checks that the text
    // starts with the two usage lines.
    EXPECT_EQ(usage.rfind("usage: armaton\n       armaton --help | --version\n\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("  --help     print this text and exit\n"), std::string::npos);
    EXPECT_NE(usage.find("  --version  print the version and exit\n"), std::string::npos);
    EXPECT_NE(usage.find("Any other argument is ignored."), std::string::npos);
    EXPECT_EQ(usage.back(), '\n');
    // It fits a terminal: no line over 79 columns.
    size_t start = 0;
    // The length excludes the newline: "usage: armaton" ends at index 14, counts as 14 columns,
    // and the next line starts at 15. Text after the last newline would go unmeasured, which is
    // why the check above wants a newline at the very end.
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}
