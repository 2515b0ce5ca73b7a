// `vantrel run` on project files that are wrong, as a new user or a hostile
// one writes them: each is refused with one line on stderr and its exit code,
// before anything runs; nothing crashes, nothing is shown on stdout, and no
// library outside the plug-in folder is opened.
#include "child_process.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

std::string ScratchPath(const std::string& name) { return TempPath("bad-" + name); }

// The default tree as `vantrel save` writes it: one channel per line.
std::string SavedDefaultTree()
{
    const std::string path = ScratchPath("default.json");
    ChildProcess save(VANTREL_PROGRAM, {"save", path, "--ip", "127.0.0.1"});
    EXPECT_EQ(save.Wait(10s), 0);
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return text;
}

// `text` with the first `from` on the line that holds `anchor` made `to`.
std::string Edited(std::string text, const std::string& anchor, const std::string& from,
                   const std::string& to)
{
    std::size_t line = text.find(anchor);
    std::size_t at = line == std::string::npos ? line : text.find(from, line);
    if (at == std::string::npos || at > text.find('\n', line)) {
        ADD_FAILURE() << "no " << from << " on the line of " << anchor;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// The line of channel `id` in a saved tree.
std::string Channel(const std::string& id) { return "{\"id\":\"" + id + "\""; }

// A receiver, and `depth` Sheafsifters that read its packet, each the
// decoder (slot 3) of the one before, the last with a Tagsifter.
std::string SheafsifterChain(int depth)
{
    std::string channels = R"({"id": "rx", "module": "Wirecatch", "links": [{"slot": 7, "to": "packet"}]},
      {"id": "packet", "type": "Buffer"}, {"id": "element", "type": "Buffer"},
      {"id": "messages", "module": "Tagsifter", "links": [{"slot": 0, "to": "element"}]})";
    for (int i = 1; i <= depth; ++i) {
        const std::string next = i < depth ? "s" + std::to_string(i + 1) : "messages";
        channels += ",\n      {\"id\": \"s" + std::to_string(i) +
                    R"(", "module": "Sheafsifter", "links": [{"slot": 0, "to": "packet"}, )"
                    R"({"slot": 2, "to": "element"}, {"slot": 3, "to": ")" +
                    next + "\"}]}";
    }
    return R"({"version": 1, "channels": [)" + channels +
           R"(], "cycle": [{"channel": "rx"}, {"after": 0, "channel": "s1"}]})";
}

// A project of a receiver whose Buffer output goes to `outputType`.
std::string ReceiverProject(const std::string& outputType, const std::string& module = "Wirecatch")
{
    return "{\n"
           "  \"version\": 1,\n"
           "  \"channels\": [\n"
           "    {\"id\": \"rx\", \"module\": \"" +
           module +
           "\", \"links\": [{\"slot\": 7, \"to\": \"out\"}]},\n"
           "    {\"id\": \"out\", \"type\": \"" +
           outputType +
           "\"}\n"
           "  ],\n"
           "  \"cycle\": [{\"channel\": \"rx\"}]\n"
           "}\n";
}

// One Value channel with the given fields.
std::string ValueProject(const std::string& fields)
{
    return R"({"version": 1, "channels": [{"id": "port", "type": "Value")" + fields + "}]}";
}

struct BadProject {
    const char* what;
    std::string text;
    int exitCode;
    std::string says;  // a part of the one line, after "vantrel: "
    std::vector<std::string> options = {};
};

std::vector<BadProject> BadProjects(const std::string& path)
{
    const std::string tree = SavedDefaultTree();
    std::string cutOff = ReceiverProject("Buffer");
    cutOff.insert(cutOff.find("\"module\""), "\"id\" ");  // line 4: a key without its value
    const std::string elsewhere = std::string(HOST_TEST_MODULES) + "/HostTestNode";
    return {
        // Unusable text.
        {"not JSON", cutOff, 2,
         path + ": not valid JSON at line 4, column 30 (syntax error while parsing object separator - "
                "unexpected string literal; expected ':')"},
        {"empty file", "", 2, path + ": not valid JSON at line 1, column 1"},
        {"a number past any float", Edited(tree, Channel("localPort"), "5000.0", "1e400"), 2,
         path + ": the number 1e400 is too large"},
        {"a value past a 32-bit float", ValueProject(R"(, "value": 1e39)"), 2,
         "channel \"port\": \"value\" must be a number that a 32-bit float holds (at most 3.4e38 either side "
         "of "
         "0), not 1e+39"},
        // The library's own words, before: "cannot use at() with array", "type must be number".
        {"an array, not a project", "[1, 2]", 2, "a project file holds one object in braces, not an array"},
        {"channels not an array", R"({"version": 1, "channels": {"id": "x"}})", 2,
         "\"channels\" must be an array, not an object"},
        {"a channel that is a number", R"({"version": 1, "channels": [5]})", 2,
         "\"channels\" must hold objects in braces, and its entry 0 is 5"},
        {"a value that is a text", ValueProject(R"(, "value": "5000")"), 2,
         "channel \"port\": \"value\" must be a number that a 32-bit float holds (at most 3.4e38 either side "
         "of "
         "0), not \"5000\""},
        {"a text that is a number", Edited(tree, Channel("localIp"), "\"127.0.0.1\"", "5"), 2,
         "channel \"localIp\": \"text\" must be a text in quotes, not 5"},
        {"an id that is a number", R"({"version": 1, "channels": [{"id": 7, "type": "Text"}]})", 2,
         "channel entry 0: \"id\" must be a text in quotes, not 7"},
        {"a Value Vector of two", R"({"channels": [{"id": "v", "type": "Value Vector", "values": [1, 2]}]})",
         2, "channel \"v\": \"values\" must be an array of 3 numbers that a 32-bit float holds, not of 2"},
        // Versions.
        {"version 2", Edited(tree, "{\"version\"", "1", "2"), 2,
         "\"version\" 2 is not known: this program reads version 1"},
        {"version as text", R"({"version": "1", "channels": []})", 2,
         "\"version\" must be the whole number 1, not \"1\""},
        {"version written as a float", R"({"version": 1.0, "channels": []})", 2,
         "\"version\" must be the whole number 1, not 1.0"},
        // Integer fields: JSON integers in range, else the channel or cycle entry and the field.
        {"slot far past an int", Edited(tree, Channel("bundles"), "\"slot\":3", "\"slot\":1e20"), 2,
         "channel \"bundles\": link 3: \"slot\" must be a whole number from 0 to 2147483647, not 1e+20"},
        {"slot of 2 to the 32", Edited(tree, Channel("bundles"), "\"slot\":3", "\"slot\":4294967296"), 2,
         "channel \"bundles\": link 3: \"slot\" must be a whole number from 0 to 2147483647, not 4294967296"},
        {"slot written as a float", Edited(tree, Channel("bundles"), "\"slot\":3", "\"slot\":3.0"), 2,
         "channel \"bundles\": link 3: \"slot\" must be a whole number from 0 to 2147483647, not 3.0"},
        {"slot as text", Edited(tree, Channel("bundles"), "\"slot\":3", "\"slot\":\"3\""), 2,
         "channel \"bundles\": link 3: \"slot\" must be a whole number from 0 to 2147483647, not \"3\""},
        {"slot missing", Edited(tree, Channel("bundles"), "\"slot\":3,", ""), 2,
         "channel \"bundles\": link 3: \"slot\" is missing"},
        {"slot past the last", Edited(tree, Channel("bundles"), "\"slot\":3", "\"slot\":5"), 2,
         "channel \"bundles\": Sheafsifter has no slot 5 (its slots are 0 to 4)"},
        {"after far past an int", Edited(tree, "{\"after\":0", "0", "1e20"), 2,
         "cycle entry 1: \"after\" must be a whole number from 0 to 0, not 1e+20"},
        {"after below 0", Edited(tree, "{\"after\":0", "0", "-5"), 2,
         "cycle entry 1: \"after\" must be a whole number from 0 to 0, not -5"},
        {"after a later entry", Edited(tree, "{\"after\":1", "1", "2"), 2,
         "cycle entry 2: \"after\" must be a whole number from 0 to 1, not 2"},
        {"skip as text", Edited(tree, "\"skipIfEvaluated\"", "true", "\"yes\""), 2,
         "cycle entry 2: \"skipIfEvaluated\" must be true or false, not \"yes\""},
        // Loops of links, which a plug-in would evaluate without end.
        {"self link", Edited(tree, Channel("bundles"), "\"to\":\"messages\"", "\"to\":\"bundles\""), 2,
         "links form a loop, \"bundles\" slot 3 -> \"bundles\": evaluating a channel would call itself "
         "without "
         "end; remove a link of the loop"},
        {"two-channel loop", Edited(tree, Channel("messages"), "\"to\":\"value1\"", "\"to\":\"bundles\""), 2,
         "links form a loop, \"bundles\" slot 3 -> \"messages\" slot 3 -> \"bundles\""},
        {"processing-tree slot to itself",
         Edited(tree, Channel("bundles"), "\"to\":\"monitor\"", "\"to\":\"bundles\""), 2,
         "links form a loop, \"bundles\" slot 4 -> \"bundles\""},
        {"loop through the processing tree",
         Edited(tree, Channel("monitor"), "{\"slot\":6,\"to\":\"decodeMode\"}",
                "{\"slot\":6,\"to\":\"decodeMode\"},{\"slot\":7,\"to\":\"bundles\"}"),
         2, "links form a loop, \"monitor\" slot 7 -> \"bundles\" slot 4 -> \"monitor\""},
        // Work without bound: Sheafsifters that evaluate one another per element.
        {"a chain of Sheafsifters", SheafsifterChain(3), 2,
         "fans out without bound: one datagram can cost more than 100000 evaluations along \"s1\" slot 3 -> "
         "\"s2\" slot 3 -> \"s3\" slot 3 -> \"messages\" (a Sheafsifter evaluates what is at its slots 3 and "
         "4 "
         "once per element of a bundle"},
        // A receiver's port the system would take modulo 65536.
        {"a port past 65535", Edited(tree, Channel("localPort"), "5000.0", "88536.0"), 2,
         "channel \"localPort\": \"value\" 88536 is the port of \"receiver\" and must be from 0 to 65535"},
        {"a port below 0", Edited(tree, Channel("localPort"), "5000.0", "-1.0"), 2,
         "channel \"localPort\": \"value\" -1 is the port of \"receiver\""},
        // Module names: a plain file name of the plug-in folder, never a path.
        {"module up and out of the folder",
         Edited(tree, Channel("receiver"), "\"Wirecatch\"", "\"../host-test-modules/HostTestNode\""), 2,
         "channel \"receiver\": \"../host-test-modules/HostTestNode\" is not a module name"},
        {"module far up", ReceiverProject("Buffer", "../../../../elsewhere/evil"), 2,
         "channel \"rx\": \"../../../../elsewhere/evil\" is not a module name: name a library of the plug-in "
         "folder by its file name alone"},
        {"module by absolute path", ReceiverProject("Buffer", elsewhere), 2,
         "channel \"rx\": \"" + elsewhere + "\" is not a module name"},
        {"module with a backslash", ReceiverProject("Buffer", "..\\\\host-test-modules\\\\HostTestNode"), 2,
         "channel \"rx\": \"..\\host-test-modules\\HostTestNode\" is not a module name"},
        {"module on a drive", ReceiverProject("Buffer", "C:Wirecatch"), 2,
         "channel \"rx\": \"C:Wirecatch\" is not a module name"},
        {"module with a zero byte", ReceiverProject("Buffer", "Wirecatch\\u0000"), 2,
         "channel \"rx\": \"Wirecatch\\x00\" is not a module name"},
        // Names and links that do not exist.
        {"missing module", ReceiverProject("Buffer", "Wirecatcher"), 2,
         "channel \"rx\": \"Wirecatcher\" is neither a channel type nor a module"},
        {"missing channel type", ReceiverProject("Bufer"), 2,
         "channel \"out\": \"Bufer\" is neither a channel type nor a module"},
        {"wrong link", ReceiverProject("Text"), 2,
         "channel \"rx\": Wirecatch slot 7 (\"OUT bufffer\") takes Buffer, not Text"},
        // The reason quotes the id: its line end must not split the line.
        {"id with a line end", R"({"version": 1, "channels": [{"id": "a\nb", "type": "Nope"}]})", 2,
         "channel \"a\\x0Ab\": \"Nope\" is neither a channel type nor a module"},
        {"no receiver to set",
         "{\"version\": 1, \"channels\": []}",
         2,
         "--ip, --port and --mode set a Wirecatch, and the project has none",
         {"--port", "6000"}},
    };
}

TEST(BadProject, EachIsRefusedWithOneLineAndItsExitCode)
{
    const std::string path = ScratchPath("project.json");
    for (const BadProject& c : BadProjects(path)) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        std::vector<std::string> arguments = {"run", path, "--seconds", "5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ChildProcess child(VANTREL_PROGRAM, arguments);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(10s), c.exitCode);
        EXPECT_EQ(child.RemainingStdout(), std::vector<std::string>{});
        const std::vector<std::string> errors = child.RemainingStderr();
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front());
        EXPECT_EQ(errors[0].rfind("vantrel: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
    std::filesystem::remove(path);
}

// A project without a receiver is no error, but without a word it would run
// and show nothing, as if no sender were sending.
TEST(BadProject, OneWithoutReceiverSaysThatNothingWillArrive)
{
    const std::string path = ScratchPath("no-receiver.json");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << R"({"version": 1, "channels": [{"id": "t", "type": "Text"}]})";
    ChildProcess child(VANTREL_PROGRAM, {"run", path, "--cycles", "2"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(10s), 0);
    EXPECT_EQ(
        child.RemainingStderr(),
        std::vector<std::string>{"vantrel: the project has no Wirecatch, so nothing will arrive; add one "
                                 "(vantrel save writes a project that has one)"});
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vantrel::test
