// Project files: a tree saved and loaded back whole, and every refusal
// saying what was wrong.
#include "links.h"
#include "project_file.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using vantrel::Tree;
using vantrel::test::TempFile;

// Uses EXPECT because the ASSERT macros of GoogleTest return without a value and so cannot stand
// in a function that returns a pointer. After a failure the caller goes on with null.
Tarv_Channel* Make(Tree& tree, const char* id, const char* kind)
{
    std::string error;
    Tarv_Channel* channel = tree.Make(id, kind, &error);
    EXPECT_NE(channel, nullptr) << error;
    return channel;
}

// Neither the id nor the class is checked: the id must be in the tree and Channel must be the
// class behind that node's kind.
template <class Channel>
Channel& As(Tree& tree, const char* id)
{
    return static_cast<Channel&>(*tree.Find(id));
}

// The links of one slot, by channel id.
std::vector<std::string> LinkedIds(const Tree& tree, const char* id, int slot)
{
    // Keeps the order of the links and repeats a channel linked twice, so that a comparison sees
    // both.
    std::vector<std::string> ids;
    const Tarv_Channel& channel = *tree.Find(id);
    for (int n = 0; n < vantrel::LinkCount(channel, slot); ++n)
        ids.push_back(tree.IdOf(channel.GetChildFromLinkPosition(slot, n)));
    return ids;
}

// Builds the tree that ExpectSample checks, and the two must be changed together. A failed ASSERT
// here only leaves this function, and the calling test carries on.
void BuildSample(Tree& tree)
{
    Make(tree, "node", "HostTestNode");
    Make(tree, "second", "HostTestNode");
    Make(tree, "value", "Value");
    Make(tree, "text", "Text");
    Make(tree, "vector", "Value Vector");
    Make(tree, "matrix", "Matrix");
    Make(tree, "buffer", "Buffer");
    // Never given a text, to tell a text that was not set from an empty one after loading.
    Make(tree, "unset", "Text");

    std::string error;
    ASSERT_TRUE(tree.Link("node", 0, "value", &error)) << error;
    ASSERT_TRUE(tree.Link("node", 1, "text", &error)) << error;
    // Four links in list slot 2, with the buffer first and last, so that losing the order or
    // merging repeats would show.
    ASSERT_TRUE(tree.Link("node", 2, "buffer", &error)) << error;
    ASSERT_TRUE(tree.Link("node", 2, "second", &error)) << error;
    ASSERT_TRUE(tree.Link("node", 2, "matrix", &error)) << error;
    ASSERT_TRUE(tree.Link("node", 2, "buffer", &error)) << error;
    ASSERT_TRUE(tree.Link("node", 3, "vector", &error)) << error;
    // The value is linked from two nodes, so after loading both must reach the channel of that id.
    ASSERT_TRUE(tree.Link("second", 0, "value", &error)) << error;

    // Only this node's name differs from the one its constructor sets, so the name must have been
    // saved to come back.
    tree.Find("second")->SetChannelName("Renamed");
    // 0.1 has no exact binary form, so it returns as the same float only if enough digits are
    // written.
    As<Quen_FloatChannel>(tree, "value").SetFloat(0.1f);
    // Quotes, a line end and a tab need escaping in JSON, and the last two bytes are one UTF-8
    // character outside ASCII.
    As<Tarv_TextChannel>(tree, "text").SetText("say \"hi\"\n\tand \xc3\xa9");
    As<Tarv_ValueVectorChannel>(tree, "vector").SetVector(1.0f, -2.5f, 3e10f);
    TarvMatrix16 matrix;
    // Runs from -1.0 to 6.5 in steps of 0.5. The sixteen values all differ, so a swapped or
    // transposed element would show.
    for (int i = 0; i < 16; ++i) matrix.values[i] = 0.5f * static_cast<float>(i) - 1.0f;
    As<Tarv_MatrixChannel>(tree, "matrix").SetMatrix(matrix);
    const unsigned char bytes[] = {1, 2, 3};
    // Given bytes on purpose, since the loaded channel must come back with a count of 0.
    As<Tarv_BufferChannel>(tree, "buffer").SetData(bytes, 3);

    // The three entries differ in their settings: defaults, placed after entry 0, and skipped if
    // already evaluated.
    tree.TheCycle().Add({tree.Find("node")});
    tree.TheCycle().Add({tree.Find("second"), 0});
    tree.TheCycle().Add({tree.Find("value"), -1, true});
}

void ExpectSample(Tree& tree)
{
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"node", "HostTestNode"},   {"second", "HostTestNode"}, {"value", "Value"},   {"text", "Text"},
        {"vector", "Value Vector"}, {"matrix", "Matrix"},       {"buffer", "Buffer"}, {"unset", "Text"}};
    // ASSERT, not EXPECT, because the loop below indexes Nodes by the size of kinds.
    ASSERT_EQ(tree.Nodes().size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Nodes are expected in the order they were made, which the file must therefore keep.
        EXPECT_EQ(tree.Nodes()[i].id, kinds[i].first);
        EXPECT_EQ(tree.Nodes()[i].kind, kinds[i].second);
    }
    EXPECT_STREQ(tree.Find("node")->GetChannelName(), "HostTestNode");
    EXPECT_STREQ(tree.Find("second")->GetChannelName(), "Renamed");

    using Ids = std::vector<std::string>;
    EXPECT_EQ(LinkedIds(tree, "node", 0), Ids{"value"});
    EXPECT_EQ(LinkedIds(tree, "node", 1), Ids{"text"});
    EXPECT_EQ(LinkedIds(tree, "node", 2), (Ids{"buffer", "second", "matrix", "buffer"}));
    EXPECT_EQ(LinkedIds(tree, "node", 3), Ids{"vector"});
    EXPECT_EQ(LinkedIds(tree, "second", 0), Ids{"value"});
    EXPECT_EQ(LinkedIds(tree, "second", 2), Ids{});

    EXPECT_EQ(As<Quen_FloatChannel>(tree, "value").GetFloat(), 0.1f);
    EXPECT_STREQ(As<Tarv_TextChannel>(tree, "text").GetText(), "say \"hi\"\n\tand \xc3\xa9");
    // Null and not "", so the file must keep a text that was never set apart from an empty one.
    EXPECT_EQ(As<Tarv_TextChannel>(tree, "unset").GetText(), nullptr);
    const float* v = As<Tarv_ValueVectorChannel>(tree, "vector").GetVector();
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], -2.5f);
    EXPECT_EQ(v[2], 3e10f);
    const float* m = As<Tarv_MatrixChannel>(tree, "matrix").GetMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], 0.5f * static_cast<float>(i) - 1.0f) << i;
    EXPECT_EQ(As<Tarv_BufferChannel>(tree, "buffer").GetByteCount(), 0u) << "a Buffer's bytes are not kept";

    const auto& entries = tree.TheCycle().Entries();
    // Guards the fixed indexes 0 to 2 used below.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(tree.IdOf(entries[0].channel), "node");
    EXPECT_EQ(entries[0].after, -1);
    EXPECT_FALSE(entries[0].skipIfEvaluated);
    EXPECT_EQ(tree.IdOf(entries[1].channel), "second");
    EXPECT_EQ(entries[1].after, 0);
    EXPECT_EQ(tree.IdOf(entries[2].channel), "value");
    EXPECT_TRUE(entries[2].skipIfEvaluated);
}

TEST(ProjectFile, TreeSavedAndLoadedBackWithLinksCycleAndContents)
{
    TempFile file("project.json");
    std::string error;
    {
        Tree tree(HOST_TEST_MODULES);
        BuildSample(tree);
        ASSERT_TRUE(vantrel::SaveProjectFile(tree, file.path, &error)) << error;
    }
    Tree loaded(HOST_TEST_MODULES);
    ASSERT_TRUE(vantrel::LoadProjectFile(file.path, loaded, &error)) << error;
    ExpectSample(loaded);

    // What was loaded saves to the same file content, Buffer aside.
    json again;
    ASSERT_TRUE(vantrel::SaveProject(loaded, &again, &error)) << error;
    std::ifstream in(file.path);
    EXPECT_EQ(again, json::parse(in));
}

TEST(ProjectFile, TextThatIsNotUtf8IsRefusedNotThrown)
{
    TempFile file("project.json");
    Tree tree(HOST_TEST_MODULES);
    Make(tree, "text", "Text");
    As<Tarv_TextChannel>(tree, "text").SetText("\xff\xfe");
    std::string error;
    EXPECT_FALSE(vantrel::SaveProjectFile(tree, file.path, &error));
    EXPECT_NE(error.find("channel \"text\""), std::string::npos) << error;
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
}

TEST(ProjectFile, ParseErrorNamesLineAndColumn)
{
    struct Case {
        const char* content;
        const char* where;
    };
    const Case cases[] = {
        {"{\n  \"version\": 1,\n  \"channels\": [,\n", "line 3, column 16"},
        {"{\"version\": 1}\n\n  x", "line 3, column 3"},
        {"{\n  \"channels\": [\n", "line 3, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempFile file("project.json");
        file.Write(c.content);
        Tree tree(HOST_TEST_MODULES);
        std::string error;
        EXPECT_FALSE(vantrel::LoadProjectFile(file.path, tree, &error));
        EXPECT_EQ(error.rfind(file.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_TRUE(tree.Nodes().empty());
    }
}

TEST(ProjectFile, MissingFileIsRefused)
{
    Tree tree(HOST_TEST_MODULES);
    std::string error;
    std::string path = ::testing::TempDir() + "host_project_absent.json";
    EXPECT_FALSE(vantrel::LoadProjectFile(path, tree, &error));
    EXPECT_EQ(error, "cannot read " + path);
}

// A project of a node and a Text channel with something wrong in it.
struct RefusalCase {
    const char* what;
    const char* project;
    std::vector<std::string> says;  // each part appears in the error
};

const RefusalCase kRefusals[] = {
    {"unknown module",
     R"({"channels": [{"id": "x", "module": "HostTestNowhere"}]})",
     {"channel \"x\": \"HostTestNowhere\" is neither a channel type nor a module", "HostTestNowhere"}},
    {"unknown channel type",
     R"({"channels": [{"id": "x", "type": "Vector"}]})",
     {"channel \"x\": \"Vector\" is neither a channel type nor a module"}},
    {"wrong link type",
     R"({"channels": [{"id": "node", "module": "HostTestNode", "links": [{"slot": 0, "to": "t"}]},
                      {"id": "t", "type": "Text"}]})",
     {"channel \"node\": HostTestNode slot 0 (\"IN value\") takes Value, not Text"}},
    {"link to a slot that does not exist",
     R"({"channels": [{"id": "node", "module": "HostTestNode", "links": [{"slot": 4, "to": "t"}]},
                      {"id": "t", "type": "Text"}]})",
     {"channel \"node\": HostTestNode has no slot 4"}},
    {"link to an unknown channel",
     R"({"channels": [{"id": "node", "module": "HostTestNode", "links": [{"slot": 1, "to": "gone"}]}]})",
     {"channel \"node\": links to an unknown channel \"gone\""}},
    {"the same id twice",
     R"({"channels": [{"id": "t", "type": "Text"}, {"id": "t", "type": "Value"}]})",
     {"channel \"t\": channel id \"t\" is used twice"}},
    {"neither module nor type",
     R"({"channels": [{"id": "x"}]})",
     {"channel \"x\": names neither a \"module\" nor a \"type\""}},
    {"a Vector of two values",
     R"({"channels": [{"id": "v", "type": "Value Vector", "values": [1, 2]}]})",
     {"channel \"v\": \"values\" must be an array of 3 numbers", "not of 2"}},
    {"a Vector of four values",
     R"({"channels": [{"id": "v", "type": "Value Vector", "values": [1, 2, 3, 4]}]})",
     {"channel \"v\": \"values\" must be an array of 3 numbers", "not of 4"}},
    {"a Matrix of seventeen values",
     R"({"channels": [{"id": "m", "type": "Matrix", "values": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                              15, 16, 17]}]})",
     {"channel \"m\": \"values\" must be an array of 16 numbers", "not of 17"}},
    {"a Matrix of three values",
     R"({"channels": [{"id": "m", "type": "Matrix", "values": [1, 2, 3]}]})",
     {"channel \"m\": \"values\" must be an array of 16 numbers", "not of 3"}},
    {"a text that is a number",
     R"({"channels": [{"id": "t", "type": "Text", "text": 5}]})",
     {"channel \"t\": \"text\" must be a text in quotes, not 5"}},
    {"cycle entry of an unknown channel",
     R"({"channels": [{"id": "t", "type": "Text"}], "cycle": [{"channel": "nobody"}]})",
     {"cycle entry 0: no channel \"nobody\""}},
    {"cycle entry after a later one",
     R"({"channels": [{"id": "t", "type": "Text"}], "cycle": [{"channel": "t", "after": 0}]})",
     {"cycle entry 0: \"after\" must name an earlier entry"}},
    {"cycle entry after itself",
     R"({"channels": [{"id": "t", "type": "Text"}], "cycle": [{"channel": "t"}, {"channel": "t", "after": 1}]})",
     {"cycle entry 1: \"after\" must be a whole number from 0 to 0, not 1"}},
    {"no channels", R"({"version": 1})", {"\"channels\" is missing"}},
};

TEST(ProjectFile, RefusalSaysWhatIsWrong)
{
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        Tree tree(HOST_TEST_MODULES);
        std::string error;
        // json::parse throws on malformed text, so a typing slip in the table ends the test with
        // an exception and not with a refusal.
        EXPECT_FALSE(vantrel::LoadProject(json::parse(c.project), tree, &error));
        for (const std::string& part : c.says) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

// Calls SaveChannel and LoadChannel directly on one channel with links and one with a value, to
// see that both report a failure set on the saver or loader.
TEST(ProjectFile, SaverAndLoaderToldToFail)
{
    Tree tree(HOST_TEST_MODULES);
    Tarv_Channel* node = Make(tree, "node", "HostTestNode");
    Tarv_Channel* value = Make(tree, "value", "Value");
    ASSERT_TRUE(tree.Link("node", 0, "value", nullptr));

    for (Tarv_Channel* channel : {node, value}) {
        SCOPED_TRACE(tree.IdOf(channel));
        json saved;
        TarvFileSaver saver(saved, tree);
        // Succeeds first with the flag unset, so that the failure below can be put down to the
        // flag alone. It also fills the JSON that both loaders read.
        EXPECT_TRUE(channel->SaveChannel(saver));
        json failed;
        TarvFileSaver failingSaver(failed, tree);
        failingSaver.failing = true;
        EXPECT_FALSE(channel->SaveChannel(failingSaver));

        TarvFileLoader loader(saved, tree);
        // Loads into the channel that was saved, with the same tree, so the ids of its links can
        // be found.
        EXPECT_TRUE(channel->LoadChannel(loader, nullptr)) << loader.error;
        TarvFileLoader failingLoader(saved, tree);
        failingLoader.failing = true;
        EXPECT_FALSE(channel->LoadChannel(failingLoader, nullptr));
        // Returning false is not enough: the loader must also carry a message to pass on.
        EXPECT_FALSE(failingLoader.error.empty());
    }
}

}  // namespace
