// The pzsave support tool, run as a separate process the way support runs it.
#include "data/PzSaver.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace {

// What one run of the tool left behind. A status of -1 means there is no normal exit code.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PzSaveTool : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef PZSAVE_EXE
        // A skip in SetUp also keeps the test body from running, so the empty Result of the stub
        // below is not judged.
        GTEST_SKIP() << "pzsave is not part of this build";
#endif
        ASSERT_FALSE(m_dir.Path().empty());
        // A subfolder of its own keeps the captured stdin, stdout and stderr files out of the
        // folder pzsave works on.
        std::filesystem::create_directory(Data());
        eng::Settings::Clear();
    }

    std::string Data() const { return m_dir.File("data"); }

    // Runs pzsave with `args`, `input` on standard input and the environment prefix `env`.
    Result Pzsave(const std::string& args, const std::string& input = "", const std::string& env = "") const
    {
#ifdef PZSAVE_EXE
        const std::string in = m_dir.File("stdin");
        const std::string out = m_dir.File("stdout");
        const std::string err = m_dir.File("stderr");
        // The temporary stream closes at the end of this statement, so the input is complete
        // before the shell opens it.
        std::ofstream(in, std::ios::binary) << input;
        // env stands before the program, so its assignment holds for this one command. args goes
        // in unquoted: the shell splits it into words and honours the quotes inside it.
        const std::string command = env + " '" PZSAVE_EXE "' " + args + " <'" + in + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        Result r;
        // system() returns a wait status, not an exit code. When the shell did not exit normally
        // the result is -1, which no test expects.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
#else
        (void)args;
        (void)input;
        (void)env;
        return {};
#endif
    }

    std::string Common(const std::string& pass = "ToolPhrase") const
    {
        // pass is not quoted, so it must not contain spaces or shell characters. An empty pass
        // leaves "save.passphrase=", which sets an empty value.
        return "--data-dir '" + Data() + "' --set save.passphrase=" + pass;
    }

    datatest::TempDir m_dir;
};

TEST_F(PzSaveTool, EncodeThenDecodeRoundTrips)
{
    const std::string record = R"({"m_level":4,"m_name":"Ünï","m_owned":[0,1,5]})";
    // The line break is added for the tool alone: LoadJson below returns the record without it.
    const Result enc = Pzsave("encode " + Common(), record + "\n");
    ASSERT_EQ(enc.status, 0) << enc.err;
    EXPECT_TRUE(std::filesystem::exists(Data() + "/pz_savedata"));

    const Result dec = Pzsave("decode " + Common());
    EXPECT_EQ(dec.status, 0) << dec.err;
    EXPECT_EQ(dec.out, record + "\n"); // member order kept

    // The library reads what the tool wrote.
    eng::Settings::Set(Pz::PzSaver::PASSWORD_SETTING, "ToolPhrase");
    // The tool ran as another process and shares no state with this one, so the phrase and the
    // folder have to be set here too.
    eng::Application::persistentDataPath = Data();
    EXPECT_EQ(Pz::PzSaver::LoadJson(), record);
}

TEST_F(PzSaveTool, TheExtensionNamesTheFile)
{
    ASSERT_EQ(Pzsave("encode --extension _b " + Common(), R"({"b":1})").status, 0);
    EXPECT_TRUE(std::filesystem::exists(Data() + "/pz_savedata_b"));
    // Written with "=" this time; encode above took the extension as a separate word.
    EXPECT_EQ(Pzsave("decode --extension=_b " + Common()).out, "{\"b\":1}\n");
    // No file without an extension was written, so the plain name finds nothing.
    EXPECT_EQ(Pzsave("decode " + Common()).status, 1);
}

TEST_F(PzSaveTool, FailuresExitWithOneAndSayWhy)
{
    // Gives the wrong-phrase case a good file to fail on; without it that case would report a
    // missing file.
    ASSERT_EQ(Pzsave("encode " + Common(), R"({"a":1})").status, 0);
    struct Case {
        const char* what;
        std::string args;
        std::string input;
        // A part of the expected text on standard error, not the whole line.
        const char* message;
    };
    const Case cases[] = {
        {"other pass phrase", "decode " + Common("Other"), "", "does not decipher"},
        {"missing file", "decode --extension _none " + Common(), "", "no save file"},
        {"not JSON", "encode --extension _n " + Common(), "{\"a\":", "not JSON"},
        {"not an object", "encode --extension _n " + Common(), "[1,2]", "not an object"},
        {"empty pass phrase", "decode " + Common(""), "", "save.passphrase is empty"},
    };
    for (const auto& c : cases) {
        const Result r = Pzsave(c.args, c.input);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // Standard output stays empty on failure, so a caller that pipes it receives no partial
        // record.
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err.find("Other"), std::string::npos) << "pass phrase in the output: " << r.err;
    }
    // The two rejected encodes are the ones that use _n, so this file would exist only if bad
    // input had been written.
    EXPECT_FALSE(std::filesystem::exists(Data() + "/pz_savedata_n"));
}

TEST_F(PzSaveTool, ADamagedFileIsReportedAndKept)
{
    std::ofstream(Data() + "/pz_savedata") << "garbage";
    const Result r = Pzsave("decode " + Common());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not decipher"), std::string::npos) << r.err;
    // A failed decode must leave the damaged bytes as they were.
    EXPECT_EQ(Slurp(Data() + "/pz_savedata"), "garbage");
}

TEST_F(PzSaveTool, ThePassPhraseComesFromTheGameSettings)
{
    // No --set: the asset folder's settings.json (or the environment) gives it, as in the game.
    const Result enc = Pzsave("encode --data-dir '" + Data() + "'", R"({"s":1})");
    ASSERT_EQ(enc.status, 0) << enc.err;
    // Loads the settings file first and the environment over it; the library needs the same phrase
    // the tool found to read the file.
    ASSERT_TRUE(eng::Settings::LoadDefault());
    eng::Settings::ApplyEnvironment();
    eng::Application::persistentDataPath = Data();
    EXPECT_EQ(Pz::PzSaver::LoadJson(), R"({"s":1})");

    // The environment overrides the file.
    const Result env = Pzsave("decode --data-dir '" + Data() + "'", "", "VANTREL_SET_SAVE_PASSPHRASE=Other");
    // The file was just encoded with the configured phrase, so a failure here shows that the
    // variable took precedence.
    EXPECT_EQ(env.status, 1);
}

TEST_F(PzSaveTool, UsageErrorsAndHelp)
{
    const Result help = Pzsave("--help");
    // Asked-for help goes to standard output with 0. Usage errors go to standard error with 2,
    // which keeps them apart from the 1 of a failed operation.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: pzsave"), std::string::npos);
    // An extension with a path separator counts as a usage error, and so do two commands at once.
    for (const std::string args : {"", "frobnicate", "decode --bogus", "decode --set nokey", "decode --extension ../x",
                                   "encode decode"}) {
        const Result r = Pzsave(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: pzsave"), std::string::npos) << args;
    }
}

} // namespace
