// tolvan publish against the test's own hosts, with the set-up page checked over PHP's server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "generator/GenerateScript.h"
#include "publish/tests/FileServers.h"
#include "testsupport/PhpServer.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Tolvan.h"

namespace {

namespace fs = std::filesystem;
using publishtest::WatchedRun;

std::string Tolvan() { return testsupport::BuiltAppFolder() + "tolvan"; }

class PublishCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ = publishtest::PrepareAccount();
    if (account_.name.empty()) GTEST_SKIP() << "the servers' test account needs root";
    const auto site = publishtest::MakeSellerSite(temp_, account_);
    page_ = site.page;
    remote_ = site.remote;
    generator::OfferSettings settings;
    settings.page = page_;
    settings.maxNumSales = 50;
    const auto outcome = generator::GenerateScript(settings, testsupport::BuiltAppFolder());
    ASSERT_EQ(outcome.status, generator::GenerateOutcome::Status::Generated) << outcome.message;
    setupKey_ = outcome.setupKey;
  }

  WatchedRun Publish(std::vector<std::string> args) {
    args.insert(args.begin(), {Tolvan(), "publish", "--page", page_, "--password-stdin"});
    return publishtest::RunWatched(args, account_.password + "\n", account_.password);
  }

  testsupport::TempFolder temp_;
  publishtest::TestAccount account_;
  std::string page_;
  std::string remote_;
  std::string setupKey_;
};

TEST_F(PublishCommandTest, publishesOverSftpAndFtpsChecksTheSetupAndNeverShowsThePassword) {
  publishtest::SshServer ssh(account_);
  publishtest::FtpServer ftps(account_, remote_, true);
  testsupport::PhpServer web(remote_);
  const std::string sftpTo =
      "sftp://" + account_.name + "@127.0.0.1:" + std::to_string(ssh.Port()) + remote_ + "/www";
  const std::string knownHosts = temp_.Path("known_hosts");

  // An unknown host: its fingerprint is shown, and nothing is sent without the seller's word.
  const WatchedRun unknown = Publish({"--to", sftpTo, "--known-hosts", knownHosts});
  EXPECT_EQ(unknown.exitCode, 1) << unknown.err;
  EXPECT_NE(unknown.err.find("--accept-host-key " + ssh.Fingerprint()), std::string::npos)
      << unknown.err;
  EXPECT_FALSE(fs::exists(remote_ + "/www/index.php"));

  const WatchedRun overSsh =
      Publish({"--to", sftpTo, "--known-hosts", knownHosts, "--accept-host-key", ssh.Fingerprint(),
               "--site-url", web.Url("www/index.php"), "--setup-key", setupKey_});
  EXPECT_EQ(overSsh.exitCode, 0) << overSsh.out << overSsh.err;
  EXPECT_NE(overSsh.out.find("everything is in order"), std::string::npos) << overSsh.out;
  EXPECT_TRUE(fs::exists(remote_ + "/www/stconfig1.php"));

  const WatchedRun overTls = Publish(
      {"--to", "ftps://" + account_.name + "@127.0.0.1:" + std::to_string(ftps.Port()) + "/www",
       "--ca-file", ftps.Certificate(), "--site-url", web.Url("www/")});
  EXPECT_EQ(overTls.exitCode, 0) << overTls.out << overTls.err;
  EXPECT_NE(overTls.out.find("package answers"), std::string::npos) << overTls.out;

  const std::string password = account_.password;
  for (const WatchedRun* run : {&unknown, &overSsh, &overTls}) {
    EXPECT_FALSE(run->secretOnACommandLine);
    EXPECT_EQ((run->out + run->err).find(password), std::string::npos);
  }
  EXPECT_EQ(ssh.Log().find(password), std::string::npos);
  EXPECT_EQ(ftps.Log().find(password), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(temp_.Root())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
  }
}

TEST_F(PublishCommandTest, badRequestsAreUsageErrorsAndSendNothing) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "--to is required"},
      {{"--to", "sftp://me:secret@127.0.0.1/www"}, "Leave the password out"},
      {{"--to", "http://me@127.0.0.1/www"}, "is not a destination"},
      {{"--to", "sftp://127.0.0.1/www"}, "names no user"},
      {{"--to", "sftp://me@127.0.0.1"}, "names no folder"},
      {{"--to", "sftp://me@127.0.0.1/www", "--password", "x"}, "never given on the command line"},
      {{"--to", "sftp://me@127.0.0.1/www", "--site-url", "ftp://example.com/"},
       "is not a web address"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{Tolvan(), "publish", "--page", page_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const WatchedRun run = publishtest::RunWatched(args, "", "");
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  const WatchedRun ftp = publishtest::RunWatched(
      {Tolvan(), "publish", "--page", page_, "--to", "ftp://me@127.0.0.1/www"}, "", "");
  EXPECT_EQ(ftp.exitCode, 2);
  EXPECT_NE(ftp.err.find("--password-stdin"), std::string::npos) << ftp.err;
}

}  // namespace
