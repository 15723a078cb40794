// armaton-farm's command line: each command's options read into the
// request, the exporter's arguments after "--" passed on as given, and
// every mistake named in one line.
#include "app/FarmArguments.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

// One submit line gives every option and the next gives none, so the fields are checked both with
// values given and with the defaults that stand when nothing is said.
TEST(FarmArguments, SubmitTakesItsOptionsAndPassesTheExportersArgumentsOnUnchanged) {
    // --chunk=5 joins its value with an equals sign while the other options take the next word, so
    // both forms go through one call. The first -- ends the farm's own options; the second one and
    // -odd.pos after it belong to the exporter.
    const ParsedFarmArguments p = parseFarmArguments(
        {"submit", "--output", "walk/farm", "--chunk=5", "--concurrency", "3", "--cpus", "8", "--mem", "4G", "--time",
         "1-12:00:00", "--partition", "gpu,cpu", "--job-name", "walk.v2", "--exporter", "/opt/a/armaton-export",
         "--script-only", "--", "--frames", "0:479", "--animation", "walk.anim", "--render", "walk/%04d.png", "--",
         "-odd.pos"});
    ASSERT_TRUE(p.ok) << p.error;
    const FarmArguments& a = p.arguments;
    EXPECT_EQ(a.command, FarmCommand::Submit);
    EXPECT_EQ(a.submit.farmFolder, "walk/farm");
    EXPECT_EQ(a.submit.chunk, 5);
    EXPECT_EQ(a.submit.concurrency, 3);
    EXPECT_EQ(a.submit.resources.cpusPerTask, 8);
    EXPECT_EQ(a.submit.resources.memory, "4G");
    EXPECT_EQ(a.submit.resources.timeLimit, "1-12:00:00");
    EXPECT_EQ(a.submit.resources.partition, "gpu,cpu");
    EXPECT_EQ(a.submit.resources.jobName, "walk.v2");
    EXPECT_EQ(a.submit.exporter, "/opt/a/armaton-export");
    // This is true because --exporter was given; the plain line below leaves it false.
    EXPECT_TRUE(a.exporterGiven);
    // The field runs opposite to the option: --script-only turns submit off, and without it submit
    // stays true.
    EXPECT_FALSE(a.submit.submit);
    // The first -- is dropped and the second kept, the order holds, and the pattern walk/%04d.png
    // is not expanded. Losing the inner -- would change how -odd.pos reads to the exporter.
    EXPECT_EQ(a.submit.exportArguments, (std::vector<std::string>{"--frames", "0:479", "--animation", "walk.anim",
                                                                  "--render", "walk/%04d.png", "--", "-odd.pos"}));

    const ParsedFarmArguments plain = parseFarmArguments({"submit", "--", "--frames", "0:9", "--render", "f%d.png"});
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.arguments.submit.chunk, DefaultFarmChunk);
    // 0 means no limit on the tasks at once, as the error text for --concurrency in the table
    // below puts it, so a farm is unlimited unless told otherwise.
    EXPECT_EQ(plain.arguments.submit.concurrency, 0);
    EXPECT_EQ(plain.arguments.submit.resources.jobName, "armaton");
    EXPECT_TRUE(plain.arguments.submit.submit);
    EXPECT_FALSE(plain.arguments.exporterGiven);
}

// p is assigned anew from each call, so a field left from an earlier command cannot satisfy a
// later check.
TEST(FarmArguments, StatusResubmitAndVideoTakeTheFarmsFolder) {
    // --wait is a bare flag: if it took a value it would swallow walk and leave status without its
    // folder.
    ParsedFarmArguments p = parseFarmArguments({"status", "--wait", "walk"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.arguments.command, FarmCommand::Status);
    EXPECT_TRUE(p.arguments.wait);
    EXPECT_EQ(p.arguments.folder, "walk");

    // Here the folder comes before the options, where status had it after one; both orders are
    // read. The folder lands in resubmit.farmFolder, not in the folder field that status and video
    // fill.
    p = parseFarmArguments({"resubmit", "walk", "--chunk", "2", "--concurrency=0"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.arguments.resubmit.farmFolder, "walk");
    EXPECT_EQ(p.arguments.resubmit.chunk, 2);
    // A 0 that was given must stay apart from an option left out: 0 lifts the limit, while -1
    // keeps the farm's own.
    EXPECT_EQ(p.arguments.resubmit.concurrency, 0);
    p = parseFarmArguments({"resubmit", "walk"});
    // 0 is free to mean "not given" for the chunk because a task needs at least one frame. For the
    // concurrency 0 already means no limit, so -1 takes that part.
    EXPECT_EQ(p.arguments.resubmit.chunk, 0);         // the farm's own
    EXPECT_EQ(p.arguments.resubmit.concurrency, -1);  // the farm's own

    // walk.gif goes to --preview as its value, so just two plain words remain: the first is the
    // folder, the second the video.
    p = parseFarmArguments({"video", "--preview", "walk.gif", "walk", "walk.mp4"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.arguments.folder, "walk");
    EXPECT_EQ(p.arguments.video.video, "walk.mp4");
    EXPECT_EQ(p.arguments.video.preview, "walk.gif");
    // With arguments after -- the frames come from those, so the one plain word is the video's
    // name and the folder stays empty. The same single word without -- is refused, as the table
    // below shows for video walk.
    p = parseFarmArguments({"video", "walk.mp4", "--", "--frames", "0:47", "--png", "p%d.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.arguments.folder.empty());
    EXPECT_EQ(p.arguments.video.video, "walk.mp4");
    EXPECT_EQ(p.arguments.video.exportArguments, (std::vector<std::string>{"--frames", "0:47", "--png", "p%d.png"}));

    // Help wins over the checks of a command: status --help names no folder, yet it gives Help and
    // not the complaint about the missing folder.
    EXPECT_EQ(parseFarmArguments({"--help"}).arguments.command, FarmCommand::Help);
    EXPECT_EQ(parseFarmArguments({"status", "--help"}).arguments.command, FarmCommand::Help);
    EXPECT_EQ(parseFarmArguments({"--version"}).arguments.command, FarmCommand::Version);
}

// The rows cover mistakes in the command, the values, the options a command does not know, and the
// plain words around --.
TEST(FarmArguments, EveryMistakeIsOneLineNamingTheOptionOrValue) {
    // Two neighbouring cases differ on purpose. In --chunk --cpus 2 the next word is an option, so
    // --chunk lacks its value. In --concurrency -1 the word is taken as the value and then fails
    // the range, so the message can name -1.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no command: give submit, status, resubmit or video"},
        {{"render"}, "unknown command 'render': give submit, status, resubmit or video"},
        {{"submit", "--chunk", "0", "--", "x"}, "bad value '0' for --chunk: expected frames per task from 1 to 100000"},
        {{"submit", "--chunk"}, "option '--chunk' needs a value"},
        {{"submit", "--chunk", "--cpus", "2"}, "option '--chunk' needs a value"},
        {{"submit", "--concurrency", "-1"},
         "bad value '-1' for --concurrency: expected tasks at once from 0 (no limit) to 100000"},
        {{"submit", "--cpus", "0"}, "bad value '0' for --cpus: expected CPUs per task from 1 to 4096"},
        {{"submit", "--mem", "4 G"},
         "bad value '4 G' for --mem: expected a size as sbatch takes it: a number with K, M, G or T, e.g. 4G"},
        {{"submit", "--mem", "G"},
         "bad value 'G' for --mem: expected a size as sbatch takes it: a number with K, M, G or T, e.g. 4G"},
        {{"submit", "--time", "two hours"},
         "bad value 'two hours' for --time: expected a time as sbatch takes it, e.g. 90, 2:00:00 or 1-12:00:00"},
        {{"submit", "--partition", "a b"},
         "bad value 'a b' for --partition: expected letters, digits, '_', '.', ',' and '-' only"},
        {{"submit", "--script-only=yes"}, "option '--script-only' takes no value"},
        {{"submit", "--wait"}, "unknown option '--wait' for submit"},
        {{"submit", "--frames", "0:9"}, "unknown option '--frames' for submit"},
        {{"submit", "walk"}, "unexpected 'walk': the exporter's arguments go after --"},
        {{"submit"}, "no exporter's arguments: give them after --"},
        {{"submit", "--"}, "no exporter's arguments: give them after --"},
        {{"status"}, "status needs the farm's folder, and nothing else"},
        {{"status", "a", "b"}, "status needs the farm's folder, and nothing else"},
        {{"status", "--chunk", "2", "a"}, "unknown option '--chunk' for status"},
        {{"resubmit", "a", "--", "--frames", "0:9"},
         "resubmit takes no exporter's arguments: it reads them from the farm's folder"},
        {{"video", "walk"}, "video needs the farm's folder and the video's name, OUT.mp4"},
        {{"video", "a", "b", "--", "--frames", "0:9"},
         "video with the exporter's arguments needs the video's name, OUT.mp4"},
        {{"video", "--preview", "", "a", "b"}, "bad value '' for --preview: it names no file"},
    };
    // The checks in this loop do not stop the test, so one run shows every row that fails.
    for (const auto& c : cases) {
        const ParsedFarmArguments p = parseFarmArguments(c.args);
        EXPECT_FALSE(p.ok) << c.error;
        // The whole text is compared, not a part of it: rewording a message in the parser means
        // changing its row here.
        EXPECT_EQ(p.error, c.error);
    }
}

// The usage text is compared with the options in two ways: the names found in it must match a
// fixed set, and then lines using them must be accepted by the parser.
TEST(FarmArguments, TheUsageListsEveryOptionEachCommandTakes) {
    const std::string usage = farmUsage();
    std::set<std::string> listed;
    // The first group wants the start or a character that is neither a word character nor a
    // hyphen, so a double hyphen inside a word is not taken. The second group is the option
    // itself; it needs a letter after the hyphens, which skips the bare --.
    const std::regex option("(^|[^\\w-])(--[a-z][a-z-]*)");
    // The iterator refers to usage and option without copying them, so both are named variables
    // that outlive the loop. A default-built iterator marks the end.
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[2]);
    // As sets, repeats and order in the usage do not count, but a name missing there and a new one
    // not added here both fail. --frames, --animation and --render are the exporter's: the usage
    // mentions them, though submit refuses --frames before the --.
    const std::set<std::string> expected = {"--output", "--chunk",    "--concurrency", "--cpus",    "--mem",
                                            "--time",   "--partition", "--job-name",   "--exporter", "--script-only",
                                            "--wait",   "--preview",   "--help",       "--version",  "--frames",
                                            "--animation", "--render"};
    EXPECT_EQ(listed, expected);
    // Each is taken by the command the usage gives it to.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"submit", "--output", "o", "--chunk", "1", "--concurrency", "1", "--cpus", "1", "--mem", "1G", "--time",
              "1", "--partition", "p", "--job-name", "j", "--exporter", "e", "--script-only", "--", "x"},
             {"status", "--wait", "d"},
             {"resubmit", "--chunk", "1", "--concurrency", "1", "d"},
             {"video", "--preview", "p.gif", "d", "v.mp4"}})
        EXPECT_TRUE(parseFarmArguments(args).ok) << args[0] << ": " << parseFarmArguments(args).error;
}
