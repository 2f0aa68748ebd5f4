// The program's arguments: what is answered, on which stream, and the exit status.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/net_play.h"
#include "version.h"

namespace {

// Everything written to a temporary stream, read back.
std::string streamText(std::FILE* stream) {
    std::string text;
    // Writing has left the position at the end of the text, so without the rewind the loop would
    // read nothing. C also asks for a repositioning between writing and reading the same stream.
    std::rewind(stream);
    // The int keeps EOF apart from a byte of value 255, which a char could confuse with it.
    for (int c; (c = std::fgetc(stream)) != EOF;) text += (char)c;
    return text;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerOnStdoutAndAnythingElseIsAOneLineUsageError) {
    struct Case {
        std::vector<const char*> arguments; // after the program's name
        // -1 lets the game run, 0 means the arguments were answered, 2 means they were refused.
        int status;
        const char* inOut; // expected in what is printed on out, or null for nothing printed there
        const char* inErr; // expected in the error line, or null for nothing printed there
    } cases[] = {
        {{}, -1, nullptr, nullptr},
        {{"--help"}, 0, "Usage: namehere [--help | --version | --verify-replay FILE | --host [PORT] | --join ADDRESS[:PORT]]", nullptr},
        {{"--version"}, 0, "namehere " NAMEHERE_VERSION "\n", nullptr},
        {{"--bogus"}, 2, nullptr,
         "namehere: unexpected argument '--bogus'; usage: namehere [--help | --version | --verify-replay FILE | --host [PORT] | --join ADDRESS[:PORT]]\n"},
        {{"-h"}, 2, nullptr, "'-h'"},
        {{"--help", "extra"}, 2, nullptr, "'extra'"},
        {{"--version", "--help"}, 2, nullptr, "'--help'"},
        {{""}, 2, nullptr, "''"},
        {{"--verify-replay"}, 2, nullptr, "--verify-replay needs a file"},
        {{"--verify-replay", ""}, 2, nullptr, "''"},
        {{"--verify-replay", "a", "b"}, 2, nullptr, "'b'"},
        {{"--verify-replay", "/nonexistent/x.replay"}, 2, nullptr, "cannot read /nonexistent/x.replay"},
        {{"--verify-replay", "/dev/null"}, 2, nullptr, "/dev/null"},
    };
    for (const Case& c : cases) {
        // The program's name counts as an argument, so {"--help", "extra"} is passed as a count of
        // 3. Unlike main's argv, this list has no null after its last entry: the count alone
        // bounds the reading.
        std::vector<const char*> argv = {"namehere"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(handleCommandLine((int)argv.size(), argv.data(), out, err), c.status) << label;
        // Both streams are read on every row, so text that lands on the wrong one fails the row
        // too.
        const std::string printed = streamText(out), error = streamText(err);
        if (c.inOut) {
            EXPECT_NE(printed.find(c.inOut), std::string::npos) << label << ": " << printed;
        } else {
            EXPECT_EQ(printed, "") << label;
        }
        if (c.inErr) {
            EXPECT_NE(error.find(c.inErr), std::string::npos) << label << ": " << error;
            // The first newline must be the last character, which rules out a second line as well
            // as a missing line end. Empty text would pass, since npos equals 0 - 1 in size_t, but
            // the check above has already failed it.
            EXPECT_EQ(error.find('\n'), error.size() - 1) << label << ": one line";
        } else {
            EXPECT_EQ(error, "") << label;
        }
        std::fclose(out);
        std::fclose(err);
    }
}

// --host and --join run the game into a lobby (-1) with the request filled in, or refuse a bad value in
// one line; without a request record they are arguments like any other.
TEST(CommandLine, HostAndJoinAskForALobbyOrRefuseTheirValue) {
    struct Case {
        std::vector<const char*> arguments;
        int status;
        NetRole role;
        const char* address;
        // Address and port are compared only on rows with status -1; on refused rows they are
        // fillers.
        uint16_t port;
        const char* inErr;
    } cases[] = {
        {{"--host"}, -1, NetRole::Host, "", defaultNetPort, nullptr},
        {{"--host", "5000"}, -1, NetRole::Host, "", 5000, nullptr},
        {{"--join", "10.0.0.2"}, -1, NetRole::Join, "10.0.0.2", defaultNetPort, nullptr},
        {{"--join", "example.org:6000"}, -1, NetRole::Join, "example.org", 6000, nullptr},
        {{"--host", "0"}, 2, NetRole::None, "", 0, "not a port: 0"},
        {{"--host", "70000"}, 2, NetRole::None, "", 0, "not a port: 70000"},
        {{"--host", ""}, 2, NetRole::None, "", 0, "an empty value"},
        {{"--join"}, 2, NetRole::None, "", 0, "--join needs an address"},
        {{"--join", ":80"}, 2, NetRole::None, "", 0, "no address given"},
        {{"--join", "a", "b"}, 2, NetRole::None, "", 0, "one value at most"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"namehere"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(err);
        // A new record for each row, so a role accepted on one row cannot show up in the next,
        // where a refusal must leave None.
        NetRequest request;
        const std::string label = std::string(c.arguments[0]) + (c.arguments.size() > 1 ? " " + std::string(c.arguments[1]) : "");
        // One stream serves as both out and err, so the empty text expected of an accepted row
        // covers both.
        EXPECT_EQ(handleCommandLine((int)argv.size(), argv.data(), err, err, &request), c.status) << label;
        EXPECT_EQ(request.role, c.role) << label;
        if (c.status == -1) {
            EXPECT_EQ(request.address, c.address) << label;
            EXPECT_EQ(request.port, c.port) << label;
        }
        // Read before the second call below, which writes its own refusal to the same stream and
        // would spoil the empty text expected of accepted rows.
        const std::string error = streamText(err);
        if (c.inErr) {
            EXPECT_NE(error.find(c.inErr), std::string::npos) << label << ": " << error;
        } else {
            EXPECT_EQ(error, "") << label;
        }
        // The same arguments again with the request left out: even rows that gave -1 above, such
        // as --host 5000, must now give 2.
        EXPECT_EQ(handleCommandLine((int)argv.size(), argv.data(), err, err), 2) << label << ": without a request";
        std::fclose(err);
    }
}

TEST(CommandLine, ANullArgumentIsRefusedNotRead) {
    // Counts of 2 and 3 take in one and two null arguments after the name.
    const char* argv[] = {"namehere", nullptr, nullptr};
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(handleCommandLine(2, argv, sink, sink), 2);
    EXPECT_EQ(handleCommandLine(3, argv, sink, sink), 2);
    EXPECT_EQ(handleCommandLine(2, nullptr, sink, sink), -1); // no list at all: nothing to refuse
    std::fclose(sink);
}
